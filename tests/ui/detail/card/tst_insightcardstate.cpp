/*
 * Checks the card's pure decision functions without any controller or widget. shown() maps a state
 * (entry kind, reasoning, own running run, ending, statistics, the reader's choice, origin,
 * version count, saved, failing save) to a set of flags. table() turns those flags back into the
 * short words of each row and compares them. It also checks rules that hold for every row:
 * thinking and copy never together, stop and regenerate never together, a header only with a
 * filled slot, delete only with the version bar, and export wherever copy is. shownAnswer()
 * decides what answer text is displayed, depending on whether the run is still going.
 */
#include "detail/card/InsightCardState.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace InsightCardState;
using Ending = AnalysisRun::Ending;

// These types are used as QTest data columns, which need them registered as metatypes.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(Body)
Q_DECLARE_METATYPE(Origin)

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
    // The state: the answer, whether reasoning came, whether it is this window's run of the
    // startup and streams, how it ended, whether statistics came, the user's choice for the
    // reasoning. Another startup's run is no part of it.
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("reasoning");
    QTest::addColumn<bool>("ownRunning");
    QTest::addColumn<std::optional<Ending>>("ending");
    QTest::addColumn<bool>("statistics");
    QTest::addColumn<std::optional<bool>>("choice");
    // Where it comes from: this window's run or a saved analysis, how many versions there are to
    // step through, whether the one shown is saved, whether this window's run fails to save.
    QTest::addColumn<Origin>("origin");
    QTest::addColumn<int>("versions");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("saveFailing");
    // What shows: the header's left and right slots ("-" for none), the body, the reasoning
    // ("-", "open", "closed"), the answer ("-", "web view", "streaming"), what ends it ("-",
    // "stopped", "cut", "failed", "note", "try again" for the offer to try again or open the
    // settings, or several of them), and the statistics.
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<Body>("body");
    QTest::addColumn<QString>("shownReasoning");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("shownStatistics");
    // The rows about the library: the version bar ("versions", with "delete"), and the line that
    // says the run is not saved ("not saved"); "-" for none of them.
    QTest::addColumn<QString>("library");

    // An empty ending means the run has not ended yet; an empty choice means the reader has not
    // opened or closed the reasoning.
    const std::optional<Ending> running;
    const std::optional<bool> noChoice;
    const auto row = [](const char* name, Entry entry, bool reasoning, bool own, std::optional<Ending> ending,
                         bool statistics, std::optional<bool> choice, const char* left, const char* right,
                         Body body, const char* shownReasoning, const char* answer, const char* end,
                         bool shownStatistics) {
        // Plain rows fix the library side to this window's run, with no versions, not saved and no
        // failing save, and expect no library line.
        QTest::newRow(name) << entry << reasoning << own << ending << statistics << choice << Origin::Window
                            << 0 << false << false << QString::fromLatin1(left) << QString::fromLatin1(right)
                            << body << QString::fromLatin1(shownReasoning) << QString::fromLatin1(answer)
                            << QString::fromLatin1(end) << shownStatistics << u"-"_s;
    };
    const auto libraryRow = [](const char* name, Entry entry, bool own, std::optional<Ending> ending,
                                Origin origin, int versions, bool saved, bool saveFailing, const char* left,
                                const char* right, Body body, const char* answer, const char* end,
                                const char* library) {
        // Library rows fix no reasoning, no statistics and no choice, so the reasoning always
        // shows "-" and statistics never show.
        QTest::newRow(name) << entry << false << own << ending << false << std::optional<bool>() << origin
                            << versions << saved << saveFailing << QString::fromLatin1(left)
                            << QString::fromLatin1(right) << body << u"-"_s << QString::fromLatin1(answer)
                            << QString::fromLatin1(end) << false << QString::fromLatin1(library);
    };
    // clang-format off
    row("nothing yet", Entry::Absent, false, false, running, false, noChoice,
        "-", "-", Body::GenerateButton, "-", "-", "-", false);
    // Without reasoning or text, a running run shows the progress body instead of content.
    row("connecting or loading the model", Entry::Empty, false, true, running, false, noChoice,
        "thinking", "stop", Body::Progress, "-", "-", "-", false);
    row("reasoning", Entry::Empty, true, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "open", "-", "-", false);
    // An explicit false choice closes the reasoning that would otherwise be open while it streams.
    row("reasoning, closed by the user", Entry::Empty, true, true, running, false, false,
        "thinking", "stop", Body::Content, "closed", "-", "-", false);
    // With no choice, the reasoning folds closed once answer text arrives; the next row shows a
    // true choice keeping it open.
    row("writing after reasoning", Entry::Text, true, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "closed", "streaming", "-", false);
    row("writing, the reasoning opened again", Entry::Text, true, true, running, false, true,
        "thinking", "stop", Body::Content, "open", "streaming", "-", false);
    row("writing without reasoning", Entry::Text, false, true, running, false, noChoice,
        "thinking", "stop", Body::Content, "-", "streaming", "-", false);
    row("finished", Entry::Text, false, false, Ending::Finished, true, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "-", true);
    row("finished after reasoning", Entry::Text, true, false, Ending::Finished, true, noChoice,
        "copy", "regenerate", Body::Content, "closed", "web view", "-", true);
    row("cut at the length limit", Entry::Text, false, false, Ending::CutAtLength, true, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "cut", true);
    row("stopped", Entry::Text, false, false, Ending::Stopped, false, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "stopped", false);
    row("stopped while reasoning", Entry::Empty, true, false, Ending::Stopped, false, noChoice,
        "-", "regenerate", Body::Content, "open", "-", "stopped", false);
    row("failed after some text", Entry::Text, false, false, Ending::Failed, false, noChoice,
        "copy", "regenerate", Body::Content, "-", "web view", "failed", false);
    row("failed before any text", Entry::Empty, false, false, Ending::Failed, false, noChoice,
        "-", "regenerate", Body::Content, "-", "-", "failed, try again", false);
    row("failed while reasoning", Entry::Empty, true, false, Ending::Failed, false, noChoice,
        "-", "regenerate", Body::Content, "open", "-", "failed, try again", false);
    // A run that finished with no text shows the note, and not the try-again offer that a failure
    // before any text gets.
    row("finished without an answer", Entry::Empty, false, false, Ending::Finished, true, noChoice,
        "-", "regenerate", Body::Content, "-", "-", "note", true);
    row("cut while still reasoning", Entry::Empty, true, false, Ending::CutAtLength, true, noChoice,
        "-", "regenerate", Body::Content, "open", "-", "cut, note", true);

    libraryRow("the latest saved analysis", Entry::Text, false, Ending::Finished, Origin::Saved, 1, true,
        false, "copy", "regenerate", Body::Content, "web view", "-", "versions, delete");
    libraryRow("a saved stopped version", Entry::Text, false, Ending::Stopped, Origin::Saved, 3, true,
        false, "copy", "regenerate", Body::Content, "web view", "stopped", "versions, delete");
    // A record left Running by a process that ended is marked unfinished and can still be copied
    // and deleted.
    libraryRow("saved as running, its process ended", Entry::Text, false, running, Origin::Unfinished, 2,
        true, false, "copy", "regenerate", Body::Content, "web view", "unfinished", "versions, delete");
    libraryRow("saved as running, unfinished without text", Entry::Empty, false, running,
        Origin::Unfinished, 1, true, false, "-", "regenerate", Body::Content, "-", "unfinished",
        "versions, delete");
    // A record another window is still writing gets neither copy nor delete; the version bar
    // stays, but without its button.
    libraryRow("saved as running, another window writes it", Entry::Text, false, running,
        Origin::Elsewhere, 1, true, false, "-", "regenerate", Body::Content, "web view", "elsewhere", "versions");
    libraryRow("this window's run, saved, among older versions", Entry::Text, false, Ending::Finished,
        Origin::Window, 3, true, false, "copy", "regenerate", Body::Content, "web view", "-", "versions, delete");
    libraryRow("this window's run cannot be saved", Entry::Text, false, Ending::Finished, Origin::Window,
        1, false, true, "copy", "regenerate", Body::Content, "web view", "-", "not saved");
    libraryRow("an unsaved run above saved versions", Entry::Text, false, Ending::Finished,
        Origin::Window, 2, false, true, "copy", "regenerate", Body::Content, "web view", "-",
        "versions, not saved");
    // The unsaved failure sits above saved versions, so the bar shows, but there is no delete for
    // a version that was never stored.
    libraryRow("a failure before any text above saved versions", Entry::Empty, false, Ending::Failed,
        Origin::Window, 3, false, false, "-", "regenerate", Body::Content, "-", "failed, try again", "versions");
    // While this window's run streams, no version bar shows even with 3 versions.
    libraryRow("streaming, saved as it goes", Entry::Text, true, running, Origin::Window, 3, true, false,
        "thinking", "stop", Body::Content, "streaming", "-", "-");
    libraryRow("streaming while saving fails", Entry::Text, true, running, Origin::Window, 1, false, true,
        "thinking", "stop", Body::Content, "streaming", "-", "not saved");
    libraryRow("connecting, the first save failed", Entry::Empty, true, running, Origin::Window, 1, false,
        true, "thinking", "stop", Body::Progress, "-", "-", "not saved");
    // clang-format on
}

void TestInsightCardState::table()
{
    QFETCH(Entry, entry);
    QFETCH(bool, reasoning);
    QFETCH(bool, ownRunning);
    QFETCH(std::optional<Ending>, ending);
    QFETCH(bool, statistics);
    QFETCH(std::optional<bool>, choice);
    QFETCH(Origin, origin);
    QFETCH(int, versions);
    QFETCH(bool, saved);
    QFETCH(bool, saveFailing);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(Body, body);
    QFETCH(QString, shownReasoning);
    QFETCH(QString, answer);
    QFETCH(QString, end);
    QFETCH(bool, shownStatistics);
    QFETCH(QString, library);

    // The braced values must follow the member order of the state type, since aggregate
    // initialization is positional.
    const Shown shown = InsightCardState::shown(
        {entry, reasoning, ownRunning, ending, statistics, choice, origin, versions, saved, saveFailing});
    // The left slot prints "thinking" in preference to "copy"; the next two checks make sure that
    // preference never hides a second button.
    QCOMPARE(shown.thinkingRow ? u"thinking"_s : shown.copyButton ? u"copy"_s : u"-"_s, left);
    QCOMPARE(shown.stopButton ? u"stop"_s : shown.regenerateButton ? u"regenerate"_s : u"-"_s, right);
    QVERIFY(!(shown.thinkingRow && shown.copyButton));
    QVERIFY(!(shown.stopButton && shown.regenerateButton));
    // The header is shown exactly when at least one slot is filled.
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
    case Mark::Unfinished:
        ends.append(u"unfinished"_s);
        break;
    case Mark::Elsewhere:
        ends.append(u"elsewhere"_s);
        break;
    }
    if (shown.emptyNote) {
        ends.append(u"note"_s);
    }
    if (shown.failureActions) {
        ends.append(u"try again"_s);
    }
    // Several endings join with ", " in mark, note, try-again order, e.g. "cut, note" for a run
    // cut while still reasoning.
    QCOMPARE(ends.isEmpty() ? u"-"_s : ends.join(u", "_s), end);
    QCOMPARE(shown.statistics, shownStatistics);
    QStringList lines;
    if (shown.versionBar) {
        lines.append(shown.deleteButton ? u"versions, delete"_s : u"versions"_s);
    }
    QVERIFY(shown.versionBar || !shown.deleteButton);
    if (shown.notSavedLine) {
        lines.append(u"not saved"_s);
    }
    QCOMPARE(lines.isEmpty() ? u"-"_s : lines.join(u", "_s), library);
    // Export goes where copy goes.
    QCOMPARE(shown.exportButton, shown.copyButton);
}

void TestInsightCardState::shownAnswer_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("shown");

    // Once the run is over, bare heading marks at the end are dropped. When that leaves nothing,
    // the answer is empty, and the text before them is kept, as the next row shows.
    QTest::newRow("a heading's marks alone, stopped") << u"## "_s << false << QString();
    QTest::newRow("a heading's marks after text") << u"引言\n\n### "_s << false << u"引言\n\n"_s;
    // While the run is still arriving, the text is shown unchanged, since the heading's words may
    // still come.
    QTest::newRow("still arriving: everything") << u"## "_s << true << u"## "_s;
    QTest::newRow("a heading with its words") << u"## 结论"_s << false << u"## 结论"_s;
    // Markdown headings take at most six marks, so seven are kept as plain text.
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

// The state functions need no application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestInsightCardState)
#include "tst_insightcardstate.moc"
