/*
 * Checks the notice built from a cancelled round: four startups are queued, the model server sends
 * one line and holds, so the first stays current, and then the queue is cancelled with none of
 * them done.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "app/RunNotice.h"
#include "state/AnalysisQueue.h"

using namespace Qt::StringLiterals;

// What the desktop is told of a queue's round.
class TestRunNotice final : public QObject
{
    Q_OBJECT

private slots:
    void cancelledRoundSaysHowManyWereNotAnalysed();
};

void TestRunNotice::cancelledRoundSaysHowManyWereNotAnalysed()
{
    CoreFixture core;
    core.modelServer.setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"写到一半"_s))
            .hold();
    });
    AnalysisQueue& queue = core.viewModel.analysisQueue();
    queue.enqueue({SampleStartups::listStartup(1), SampleStartups::listStartup(2),
        SampleStartups::listStartup(3), SampleStartups::listStartup(4)});
    QTRY_VERIFY(queue.current());

    // The notice is read right after cancel: the three waiting items count as not analysed, and
    // the current one is counted in neither figure.
    queue.cancel();
    const RunNotice notice = RunNotice::forQueue(queue);
    QCOMPARE(notice.title, u"已取消，3 项未分析"_s);
    QCOMPARE(notice.body, u"完成 0 个"_s);
}

QUARNEL_UI_TEST_MAIN(TestRunNotice)
#include "tst_runnotice.moc"
