/*
 * Tests the splitting of a model server's streamed body into lines and the parsing of one line
 * into an answer piece. Reads are fed to a LineSplitter one after another, and finish is called
 * once at the end to hand over an unterminated last line; splitAll does this in that order for the
 * table-driven rows. A line ends at LF, CR, VT or FF, a CR LF pair counts as one end even when cut
 * between reads, and empty lines never come out. A splitter built with a byte limit stops giving
 * lines once a pending line grows past it, and it reports that through hasOverflowed.
 * parseGenerateLine takes a whole line and gives a chunk, an error or nothing, and the parser rows
 * fix which member wins when several are present.
 */
#include "analysis/GenerateLine.h"
#include "analysis/LineSplitter.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_LineSplitter final : public QObject
{
    Q_OBJECT

private slots:
    void splitsLines_data();
    void splitsLines();
    void sameLinesWhereverTheReadsAreCut();
    void overlongLineEndsTheSplitting_data();
    void overlongLineEndsTheSplitting();
    void parsesLines_data();
    void parsesLines();
};

using Reads = QList<QByteArray>;
using Lines = QList<QByteArray>;

namespace {

// The lines the splitter gives for these reads, the last unterminated one included.
Lines splitAll(LineSplitter& splitter, const Reads& reads)
{
    Lines lines;
    for (const QByteArray& read : reads)
        lines += splitter.feed(read);
    if (const std::optional<QByteArray> last = splitter.finish())
        lines.append(*last);
    return lines;
}

} // namespace

void tst_LineSplitter::splitsLines_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("LF") << Reads {"a\nb\n"} << Lines {"a", "b"};
    QTest::newRow("CR") << Reads {"a\rb\r"} << Lines {"a", "b"};
    QTest::newRow("CR LF counts once") << Reads {"a\r\nb\r\n"} << Lines {"a", "b"};
    // The CR ends "a" at once, so the LF leading the next read must be taken as the rest of the
    // same pair rather than as an empty line; either way no empty line reaches the output.
    QTest::newRow("CR LF across two reads") << Reads {"a\r", "\nb\r", "\n"} << Lines {"a", "b"};
    // Only the one LF right after a CR is absorbed into the pair. The second LF ends an empty
    // line, which is dropped like any other.
    QTest::newRow("CR then LF-led line in the next read") << Reads {"a\r", "\n\nb"} << Lines {"a", "b"};
    // The pairing goes one way only: LF followed by CR is two ends, and the empty line between
    // them is dropped.
    QTest::newRow("LF CR is two ends") << Reads {"a\n\rb"} << Lines {"a", "b"};
    QTest::newRow("VT and FF") << Reads {"a\vb\fc"} << Lines {"a", "b", "c"};
    // Every terminator kind in a row, in any order, still gives no empty line, so only the two
    // lines with text come out.
    QTest::newRow("empty lines skipped") << Reads {"\n\r\n\r\r\v\fa\n\n\nb\n\n"} << Lines {"a", "b"};
    QTest::newRow("last line without terminator") << Reads {"a\nb"} << Lines {"a", "b"};
    // An empty read changes nothing, and "de" has no terminator, so it comes from finish rather
    // than from feed.
    QTest::newRow("line across many reads") << Reads {"a", "b", "", "c\nd", "e"} << Lines {"abc", "de"};
    QTest::newRow("nothing") << Reads {} << Lines {};
    // A CR, then an LF in the next read, then another CR give nothing: terminators alone never
    // make a line, not even an empty one.
    QTest::newRow("only terminators") << Reads {"\r", "\n", "\r"} << Lines {};
    // The split is made on bytes, so a character whose bytes are cut between two reads is joined
    // again unchanged.
    QTest::newRow("character split across reads")
        << Reads {"{\"response\":\"\xe4\xbd", "\xa0\"}\n"} << Lines {"{\"response\":\"\xe4\xbd\xa0\"}"};
    // NEL and the Unicode line and paragraph separators may stand unescaped inside JSON strings.
    QTest::newRow("NEL, LS and PS do not end a line")
        << Reads {"x\xc2\x85y\xe2\x80\xa8z\xe2\x80\xa9w\n"} << Lines {"x\xc2\x85y\xe2\x80\xa8z\xe2\x80\xa9w"};
}

void tst_LineSplitter::splitsLines()
{
    QFETCH(Reads, reads);
    QFETCH(Lines, lines);

    LineSplitter splitter;
    QCOMPARE(splitAll(splitter, reads), lines);
    // A second finish must give nothing: the last line is handed out once and not kept, so calling
    // finish twice cannot repeat it.
    QVERIFY(!splitter.finish());
}

void tst_LineSplitter::sameLinesWhereverTheReadsAreCut()
{
    // The stream mixes a multi-byte character, CR LF pairs, blank lines, a lone CR, an LF CR VT
    // run and an unterminated last line "e", so each splitting rule is met at every cut.
    const QByteArray stream = "{\"response\":\"\xe4\xbd\xa0\"}\r\n\r\nb\rc\n\r\vd\r\ne"_ba;
    const Lines expected {"{\"response\":\"\xe4\xbd\xa0\"}", "b", "c", "d", "e"};
    // Both cut points run over every position from 0 to the stream's size, with first never after
    // second. Empty pieces, a CR LF pair cut between its bytes and a character cut inside its
    // bytes are all tried, and the number of splitters built grows with the square of the size.
    for (qsizetype first = 0; first <= stream.size(); ++first) {
        for (qsizetype second = first; second <= stream.size(); ++second) {
            LineSplitter splitter;
            Lines got = splitter.feed(stream.first(first));
            got += splitter.feed(stream.sliced(first, second - first));
            // The three pieces together are exactly the stream: the leading bytes up to first, the
            // bytes between the two cuts, and the rest from second on.
            got += splitter.feed(stream.sliced(second));
            if (const std::optional<QByteArray> last = splitter.finish())
                got.append(*last);
            // The message names the two cut positions, so a failing pair can be tried again by
            // hand.
            QVERIFY2(got == expected, qPrintable(u"cut at %1 and %2"_s.arg(first).arg(second)));
        }
    }
}

void tst_LineSplitter::overlongLineEndsTheSplitting_data()
{
    QTest::addColumn<Reads>("reads");
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<bool>("overflowed");

    // A limit of 4 bytes.
    QTest::newRow("lines at the limit") << Reads {"abcd\nefgh"} << Lines {"abcd", "efgh"} << false;
    // "abcde" is five bytes, one over the limit. "ab" before it still comes out, but nothing after
    // it does, not even the short "x".
    QTest::newRow("a complete line past it") << Reads {"ab\nabcde\nx\n"} << Lines {"ab"} << true;
    // The pending length is counted across reads: "ab", "c" and "de" add up to five bytes before
    // any terminator arrives.
    QTest::newRow("a line growing past it across reads")
        << Reads {"ab\nab", "c", "de", "\nx\n"} << Lines {"ab"} << true;
    // With no terminator at all, the overflow is seen from the pending bytes alone, and finish
    // then gives nothing for them.
    QTest::newRow("an endless line, read by read")
        << Reads {"a", "b", "c", "d", "e", "f"} << Lines {} << true;
}

void tst_LineSplitter::overlongLineEndsTheSplitting()
{
    QFETCH(Reads, reads);
    QFETCH(Lines, lines);
    QFETCH(bool, overflowed);

    // The limit given here is four bytes; the other tests use the splitter's default limit.
    LineSplitter splitter(4);
    QCOMPARE(splitAll(splitter, reads), lines);
    // hasOverflowed tells apart a splitter that stopped early from one whose input simply ran out,
    // which the line list alone cannot show for the endless row.
    QCOMPARE(splitter.hasOverflowed(), overflowed);
}

void tst_LineSplitter::parsesLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<std::optional<GenerateLine>>("expected");

    const auto chunk = [](const QString& text, const QString& thinking = {}) {
        return std::optional<GenerateLine>(GenerateLine {GenerateLine::Kind::Chunk, text, thinking, {}});
    };
    const auto error = [](const QString& text) {
        return std::optional<GenerateLine>(GenerateLine {GenerateLine::Kind::Error, text, {}, {}});
    };
    // A closing object is still of kind Chunk. Only its statistics being set marks it as the last
    // line, so the statistics must be compared apart from the kind.
    const auto final = [](const QString& text, const GenerateStatistics& statistics) {
        return std::optional<GenerateLine>(GenerateLine {GenerateLine::Kind::Chunk, text, {}, statistics});
    };
    // An empty optional means the line gives nothing at all and is skipped by the reader.
    const std::optional<GenerateLine> nothing;
    GenerateStatistics evalCountOnly;
    evalCountOnly.evalCount = 3;
    GenerateStatistics full;
    full.doneReason = u"length"_s;
    full.promptEvalCount = 8192;
    full.evalCount = 266;
    // Durations are taken as nanoseconds just as written, so "total_duration":9123456789 becomes
    // about 9.12 seconds.
    full.promptEvalDuration = std::chrono::nanoseconds(812345678);
    full.evalDuration = std::chrono::nanoseconds(8123456789);
    // A load duration of zero is set rather than left absent: zero is a valid count, unlike the
    // negative or fractional values in a later row.
    full.loadDuration = std::chrono::nanoseconds(0);
    full.totalDuration = std::chrono::nanoseconds(9123456789);

    QTest::newRow("text") << R"({"model":"m","response":"Hel","done":false})"_ba << chunk(u"Hel"_s);
    // A response member that is a string is enough for a chunk, even an empty one.
    QTest::newRow("empty text") << R"({"response":"","done":false})"_ba << chunk({});
    QTest::newRow("thinking, empty text")
        << R"({"response":"","thinking":"Hmm","done":false})"_ba << chunk({}, u"Hmm"_s);
    QTest::newRow("thinking alone") << R"({"thinking":"Hmm"})"_ba << chunk({}, u"Hmm"_s);
    // A thinking member that is not a string is ignored, leaving the response to make the chunk.
    QTest::newRow("thinking not a text") << R"({"response":"a","thinking":null})"_ba << chunk(u"a"_s);
    // Without a string response or a string thinking there is nothing to give, so the line is
    // dropped.
    QTest::newRow("only thinking, not a text") << R"({"thinking":5})"_ba << nothing;
    QTest::newRow("repeated thinking, the last counts")
        << R"({"thinking":"x","response":"","thinking":"y"})"_ba << chunk({}, u"y"_s);
    // Thinking outranks error, as response does in the "text wins over error" row below.
    QTest::newRow("thinking wins over error") << R"({"error":"e","thinking":"t"})"_ba << chunk({}, u"t"_s);
    QTest::newRow("final object") << R"({"response":"","done":true,"eval_count":3})"_ba
                                  << final({}, evalCountOnly);
    QTest::newRow("final object with every figure")
        << R"({"model":"m","response":"end","done":true,"done_reason":"length","context":[1,2],)"
           R"("total_duration":9123456789,"load_duration":0,"prompt_eval_count":8192,)"
           R"("prompt_eval_duration":812345678,"eval_count":266,"eval_duration":8123456789})"_ba
        << final(u"end"_s, full);
    // Each figure that is negative, fractional, a string or null is left unset, and a done_reason
    // that is not a string stays empty. Because done is true, the line still gives a statistics
    // object, with nothing in it.
    QTest::newRow("figures that are not counts are absent")
        << R"({"done":true,"eval_count":-1,"prompt_eval_count":1.5,"eval_duration":"5",)"
           R"("total_duration":null,"done_reason":7})"_ba
        << final({}, GenerateStatistics {});
    // Figures are read only when done is the JSON literal true. With false, or with the string
    // "true" in the next row, they are ignored and the line is a plain chunk.
    QTest::newRow("done false gives no figures")
        << R"({"response":"a","done":false,"eval_count":3})"_ba << chunk(u"a"_s);
    QTest::newRow("done as a text gives no figures")
        << R"({"response":"a","done":"true"})"_ba << chunk(u"a"_s);
    // An error string takes precedence over done, so no statistics come with it.
    QTest::newRow("error in a final object") << R"({"error":"e","done":true})"_ba << error(u"e"_s);
    // The surrogate pair written as two escapes becomes one character, U+1F600.
    QTest::newRow("escapes") << R"({"response":"a\"b\\c\nd\u00e9\ud83d\ude00"})"_ba
                             << chunk(u"a\"b\\c\nd\u00e9\U0001F600"_s);
    QTest::newRow("non-ASCII") << "{\"response\":\"\xe4\xbd\xa0\xe5\xa5\xbd\"}"_ba << chunk(u"你好"_s);
    QTest::newRow("raw NEL and LS inside the text")
        << "{\"response\":\"a\xc2\x85x\xe2\x80\xa8z\"}"_ba << chunk(u"a\u0085x\u2028z"_s);
    QTest::newRow("invalid UTF-8 becomes U+FFFD") << "{\"response\":\"a\xff\"}"_ba << chunk(u"a\uFFFD"_s);
    // Qt replaces each byte of a cut-off sequence.
    QTest::newRow("truncated character becomes U+FFFD")
        << "{\"response\":\"\xe4\xbd\"}"_ba << chunk(u"\uFFFD\uFFFD"_s);
    // Spaces and tabs around the object are allowed; only non-whitespace text outside it rejects
    // the line.
    QTest::newRow("surrounding spaces") << " \t{\"response\":\"x\"} "_ba << chunk(u"x"_s);
    // Unusual but valid lines read as Qt's JSON parser reads them.
    QTest::newRow("repeated response, the last counts")
        << R"({"response":"x","response":"y"})"_ba << chunk(u"y"_s);
    QTest::newRow("escaped member name") << R"({"respons\u0065":"e"})"_ba << chunk(u"e"_s);
    // One number JSON cannot hold, even in an unrelated member, makes the whole line unreadable.
    QTest::newRow("number out of range elsewhere") << R"({"response":"a","n":1e400})"_ba << nothing;
    // Three hundred nested arrays in another member do not stop the response being read.
    QTest::newRow("deep nesting elsewhere") << "{\"response\":\"d\",\"n\":"_ba + QByteArray(300, '[')
            + QByteArray(300, ']') + "}" << chunk(u"d"_s);
    QTest::newRow("numbers and literals elsewhere")
        << R"({"a":[-0,0.5,-12.25e3,12345678901234567890,true,false,null,{},[]],"response":"n"})"_ba
        << chunk(u"n"_s);
    // A text may start with U+FEFF: it is a character of the answer, not a mark of the encoding.
    QTest::newRow("byte order mark leading a text")
        << "{\"response\":\"\xef\xbb\xbfx\"}"_ba << chunk(u"\uFEFFx"_s);
    // The mark is kept wherever it stands in the text, here after an escaped line feed, not only
    // at the start.
    QTest::newRow("byte order mark after an escape")
        << "{\"response\":\"\\n\xef\xbb\xbfx\"}"_ba << chunk(u"\n\uFEFFx"_s);
    QTest::newRow("byte order mark leading reasoning")
        << "{\"response\":\"\",\"thinking\":\"\xef\xbb\xbft\"}"_ba << chunk({}, u"\uFEFFt"_s);
    // The escaped member name makes this a line read by Qt's parser, and the mark must survive
    // that path too.
    QTest::newRow("byte order mark in a line Qt reads")
        << "{\"respons\\u0065\":\"\xef\xbb\xbf\x65\"}"_ba << chunk(u"\uFEFFe"_s);
    // A mark after a backslash is an invalid escape, in a line Qt reads too.
    QTest::newRow("escaped byte order mark") << "{\"response\":\"\\\xef\xbb\xbf\"}"_ba << nothing;
    QTest::newRow("escaped byte order mark in a line Qt reads")
        << "{\"respons\\u0065\":\"\\\xef\xbb\xbf\"}"_ba << nothing;
    // After an escaped backslash the escape is complete, so the mark that follows is an ordinary
    // character and is kept.
    QTest::newRow("byte order mark after an escaped backslash")
        << "{\"respons\\u0065\":\"\\\\\xef\xbb\xbf\"}"_ba << chunk(u"\\\uFEFF"_s);
    QTest::newRow("byte order mark in a line with invalid UTF-8")
        << "{\"response\":\"\xef\xbb\xbf\xff\"}"_ba << chunk(u"\uFEFF\uFFFD"_s);
    // A raw tab inside the string is kept as it is rather than rejecting the line.
    QTest::newRow("raw tab in a text is kept") << "{\"response\":\"a\tb\"}"_ba << chunk(u"a\tb"_s);
    QTest::newRow("error") << R"({"error":"model 'x' not found"})"_ba << error(u"model 'x' not found"_s);
    QTest::newRow("text wins over error") << R"({"error":"e","response":"r"})"_ba << chunk(u"r"_s);
    // An error that is not a string counts for nothing, and with no other member the line is
    // dropped.
    QTest::newRow("error not a text") << R"({"error":{"message":"e"}})"_ba << nothing;
    QTest::newRow("number response") << R"({"response":5})"_ba << nothing;
    QTest::newRow("null response") << R"({"response":null})"_ba << nothing;
    // A null response is no text, so the error string decides the line.
    QTest::newRow("null response, text error") << R"({"response":null,"error":"e"})"_ba << error(u"e"_s);
    // done true alone still makes a closing chunk, with empty text and empty statistics.
    QTest::newRow("a bare final object") << R"({"done":true})"_ba << final({}, GenerateStatistics {});
    QTest::newRow("none of the members") << R"({"done":false,"model":"m"})"_ba << nothing;
    QTest::newRow("array") << R"([{"response":"x"}])"_ba << nothing;
    // A chat answer: the texts are its message's.
    QTest::newRow("chat content")
        << R"({"model":"m","message":{"role":"assistant","content":"Hi"},"done":false})"_ba << chunk(u"Hi"_s);
    QTest::newRow("chat thinking, empty content")
        << R"({"message":{"role":"assistant","content":"","thinking":"Hmm"}})"_ba << chunk({}, u"Hmm"_s);
    QTest::newRow("chat final object")
        << R"({"message":{"role":"assistant","content":""},"done":true,"eval_count":3})"_ba
        << final({}, evalCountOnly);
    QTest::newRow("chat content not a text") << R"({"message":{"content":5}})"_ba << nothing;
    QTest::newRow("chat message not an object") << R"({"message":"Hi"})"_ba << nothing;
    // A top-level response wins over a chat message's content when both are present.
    QTest::newRow("top-level text wins over the message")
        << R"({"response":"r","message":{"content":"c"}})"_ba << chunk(u"r"_s);
    QTest::newRow("chat content with escapes")
        << "{\"message\":{\"content\":\"\xe4\xbd\xa0\\n\\u00e9\"}}"_ba << chunk(u"你\n\u00e9"_s);
    QTest::newRow("string") << R"("response")"_ba << nothing;
    // A prefix before the object makes the line unreadable; it is not stripped.
    QTest::newRow("not JSON") << "data: {\"response\":\"x\"}"_ba << nothing;
    QTest::newRow("cut off") << R"({"response":"x")"_ba << nothing;
    QTest::newRow("trailing garbage") << R"({"response":"x"} x)"_ba << nothing;
}

void tst_LineSplitter::parsesLines()
{
    QFETCH(QByteArray, line);
    QFETCH(std::optional<GenerateLine>, expected);

    const std::optional<GenerateLine> got = parseGenerateLine(line);
    // Presence is compared first, so the members below are read only when both sides hold a value.
    QCOMPARE(got.has_value(), expected.has_value());
    if (got) {
        QCOMPARE(got->kind, expected->kind);
        QCOMPARE(got->text, expected->text);
        QCOMPARE(got->thinking, expected->thinking);
        // Presence of statistics is compared on its own so a failure shows which side lacks them;
        // the figures themselves are then compared with the equality operator.
        QCOMPARE(got->statistics.has_value(), expected->statistics.has_value());
        QVERIFY(got->statistics == expected->statistics);
    }
}

QTEST_GUILESS_MAIN(tst_LineSplitter)
#include "tst_linesplitter.moc"
