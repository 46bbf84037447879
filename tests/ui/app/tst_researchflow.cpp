/*
 * UI tests that drive the real application windows against the fake HTTP servers of AppHarness.
 * The first test generates with Ctrl+Return and copies the report from the Edit menu, including
 * while the queue holds another analysis open. The second fills the analysis queue from the
 * sidebar and checks that a desktop notice is sent only when the window is in the background. The
 * third saves screenshots of a queue with a failed item, in light and dark appearance, and runs
 * only when QUARNEL_SCREENSHOTS is set. The helpers open a window, reach its list and count
 * generate requests, and the tests share them.
 */
#include "AppHarness.h"
#include "FakeNotificationService.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/queue/AnalysisQueuePanel.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

// qobject_cast gives null if the sidebar widget is not a SidebarPanel, and callers dereference the
// result at once.
SidebarPanel* sidebarOf(MainWindow& window)
{
    return qobject_cast<SidebarPanel*>(window.mainView().sidebarWidget());
}

// Gives null when the window is not exposed or its sidebar does not reach StartupList within 10000
// ms, and each test QVERIFYs the result before using it.
MainWindow* openWindow(QuarnelApp& app)
{
    MainWindow* window = app.openMainWindow();
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor(
            [&] { return window->mainView().sidebar() == MainView::Sidebar::StartupList; }, 10000)) {
        return nullptr;
    }
    return window;
}

QListView* rowsOf(MainWindow& window)
{
    // The list view is looked up by its object name, so renaming it in the sidebar breaks every
    // test here.
    return sidebarOf(window)->startupList()->findChild<QListView*>(u"startupList"_s);
}

// Three startups on one page, so the queue has little to do.
void listThree(AppHarness& harness)
{
    // The handler ignores the request, so every call to the trust server gets the same body, and
    // the logo host is captured by value so the logo URLs point at the harness's logo server.
    harness.trustServer.setHandler([logoHost = harness.logoServer.url()](const RecordedRequest&) {
        return FakeHttpScript::json(
            200, SampleStartups::withLogoHost(SampleStartups::listBody(3, 0, 3, 1, false), logoHost));
    });
}

// Counts only requests to /api/generate, so requests to other paths never change the totals the
// tests compare.
int generateRequests(const FakeHttpServer& server)
{
    int count = 0;
    for (const RecordedRequest& request : server.requests()) {
        count += request.path() == "/api/generate" ? 1 : 0;
    }
    return count;
}

} // namespace

// The research workflow through the whole application: the keyboard's generate and the Edit
// menu's copy of the report; the analysis queue from the sidebar with its strip, and the desktop
// notice when a round ends behind another window.
class TestResearchFlow final : public QObject
{
    Q_OBJECT

private slots:
    void ctrlReturnGeneratesAndCopyReportTakesTheAnswer();
    void queueFromTheSidebarTellsTheDesktopWhenInTheBackground();
    void screens();
};

void TestResearchFlow::ctrlReturnGeneratesAndCopyReportTakesTheAnswer()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_research"_s);
    listThree(harness);
    const QString answer = SampleAnswer::markdown();
    // The second analysis asked for keeps writing until it is stopped.
    int generated = 0;
    // Because of the &&, only generate requests move the counter, and only the second gets a
    // chunked stream that sends one line and then holds, which keeps that analysis running; the
    // first and third get a reasoning line followed by the answer in 20 pieces.
    harness.modelServer.setHandler([&answer, &generated](const RecordedRequest& request) {
        if (request.path() == "/api/generate" && ++generated == 2) {
            return FakeHttpScript::head(
                200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                .chunk(ModelStream::generateLine(u"写到一半"_s))
                .hold();
        }
        return ModelStream::thinkingStreamScript(
            {u"先看收入和增长。"_s}, SampleAnswer::pieces(answer, 20), 10);
    });
    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    QAction* generate = window->generateAction();
    QVERIFY2(!generate->isEnabled(), "nothing selected yet");

    // Row 1 is clicked below so that row 0 stays free to be queued later as a different startup.
    sidebarOf(*window)->startupList()->applyFilters();
    QListView* rows = rowsOf(*window);
    QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() == 3);
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    AppViewModel& state = window->mainView().viewModel();
    QTRY_VERIFY(state.selectedStartup().has_value());
    const QString slug = state.selectedStartup()->slug;
    QVERIFY(generate->isEnabled());
    QCOMPARE(generate->text(), u"生成分析(&G)"_s);

    // The action is checked right after the key press with no wait, so the analysis must be marked
    // running as the shortcut fires.
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(state.isAnalysisRunning(slug));
    QVERIFY2(!generate->isEnabled(), "not while its analysis runs");
    // The first generate request gets the full stream, and once loading ends the action's text
    // changes to the regenerate label.
    QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
    QCOMPARE(generate->text(), u"重新生成分析(&G)"_s);

    // Edit → 复制报告: the answer's Markdown, never the reasoning.
    QTRY_VERIFY(window->copyReportAction()->isEnabled());
    // Clearing first means the comparison proves that the trigger itself wrote the clipboard.
    QGuiApplication::clipboard()->clear();
    window->copyReportAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), answer);
    QVERIFY(!QGuiApplication::clipboard()->text().contains(u"先看收入和增长"_s));

    // Also while the queue analyses another startup.
    AnalysisQueue& queue = state.analysisQueue();
    // This is the second generate request, which holds, so the other startup's insight stays
    // partial and loading stays true; copy must still give the selected startup's finished answer.
    const Startup other = *qobject_cast<StartupProxyModel*>(rows->model())->startupAt(0);
    queue.enqueue({other});
    QTRY_COMPARE(state.aiInsight(other.slug), std::optional<QString>(u"写到一半"_s));
    QVERIFY(state.isAILoading());
    QVERIFY(window->copyReportAction()->isEnabled());
    QGuiApplication::clipboard()->clear();
    window->copyReportAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), answer);
    // Cancelling ends the held stream before the next generate.
    queue.cancel();

    // Ctrl+Return again analyses it again: a second version.
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
    QCOMPARE(generateRequests(harness.modelServer), 3);
    QCOMPARE(app.library().versions(slug).value().size(), 2);
}

void TestResearchFlow::queueFromTheSidebarTellsTheDesktopWhenInTheBackground()
{
    // Desktop notices are counted on this fake service later in the test, and it is checked as
    // registered before the app starts.
    FakeNotificationService desktop;
    QVERIFY(desktop.isRegistered());
    AppHarness harness;
    harness.storeKey(u"tmrr_research"_s);
    listThree(harness);
    // Every model request gets the same short two-piece answer, so each analysis finishes quickly.
    harness.modelServer.setHandler([](const RecordedRequest&) {
        return ModelStream::generateStreamScript({u"## 结论\n\n"_s, u"值得一看。"_s}, 5);
    });
    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    AnalysisQueue& queue = window->mainView().viewModel().analysisQueue();
    AnalysisQueuePanel* panel = sidebarOf(*window)->queuePanel();
    // The queue strip stays hidden and queue-all stays disabled until rows are loaded and
    // something is queued.
    QVERIFY(!panel->isVisible());
    StartupListView* list = sidebarOf(*window)->startupList();
    QVERIFY(!list->queueAllAction()->isEnabled());
    list->applyFilters();
    QListView* rows = rowsOf(*window);
    QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() == 3);
    QVERIFY(list->queueAllAction()->isEnabled());

    // One row through its menu, from the keyboard, into a queue held for now.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Pausing before the enqueue keeps the item waiting, so the strip shows its paused status and
    // the pause button offers to resume.
    queue.pause();
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    const QString picked = window->mainView().viewModel().selectedStartup()->slug;
    // The menu key arrives as a menu request; Shift+F10 as a key.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), rows->mapToGlobal(QPoint()));
    QApplication::sendEvent(rows, &menuKey);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    QApplication::activePopupWidget()->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QTest::keyClick(rows, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = nullptr;
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    auto* enqueue = menu->findChild<QAction*>(u"enqueueStartupAction"_s);
    QVERIFY(enqueue && enqueue->isEnabled());
    QCOMPARE(enqueue->text(), u"加入分析队列"_s);
    enqueue->trigger();
    menu->close();
    QTRY_VERIFY(panel->isVisible());
    QCOMPARE(panel->statusText(), u"分析队列已暂停"_s);
    auto* pauseButton = panel->findChild<QAbstractButton*>(u"queuePauseButton"_s);
    QCOMPARE(pauseButton->accessibleName(), u"继续分析队列"_s);

    // The user reads elsewhere: another window has the focus when the queue goes on and ends.
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QVERIFY(!window->isActiveWindow());
    QTest::mouseClick(pauseButton, Qt::LeftButton);
    QVERIFY(!queue.isPaused());
    QTRY_VERIFY(panel->isVisible());
    QTRY_COMPARE(desktop.calls().size(), 1);
    QCOMPARE(desktop.calls().first().summary, u"分析队列已完成"_s);
    QCOMPARE(desktop.calls().first().body, u"完成 1 个"_s);
    QCOMPARE(queue.items().first().startup.slug, picked);

    // All that is loaded: the one just analysed is left out.
    auto* queueAll = list->findChild<QAbstractButton*>(u"queueAllButton"_s);
    QCOMPARE(queueAll->accessibleName(), u"分析全部已加载项目"_s);
    QTest::mouseClick(queueAll, Qt::LeftButton);
    QCOMPARE(queue.items().size(), 3);
    QTRY_COMPARE(desktop.calls().size(), 2);
    QCOMPARE(desktop.calls().last().body, u"完成 2 个，1 个已有分析而跳过"_s);
    QCOMPARE(generateRequests(harness.modelServer), 3);
    QCOMPARE(panel->statusText(), u"分析队列已完成"_s);

    // With the window in front, the user sees it end: no notice.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QSignalSpy finished(&queue, &AnalysisQueue::finished);
    list->requeueAllAction()->trigger();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(generateRequests(harness.modelServer), 6);
    QCOMPARE(desktop.calls().size(), 2);

    // Close takes the strip away once the round is over.
    auto* close = panel->findChild<QAbstractButton*>(u"queueCancelButton"_s);
    QCOMPARE(close->accessibleName(), u"关闭分析队列"_s);
    // Once the round is over, the cancel button clears the items and hides the strip.
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!panel->isVisible());
    QVERIFY(queue.items().isEmpty());
}

void TestResearchFlow::screens()
{
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("QUARNEL_SCREENSHOTS names no folder");
    }
    // A new harness is built in each pass, so the dark pass starts again from a fresh app.
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        AppHarness harness;
        harness.storeKey(u"tmrr_research"_s);
        // The first one fails, the others write slowly.
        int generated = 0;
        harness.modelServer.setHandler([&generated](const RecordedRequest& request) {
            // Post-increment means only the first generate request gets the 500 error, and every
            // later request streams the answer in 40 pieces.
            if (request.path() == "/api/generate" && generated++ == 0) {
                return FakeHttpScript::response(500, "{\"error\":\"model crashed\"}");
            }
            return ModelStream::generateStreamScript(SampleAnswer::pieces(SampleAnswer::markdown(), 40), 200);
        });
        MainWindow* window = openWindow(harness.start());
        QVERIFY(window);
        window->resize(900, 600);
        StartupListView* list = sidebarOf(*window)->startupList();
        list->applyFilters();
        QTRY_VERIFY(rowsOf(*window)->model()->rowCount() > 0);
        list->queueAllAction()->trigger();
        // Fifty rows: the window asks first.
        QPushButton* confirm = nullptr;
        QTRY_VERIFY((confirm = window->findChild<QPushButton*>(u"queueAllConfirmButton"_s)));
        confirm->click();
        AnalysisQueue& queue = window->mainView().viewModel().analysisQueue();
        // Waits until one item has failed and another is being analysed, then pauses and waits 500
        // ms so the window settles before it is captured.
        QTRY_VERIFY(queue.count(AnalysisQueue::State::Failed) == 1 && queue.current());
        queue.pause();
        QTest::qWait(500);
        ScreenGrab::save(*window, dark ? u"window-queue-dark"_s : u"window-queue-light"_s);
        ScreenGrab::save(
            *sidebarOf(*window)->queuePanel(), dark ? u"queue-panel-dark"_s : u"queue-panel-light"_s);
        // Cancelling and quitting before the next pass leaves no stream or app running into the
        // dark pass.
        queue.cancel();
        harness.quit();
    }
    // Light appearance is restored so that later tests do not run in dark mode.
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestResearchFlow)
#include "tst_researchflow.moc"
