#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "analysis/ModelServerTurns.h"
#include "sidebar/queue/AnalysisQueuePanel.h"
#include "state/AnalysisQueue.h"

#include <QLabel>

using namespace Qt::StringLiterals;

// The strip of a window whose queue shares the model server with another window's queue.
class TestAnalysisQueuePanel final : public QObject
{
    Q_OBJECT

private slots:
    void waitingForAnotherWindowsQueueIsShown();
};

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
    QTRY_VERIFY(other.analysisQueue().current());
    const Startup second = SampleStartups::listStartup(2);
    core.viewModel.analysisQueue().enqueue({second});
    QTRY_COMPARE(status->text(), u"等待另一个窗口的队列…"_s);

    other.analysisQueue().cancel();
    QTRY_COMPARE(status->text(), u"正在分析 %1"_s.arg(second.name));
    core.viewModel.analysisQueue().cancel();
}

QUARNEL_UI_TEST_MAIN(TestAnalysisQueuePanel)
#include "tst_analysisqueuepanel.moc"
