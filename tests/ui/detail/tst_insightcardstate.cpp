#include "detail/InsightCardState.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace InsightCardState;
using Ending = AnalysisRun::Ending;

Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Body)

// The card's state table on its own: what shows for each state of the analysis.
class TestInsightCardState final : public QObject
{
    Q_OBJECT

private slots:
    void table_data();
    void table();
    void shownAnswer_data();
    void shownAnswer();
};

void TestInsightCardState::table_data()
{
    // The state: the answer, whether reasoning came, the window's loading flag, the startup's own
    // run, how it ended, whether statistics came, the user's choice for the reasoning.
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("reasoning");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("ownRunning");
    QTest::addColumn<std::optional<Ending>>("ending");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<std::optional<bool>>("choice");
    // What shows: the header's left and right slots ("-" for none), the body, the reasoning
    // ("-", "open", "closed"), the answer ("-", "web view", "streaming"), what ends it ("-",
    // "stopped", "cut", "failed", "note", or two of them), and the statistics.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<Body>("body");
    QTest::addColumn<QString>("shownReasoning");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("shownStatistics");

    const std::optional<Ending> running;
    const std::optional<bool> noChoice;
    const auto row = [](const char* name, Entry entry, bool reasoning, bool loading, bool own,
                         std::optional<Ending> ending, bool statistics, std::optional<bool> choice,
                         const char* left, const char* right, Body body, const char* shownReasoning,
                         const char* answer, const char* end, bool shownStatistics) {
        QTest::newRow(name) << entry << reasoning << loading << own << ending << statistics << choice
                            << QString::fromLatin1(left) << QString::fromLatin1(right) << body
                            << QString::fromLatin1(shownReasoning) << QString::fromLatin1(answer)
                            << QString::fromLatin1(end) << shownStatistics;
    };
    // clang-format off
    row("nothing yet", Entry::Absent, false, false, false, running, false, noChoice,
        "-", "-", Body::GenerateButton, "-", "-", "-", false);
    row("nothing yet, another startup streams", Entry::Absent, false, true, false, running, false, noChoice,
        "thinking", "-", Body::GenerateButton, "-", "-", "-", false);
    row("connecting or loading the model", Entry::Empty, false, true, true, running, false, noChoice,
        "thinking", "stop", Body::Progress, "-", "-", "-", false);
    row("reasoning", Entry::Empty, true, true, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "open", "-", "-", false);
    row("reasoning, closed by the user", Entry::Empty, true, true, true, running, false, false,
        "thinking", "stop", Body::Content, "closed", "-", "-", false);
    row("writing after reasoning", Entry::Text, true, true, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "closed", "streaming", "-", false);
    row("writing, the reasoning opened again", Entry::Text, true, true, true, running, false, true,
        "thinking", "stop", Body::Content, "open", "streaming", "-", false);
    row("writing without reasoning", Entry::Text, false, true, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "-", "streaming", "-", false);
    row("finished", Entry::Text, false, false, false, Ending::Finished, true, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "-", true);
    row("finished after reasoning", Entry::Text, true, false, false, Ending::Finished, true, noChoice,
        "copy", "regenerate", Body::Content, "closed", "web view", "-", true);
    row("finished while another startup streams", Entry::Text, false, true, false, Ending::Finished, true,
        noChoice, "thinking", "-", Body::Content, "-", "streaming", "-", true);
    row("cut at the length limit", Entry::Text, false, false, false, Ending::CutAtLength, true, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "cut", true);
    row("stopped", Entry::Text, false, false, false, Ending::Stopped, false, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "stopped", false);
    row("stopped while reasoning", Entry::Empty, true, false, false, Ending::Stopped, false, noChoice,
        "-", "regenerate", Body::Content, "open", "-", "stopped", false);
    row("failed after some text", Entry::Text, false, false, false, Ending::Failed, false, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "failed", false);
    row("failed before any text", Entry::Empty, false, false, false, Ending::Failed, false, noChoice,
        "-", "regenerate", Body::Content, "-", "-", "failed", false);
    row("failed before any text, another startup streams", Entry::Empty, false, true, false, Ending::Failed,
        false, noChoice, "thinking", "-", Body::Content, "-", "-", "failed", false);
    row("finished without an answer", Entry::Empty, false, false, false, Ending::Finished, true, noChoice,
        "-", "regenerate", Body::Content, "-", "-", "note", true);
    row("cut while still reasoning", Entry::Empty, true, false, false, Ending::CutAtLength, true, noChoice,
        "-", "regenerate", Body::Content, "open", "-", "cut, note", true);
    // clang-format on
}

void TestInsightCardState::table()
{
    QFETCH(Entry, entry);
    QFETCH(bool, reasoning);
    QFETCH(bool, loading);
    QFETCH(bool, ownRunning);
    QFETCH(std::optional<Ending>, ending);
    QFETCH(bool, statistics);
    QFETCH(std::optional<bool>, choice);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(Body, body);
    QFETCH(QString, shownReasoning);
    QFETCH(QString, answer);
    QFETCH(QString, end);
    QFETCH(bool, shownStatistics);

    const Shown shown
        = InsightCardState::shown({entry, reasoning, loading, ownRunning, ending, statistics, choice});
    QCOMPARE(shown.thinkingRow ? u"thinking"_s : shown.copyButton ? u"copy"_s : u"-"_s, left);
    QCOMPARE(shown.stopButton ? u"stop"_s : shown.regenerateButton ? u"regenerate"_s : u"-"_s, right);
    QVERIFY(!(shown.thinkingRow && shown.copyButton));
    QVERIFY(!(shown.stopButton && shown.regenerateButton));
    QCOMPARE(shown.header, left != u"-"_s || right != u"-"_s);
    QCOMPARE(shown.body, body);
    QCOMPARE(!shown.reasoning ? u"-"_s : shown.reasoningOpen ? u"open"_s : u"closed"_s, shownReasoning);
    QCOMPARE(!shown.webView ? u"-"_s : shown.isStreaming ? u"streaming"_s : u"web view"_s, answer);
    QStringList ends;
    switch (shown.mark) {
    case Mark::None:
        break;
    case Mark::Stopped:
        ends.append(u"stopped"_s);
        break;
    case Mark::CutAtLength:
        ends.append(u"cut"_s);
        break;
    case Mark::Failed:
        ends.append(u"failed"_s);
        break;
    }
    if (shown.emptyNote) {
        ends.append(u"note"_s);
    }
    QCOMPARE(ends.isEmpty() ? u"-"_s : ends.join(u", "_s), end);
    QCOMPARE(shown.statistics, shownStatistics);
}

void TestInsightCardState::shownAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a heading's marks alone, stopped") << u"## "_s << false << QString();
    QTest::newRow("a heading's marks after text") << u"引言\n\n### "_s << false << u"引言\n\n"_s;
    QTest::newRow("still arriving: everything") << u"## "_s << true << u"## "_s;
    QTest::newRow("a heading with its words") << u"## 结论"_s << false << u"## 结论"_s;
    QTest::newRow("more marks than a heading has") << u"#######"_s << false << u"#######"_s;
    QTest::newRow("other text") << u"a # b"_s << false << u"a # b"_s;
}

void TestInsightCardState::shownAnswer()
{
    QFETCH(QString, answer);
    QFETCH(bool, running);
    QFETCH(QString, shown);
    QCOMPARE(InsightCardState::shownAnswer(answer, running), shown);
}

QTEST_APPLESS_MAIN(TestInsightCardState)
#include "tst_insightcardstate.moc"
