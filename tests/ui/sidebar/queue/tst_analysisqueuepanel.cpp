/*
 * Drives an AnalysisQueuePanel against a queue whose model server answers with one streamed line
 * and then holds the connection, so an item stays current until it is cancelled. The tests find
 * the panel's child widgets by object name. After each queue call they check the status text, its
 * elision, the pause note, the cancel summary and the button labels. The third test gives two
 * AppViewModels one ModelServerTurns, so one window's queue has to wait for the other's.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "analysis/ModelServerTurns.h"
#include "sidebar/queue/AnalysisQueuePanel.h"
#include "sidebar/queue/ElidedLabel.h"
#include "state/AnalysisQueue.h"

#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The strip of a window whose queue shares the model server with another window's queue.
class TestAnalysisQueuePanel final : public QObject
{
    Q_OBJECT

private slots:
    void waitingForAnotherWindowsQueueIsShown();
    void longNameIsElidedAndPausingIsSaid();
    void cancelSaysHowManyWereNotAnalysed();
};

namespace {

// Chunked NDJSON headers and one generated line, then the connection is held, so the request never
// completes while the test runs.
FakeHttpScript endless()
{
    return FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
        .chunk(ModelStream::generateLine(u"写到一半"_s))
        .hold();
}

} // namespace

void TestAnalysisQueuePanel::longNameIsElidedAndPausingIsSaid()
{
    CoreFixture core;
    // Every request gets the held stream, so the first enqueued item becomes current and stays
    // current.
    core.modelServer.setHandler([](const RecordedRequest&) { return endless(); });
    AnalysisQueue& queue = core.viewModel.analysisQueue();
    AnalysisQueuePanel panel(queue);
    // 260 px is narrower than the long status line, which forces elision.
    panel.resize(260, panel.sizeHint().height());
    panel.show();
    auto* status = panel.findChild<ElidedLabel*>(u"queueStatus"_s);
    auto* note = panel.findChild<QLabel*>(u"queuePauseNote"_s);
    QVERIFY(status && note);

    Startup startup = SampleStartups::listStartup(1);
    startup.name = u"Extraordinarily Long Startup Name That Never Ends Before The Edge"_s;
    queue.enqueue({startup, SampleStartups::listStartup(2)});
    // The queue starts its first item asynchronously, hence the retrying wait.
    QTRY_VERIFY(queue.current());
    const QString whole = u"正在分析 %1"_s.arg(startup.name);
    QCOMPARE(panel.statusText(), whole);
    // Elision is applied on layout, so it is awaited; shownText is the drawn text, while text and
    // the tool tip keep the whole line.
    QTRY_VERIFY2(status->shownText().endsWith(u"…"_s), qPrintable(status->shownText()));
    QVERIFY(status->shownText().startsWith(u"正在分析 Extra"_s));
    QVERIFY(status->width() <= panel.width());
    QCOMPARE(status->text(), whole);
    QCOMPARE(status->toolTip(), whole);
    // No pause has been asked for yet, so the note is hidden.
    QVERIFY(!note->isVisible());

    // Paused while an item runs: the button offers to go on, the strip says the pause is to come.
    queue.pause();
    auto* pause = panel.findChild<QToolButton*>(u"queuePauseButton"_s);
    QCOMPARE(pause->text(), u"继续"_s);
    QCOMPARE(note->text(), u"完成当前项后暂停"_s);
    QVERIFY(note->isVisible());
    queue.resume();
    // Resuming hides the note at once, with no wait on the event loop.
    QVERIFY(!note->isVisible());
    // Ends the running item so the queue is idle when the panel and the fixture are destroyed.
    queue.cancel();
}

void TestAnalysisQueuePanel::cancelSaysHowManyWereNotAnalysed()
{
    CoreFixture core;
    core.modelServer.setHandler([](const RecordedRequest&) { return endless(); });
    AnalysisQueue& queue = core.viewModel.analysisQueue();
    AnalysisQueuePanel panel(queue);
    panel.show();
    queue.enqueue({SampleStartups::listStartup(1), SampleStartups::listStartup(2),
        SampleStartups::listStartup(3), SampleStartups::listStartup(4)});
    // One of the four items is current, so cancelling leaves three unanalysed, the count the
    // status reports.
    QTRY_VERIFY(queue.current());

    queue.cancel();
    QCOMPARE(panel.statusText(), u"已取消，3 项未分析"_s);
    auto* progress = panel.findChild<QProgressBar*>(u"queueProgress"_s);
    // Only part of the round was done, so progress stops short of the maximum.
    QVERIFY2(progress->value() < progress->maximum(), "a cancelled round is not a full bar");
    QCOMPARE(panel.findChild<QToolButton*>(u"queueCancelButton"_s)->text(), u"关闭"_s);
}

void TestAnalysisQueuePanel::waitingForAnotherWindowsQueueIsShown()
{
    // It outlives both windows' queues.
    ModelServerTurns turns;
    CoreFixture core;
    // The model keeps working until the connection goes.
    core.modelServer.setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"写到一半"_s))
            .hold();
    });
    // A second view model built from the fixture's services and settings; only the shared turns
    // tie its queue to the first one.
    AppViewModel other(core.trustMRR, core.ollama);
    other.setSettings(&core.settings);
    other.setModelServerTurns(turns);
    core.viewModel.setModelServerTurns(turns);
    AnalysisQueuePanel panel(core.viewModel.analysisQueue());
    panel.show();
    auto* status = panel.findChild<QLabel*>(u"queueStatus"_s);
    QVERIFY(status);

    const Startup first = SampleStartups::listStartup(1);
    other.analysisQueue().enqueue({first});
    // The other window's item must be running before this window enqueues, so this queue is the
    // one that waits.
    QTRY_VERIFY(other.analysisQueue().current());
    const Startup second = SampleStartups::listStartup(2);
    core.viewModel.analysisQueue().enqueue({second});
    // While the other queue holds the model server, the status shows the waiting message instead
    // of an item name.
    QTRY_COMPARE(status->text(), u"等待另一个窗口的队列…"_s);

    other.analysisQueue().cancel();
    // Cancelling the other queue gives up its turn, and this queue's item then starts.
    QTRY_COMPARE(status->text(), u"正在分析 %1"_s.arg(second.name));
    // Ends this queue's running item before the test returns.
    core.viewModel.analysisQueue().cancel();
}

QUARNEL_UI_TEST_MAIN(TestAnalysisQueuePanel)
#include "tst_analysisqueuepanel.moc"
