// Random bytes cut into random reads: the chunks, reasoning, statistics and errors drawn from the
// stream must be the same as when the same bytes arrive in one read, or one byte at a time; and
// every line must read the same as with Qt's JSON parser alone. Taken as an HTTP answer, the body
// must not depend on the cuts either. Taken as an answer's text, a leading <think> block must come
// apart the same way wherever the text is cut.
#include "analysis/GenerateLine.h"
#include "analysis/HttpResponseReader.h"
#include "analysis/LineSplitter.h"
#include "analysis/ThinkTagSplitter.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// Accepts only a JSON number that is whole and lies in 0..9e15. The negated range test also
// rejects NaN, because every comparison with NaN is false. For example 42.0 gives 42, while 2.5,
// -1 and a string all give nullopt.
std::optional<qint64> referenceCount(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0 && number <= 9.0e15) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Durations follow the same rule as counts, with the count read as nanoseconds, so 1.5 or a
// negative value leaves the duration empty.
std::optional<std::chrono::nanoseconds> referenceDuration(const QJsonValue& value)
{
    const std::optional<qint64> count = referenceCount(value);
    if (!count)
        return std::nullopt;
    return std::chrono::nanoseconds(*count);
}

// Qt's parser drops U+FEFF at the start of a text, where a model's piece keeps it: the reference
// writes each one inside a text as an escape, which Qt keeps.
QByteArray keepingMarks(const QString& line)
{
    QString kept;
    bool inText = false;
    bool escaping = false;
    for (const QChar c : line) {
        if (inText && !escaping && c == QChar(0xFEFF)) {
            kept += QLatin1StringView("\\ufeff");
            continue;
        }
        kept += c;
        // The escape flag is cleared before the quote test, so the quote in \" does not toggle
        // inText. A backslash outside a text never starts an escape.
        if (escaping)
            escaping = false;
        else if (inText && c == u'\\')
            escaping = true;
        else if (c == u'"')
            inText = !inText;
    }
    return kept.toUtf8();
}

std::optional<GenerateLine> referenceParse(const QByteArray& line)
{
    // The line is decoded statelessly, and ConvertInitialBom keeps a leading BOM as a character
    // instead of dropping it.
    QStringDecoder utf8(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QJsonDocument document = QJsonDocument::fromJson(keepingMarks(utf8.decode(line)));
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto member = [&object](const char* name) { return object.value(QLatin1StringView(name)); };
    std::optional<GenerateStatistics> statistics;
    // Statistics exist only when "done" is exactly JSON true; "done": 1 or "done": "true" gives
    // none.
    if (member("done") == QJsonValue(true)) {
        statistics = GenerateStatistics {member("done_reason").toString(),
            referenceCount(member("prompt_eval_count")), referenceCount(member("eval_count")),
            referenceDuration(member("prompt_eval_duration")), referenceDuration(member("eval_duration")),
            referenceDuration(member("load_duration")), referenceDuration(member("total_duration"))};
    }
    // Precedence is fixed: top-level response/thinking, then message content/thinking, then error,
    // then bare statistics. So {"error":"x","response":"y"} is a Chunk with text "y", and an Error
    // line never carries statistics.
    if (member("response").isString() || member("thinking").isString())
        return GenerateLine {GenerateLine::Kind::Chunk, member("response").toString(),
            member("thinking").toString(), statistics};
    const QJsonObject message = member("message").toObject();
    const QJsonValue content = message.value(QLatin1StringView("content"));
    const QJsonValue thought = message.value(QLatin1StringView("thinking"));
    if (content.isString() || thought.isString())
        return GenerateLine {GenerateLine::Kind::Chunk, content.toString(), thought.toString(), statistics};
    if (member("error").isString())
        return GenerateLine {GenerateLine::Kind::Error, member("error").toString(), {}, {}};
    if (statistics)
        return GenerateLine {GenerateLine::Kind::Chunk, {}, {}, statistics};
    return std::nullopt;
}

// Answer and reasoning of a whole text, the plain way.
std::pair<QString, QString> referenceSplit(const QString& text)
{
    const QLatin1StringView open("<think>");
    const QLatin1StringView close("</think>");
    qsizetype start = 0;
    // Whitespace is skipped before <think> and after </think>. Without a closing tag, everything
    // after the opening tag is reasoning and the answer is empty. For example "
    // <think>a</think>\n b" gives answer "b" and reasoning "a".
    while (start < text.size() && text[start].isSpace())
        ++start;
    if (!QStringView(text).sliced(start).startsWith(open))
        return {text, {}};
    const qsizetype from = start + open.size();
    const qsizetype end = text.indexOf(close, from);
    if (end < 0)
        return {{}, text.sliced(from)};
    qsizetype answer = end + close.size();
    while (answer < text.size() && text[answer].isSpace())
        ++answer;
    return {text.sliced(answer), text.sliced(from, end - from)};
}

std::pair<QString, QString> split(const QString& text, const QList<qsizetype>& cuts)
{
    ThinkTagSplitter splitter;
    std::pair<QString, QString> result;
    qsizetype from = 0;
    const auto take = [&result](const ThinkTagSplitter::Split& part) {
        result.first += part.answer;
        result.second += part.reasoning;
    };
    for (const qsizetype cut : cuts) {
        // The cuts come from byte offsets but index UTF-16 code units, so each one is clamped to
        // the text size. A cut at or before the previous one feeds an empty piece rather than a
        // negative length.
        const qsizetype at = std::min(cut, text.size());
        take(splitter.feed(text.sliced(from, std::max<qsizetype>(0, at - from))));
        from = std::max(from, at);
    }
    take(splitter.feed(text.sliced(from)));
    // finish() flushes whatever the splitter held back, such as a partial tag at the very end.
    take(splitter.finish());
    return result;
}

QList<GenerateLine> extract(const QByteArray& stream, const QList<qsizetype>& cuts)
{
    LineSplitter splitter;
    QList<QByteArray> lines;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        // Each slice runs from the previous cut to this one, which relies on the caller's cuts
        // being sorted and within 0..size. An empty list means one read.
        splitter.feed(QByteArrayView(stream).sliced(from, cut - from), lines);
        from = cut;
    }
    splitter.feed(QByteArrayView(stream).sliced(from), lines);
    if (std::optional<QByteArray> last = splitter.finish())
        lines.append(*last);

    QList<GenerateLine> found;
    for (const QByteArray& line : std::as_const(lines)) {
        // An empty line, or one holding any line-break byte, means the splitter handed out
        // something other than a single line.
        if (line.isEmpty())
            std::abort();
        for (const char byte : line) {
            if (byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f')
                std::abort();
        }
        std::optional<GenerateLine> parsed = parseGenerateLine(line);
        // Every line is checked against the reference, including lines that parse to nothing;
        // those are dropped from the result only afterwards.
        if (parsed != referenceParse(line))
            std::abort();
        if (parsed)
            found.append(*parsed);
    }
    return found;
}

// The same bytes taken as an HTTP answer: framing must not depend on the cuts either.
QByteArray readHttp(const QByteArray& stream, const QList<qsizetype>& cuts)
{
    HttpResponseReader reader;
    QByteArray body;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        reader.feed(QByteArrayView(stream).sliced(from, cut - from), body);
        from = cut;
    }
    reader.feed(QByteArrayView(stream).sliced(from), body);
    // The three flags are appended as '0'/'1' and the status as digits, so one QByteArray
    // comparison covers the body and the reader's whole final state.
    return body + char('0' + reader.isComplete()) + char('0' + reader.hasFailed())
        + char('0' + reader.closeEndsBody()) + QByteArray::number(reader.statusCode());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    // The cut count and the two-byte seeds are taken first, so all remaining input becomes the
    // stream.
    const size_t cutCount = provider.ConsumeIntegralInRange<size_t>(0, 16);
    QList<size_t> cutSeeds;
    for (size_t i = 0; i < cutCount; ++i)
        cutSeeds.append(provider.ConsumeIntegral<uint16_t>());
    const std::string rest = provider.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), static_cast<qsizetype>(rest.size()));

    QList<qsizetype> cuts;
    for (const size_t seed : std::as_const(cutSeeds))
        cuts.append(static_cast<qsizetype>(seed % (rest.size() + 1)));
    std::sort(cuts.begin(), cuts.end());

    QList<qsizetype> everyByte;
    // Cuts at 1..size-1 make every read exactly one byte long.
    for (qsizetype i = 1; i < stream.size(); ++i)
        everyByte.append(i);

    // The line as a whole, too, whatever bytes it holds.
    if (parseGenerateLine(stream) != referenceParse(stream))
        std::abort();

    // The one-read result is the baseline that both the random cuts and the byte-by-byte reads
    // must reproduce.
    const QList<GenerateLine> whole = extract(stream, {});
    if (extract(stream, cuts) != whole || extract(stream, everyByte) != whole)
        std::abort();

    const QByteArray http = readHttp(stream, {});
    if (readHttp(stream, cuts) != http || readHttp(stream, everyByte) != http)
        std::abort();

    const QString text = QString::fromUtf8(stream);
    QList<qsizetype> everyCharacter;
    // Cuts at every code unit can split a surrogate pair, which the splitter must still handle.
    for (qsizetype i = 1; i < text.size(); ++i)
        everyCharacter.append(i);
    const std::pair<QString, QString> parts = referenceSplit(text);
    if (split(text, {}) != parts || split(text, cuts) != parts || split(text, everyCharacter) != parts)
        std::abort();
    return 0;
}
