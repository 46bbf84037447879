#include "analysis/ThinkTagSplitter.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Result
{
    QString answer;
    QString reasoning;
};

Result split(const QStringList& pieces)
{
    ThinkTagSplitter splitter;
    Result result;
    for (const QString& piece : pieces) {
        const ThinkTagSplitter::Split part = splitter.feed(piece);
        result.answer += part.answer;
        result.reasoning += part.reasoning;
    }
    const ThinkTagSplitter::Split rest = splitter.finish();
    result.answer += rest.answer;
    result.reasoning += rest.reasoning;
    return result;
}

} // namespace

// The reasoning a model writes inline, at the start of its answer, comes apart from the answer
// however the text is cut into pieces.
class tst_ThinkTagSplitter final : public QObject
{
    Q_OBJECT

private slots:
    void splits_data();
    void splits();
};

void tst_ThinkTagSplitter::splits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reasoning");

    QTest::newRow("a leading block") << u"<think>\n先看收入。\n</think>\n\n## 结论\n稳健"_s
                                     << u"## 结论\n稳健"_s << u"\n先看收入。\n"_s;
    QTest::newRow("blanks before the block") << u"\n <think>x</think>y"_s << u"y"_s << u"x"_s;
    QTest::newRow("an empty block") << u"<think>\n\n</think>\n\n答案"_s << u"答案"_s << u"\n\n"_s;
    QTest::newRow("no block") << u"## 一、商业模式\n<think>不是推理</think>"_s
                              << u"## 一、商业模式\n<think>不是推理</think>"_s << QString();
    QTest::newRow("a block that is not at the start")
        << u"前言 <think>x</think>"_s << u"前言 <think>x</think>"_s << QString();
    QTest::newRow("a tag that only starts like one")
        << u"<thinking>x</thinking>"_s << u"<thinking>x</thinking>"_s << QString();
    QTest::newRow("a lone start of a tag") << u"  <thi"_s << u"  <thi"_s << QString();
    QTest::newRow("a block never closed")
        << u"<think>still thinking </thi"_s << QString() << u"still thinking </thi"_s;
    QTest::newRow("a closing tag's start inside the reasoning")
        << u"<think>a </b> c </thin k></think>d"_s << u"d"_s << u"a </b> c </thin k>"_s;
    QTest::newRow("only blanks") << u" \n "_s << u" \n "_s << QString();
    QTest::newRow("a second block is answer")
        << u"<think>a</think>b<think>c</think>"_s << u"b<think>c</think>"_s << u"a"_s;
}

void tst_ThinkTagSplitter::splits()
{
    QFETCH(QString, text);
    QFETCH(QString, answer);
    QFETCH(QString, reasoning);

    const Result whole = split({text});
    QCOMPARE(whole.answer, answer);
    QCOMPARE(whole.reasoning, reasoning);

    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const Result twoPieces = split({text.first(cut), text.sliced(cut)});
        QVERIFY2(twoPieces.answer == answer && twoPieces.reasoning == reasoning,
            qPrintable(u"cut at %1: [%2] [%3]"_s.arg(cut).arg(twoPieces.answer, twoPieces.reasoning)));
    }
    QStringList characters;
    for (const QChar c : text) {
        characters.append(QString(c));
    }
    const Result oneByOne = split(characters);
    QCOMPARE(oneByOne.answer, answer);
    QCOMPARE(oneByOne.reasoning, reasoning);
}

QTEST_APPLESS_MAIN(tst_ThinkTagSplitter)
#include "tst_thinktagsplitter.moc"
