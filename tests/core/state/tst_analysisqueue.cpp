#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "QueuedStartups.h"
#include "SampleStartups.h"
#include "analysis/OllamaManager.h"
#include "library/AnalysisLibrary.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using State = AnalysisQueue::State;

using QueuedStartups::queued;
using QueuedStartups::startupOf;

FakeHttpScript answer(int delayMs = 5)
{
    return ModelStream::generateStreamScript({u"## 结论\n\n"_s, u"值得一看。"_s}, delayMs);
}

// Some text, then the model keeps working until the connection goes.
FakeHttpScript endless()
{
    return FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
        .chunk(ModelStream::generateLine(u"写到一半"_s))
        .hold();
}

} // namespace

// The queue against the real clients, a fake model server and a real library file: one analysis
// at a time, in order, each saved like any run.
class TestAnalysisQueue final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsInOrderOneAtATime();
    void queuedWhileWaitingOrRunning();
    void finishedAnalysesAreSkippedUnlessAsked_data();
    void finishedAnalysesAreSkippedUnlessAsked();
    void pauseFinishesTheCurrentAndStartsNoNext();
    void cancelStopsTheRunAndDropsTheWaiting();
    void cancelCountsWhatItDroppedUntilTheNextRound();
    void failingModelInTheMiddleIsMarkedAndTheQueueGoesOn();
    void usersOwnAnalysisGoesFirst();
    void stoppedByTheUserTheQueueGoesOn();
    void withoutSettingsNothingStartsAndTheRoundEnds();
    void windowClosedMidQueue();

private:
    AnalysisQueue& queue() { return m_model->analysisQueue(); }
    QList<State> states()
    {
        QList<State> result;
        for (const AnalysisQueue::Item& item : queue().items()) {
            result.append(item.state);
        }
        return result;
    }
    QList<int> generated() const
    {
        QList<int> result;
        for (const RecordedRequest& request : m_ollama->requests()) {
            if (const int i = startupOf(request); i >= 0) {
                result.append(i);
            }
        }
        return result;
    }
    void makeModel()
    {
        m_model = std::make_unique<AppViewModel>(*m_trustClient, *m_ollamaClient, *m_library);
        m_model->setSettings(m_settings.get());
        // How many of the window's analyses run at once, at most.
        m_running = 0;
        m_mostRunning = 0;
        connect(
            m_model.get(), &AppViewModel::analysisRunningChanged, this, [this](const QString&, bool running) {
                m_running += running ? 1 : -1;
                m_mostRunning = std::max(m_mostRunning, m_running);
            });
    }
    // The queue's next step is taken on a later turn of the event loop.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
        }
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_ollama;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<TrustMRRService> m_trustClient;
    std::unique_ptr<OllamaManager> m_ollamaClient;
    std::unique_ptr<AnalysisLibrary> m_library;
    std::unique_ptr<AppViewModel> m_model;
    QHash<int, FakeHttpScript> m_scripts; // by startup; a plain answer otherwise
    int m_running = 0;
    int m_mostRunning = 0;
};

void TestAnalysisQueue::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestAnalysisQueue::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_scripts.clear();
    m_ollama = std::make_unique<FakeHttpServer>();
    m_ollama->setHandler(
        [this](const RecordedRequest& request) { return m_scripts.value(startupOf(request), answer()); });
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<AppSettings>(
        AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-analysisqueue"_s});
    m_settings->setOllamaBaseURL(m_ollama->url().toString());
    m_settings->setOllamaModelName(u"gemma3:4b"_s);
    m_trustClient = std::make_unique<TrustMRRService>(*m_network);
    m_ollamaClient = std::make_unique<OllamaManager>(*m_network);
    m_library = std::make_unique<AnalysisLibrary>(m_dir->filePath(u"library"_s));
    makeModel();
}

void TestAnalysisQueue::cleanup()
{
    m_model.reset();
    m_library.reset();
    m_ollamaClient.reset();
    m_trustClient.reset();
    m_settings.reset();
    m_network.reset();
    m_ollama.reset();
    m_dir.reset();
}

void TestAnalysisQueue::runsInOrderOneAtATime()
{
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    QCOMPARE(queue().enqueue(queued({3, 1, 2})), 3);
    // A startup already waiting is not queued twice.
    QCOMPARE(queue().enqueue(queued({1})), 0);
    QCOMPARE(states(), QList<State>({State::Waiting, State::Waiting, State::Waiting}));

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(states(), QList<State>({State::Done, State::Done, State::Done}));
    QCOMPARE(generated(), QList<int>({3, 1, 2}));
    QCOMPARE(m_mostRunning, 1);
    QVERIFY(!queue().isActive());
    // Saved like any analysis.
    for (const Startup& startup : queued({3, 1, 2})) {
        const QList<AnalysisVersion> versions = m_library->versions(startup.slug).value();
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions.first().outcome, RunOutcome::Finished);
        QCOMPARE(m_model->aiInsight(startup.slug), std::optional<QString>(u"## 结论\n\n值得一看。"_s));
    }
}

void TestAnalysisQueue::queuedWhileWaitingOrRunning()
{
    m_scripts.insert(1, endless());
    queue().enqueue(queued({1, 2}));
    QTRY_VERIFY(queue().current() && queue().current()->startup.slug == queued(1).slug);
    QVERIFY(queue().isQueued(queued(1).slug));
    QVERIFY(queue().isQueued(queued(2).slug));
    QVERIFY(!queue().isQueued(queued(3).slug));

    // The stopped one stays on the list, ended; the waiting one is gone.
    queue().cancel();
    QCOMPARE(states(), QList<State>({State::Stopped}));
    QVERIFY(!queue().isQueued(queued(1).slug));
    QVERIFY(!queue().isQueued(queued(2).slug));
}

void TestAnalysisQueue::finishedAnalysesAreSkippedUnlessAsked_data()
{
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<bool>("includeFinished");
    QTest::addColumn<QList<int>>("generatedByQueue");

    QTest::newRow("finished in this window") << false << false << QList<int> {2};
    QTest::newRow("finished in the library, another window") << true << false << QList<int> {2};
    QTest::newRow("asked to include the finished") << false << true << QList<int> {1, 2};
}

void TestAnalysisQueue::finishedAnalysesAreSkippedUnlessAsked()
{
    QFETCH(bool, newWindow);
    QFETCH(bool, includeFinished);
    QFETCH(QList<int>, generatedByQueue);

    // Startup 1 has a finished analysis; startup 3's run failed, which does not count.
    m_scripts.insert(3, FakeHttpScript::response(500, "{\"error\":\"model crashed\"}"));
    for (int i : {1, 3}) {
        m_model->generateAnalysisFor(queued(i));
        QTRY_VERIFY(!m_model->isAILoading());
    }
    m_scripts.clear();
    if (newWindow) {
        makeModel();
    }
    const qsizetype before = generated().size();

    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2}), includeFinished);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(generated().mid(before), generatedByQueue);
    QCOMPARE(states(), QList<State>({includeFinished ? State::Done : State::Skipped, State::Done}));
    QCOMPARE(m_library->versions(queued(1).slug).value().size(), includeFinished ? 2 : 1);
    QVERIFY(!queue().hasFinishedAnalysis(queued(3).slug));
}

void TestAnalysisQueue::pauseFinishesTheCurrentAndStartsNoNext()
{
    m_scripts.insert(1, answer(40));
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2, 3}));
    QTRY_COMPARE(generated(), QList<int>({1}));
    queue().pause();
    QVERIFY(queue().isPaused());

    QTRY_COMPARE(states(), QList<State>({State::Done, State::Waiting, State::Waiting}));
    settle();
    QCOMPARE(generated(), QList<int>({1}));
    QVERIFY(!queue().current());
    QVERIFY(!m_model->isAILoading());
    QCOMPARE(finished.size(), 0);

    queue().resume();
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(generated(), QList<int>({1, 2, 3}));
    QCOMPARE(m_mostRunning, 1);
}

void TestAnalysisQueue::cancelStopsTheRunAndDropsTheWaiting()
{
    m_scripts.insert(1, endless());
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2, 3}));
    QTRY_COMPARE(m_model->aiInsight(queued(1).slug), std::optional<QString>(u"写到一半"_s));
    QCOMPARE(queue().current()->startup.slug, queued(1).slug);

    queue().cancel();
    QCOMPARE(states(), QList<State>({State::Stopped}));
    QVERIFY(!queue().isActive());
    QVERIFY(!m_model->isAILoading());
    settle();
    QCOMPARE(generated(), QList<int>({1}));
    QCOMPARE(finished.size(), 0);
    // What it wrote is kept as a stopped run.
    const QList<AnalysisVersion> versions = m_library->versions(queued(1).slug).value();
    QCOMPARE(versions.size(), 1);
    QCOMPARE(versions.first().outcome, RunOutcome::Stopped);

    // The ended items go when the next round starts.
    queue().enqueue(queued({2}));
    QCOMPARE(states(), QList<State>({State::Waiting}));
    QTRY_COMPARE(finished.size(), 1);
}

void TestAnalysisQueue::cancelCountsWhatItDroppedUntilTheNextRound()
{
    m_scripts.insert(1, endless());
    queue().enqueue(queued({1, 2, 3}));
    QTRY_VERIFY(queue().current());
    QCOMPARE(queue().stateOf(queued(1).slug), std::optional(State::Running));
    QCOMPARE(queue().stateOf(queued(3).slug), std::optional(State::Waiting));
    QCOMPARE(queue().stateOf(queued(4).slug), std::nullopt);
    QCOMPARE(queue().cancelledCount(), 0);

    queue().cancel();
    QCOMPARE(queue().cancelledCount(), 2);
    QCOMPARE(queue().stateOf(queued(1).slug), std::optional(State::Stopped));
    QCOMPARE(queue().stateOf(queued(3).slug), std::nullopt);
    // A second cancel has nothing to drop and keeps the count.
    queue().cancel();
    QCOMPARE(queue().cancelledCount(), 2);

    queue().enqueue(queued({2}));
    QCOMPARE(queue().cancelledCount(), 0);
    QTRY_VERIFY(!queue().isActive());
    queue().clear();
    QCOMPARE(queue().cancelledCount(), 0);
}

void TestAnalysisQueue::failingModelInTheMiddleIsMarkedAndTheQueueGoesOn()
{
    m_scripts.insert(2,
        FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"开头"_s))
            .abort());
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2, 3}));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(states(), QList<State>({State::Done, State::Failed, State::Done}));
    QVERIFY(!queue().items().at(1).failure.isEmpty());
    QCOMPARE(queue().count(State::Failed), 1);
    QCOMPARE(generated(), QList<int>({1, 2, 3}));
    QCOMPARE(m_library->versions(queued(2).slug).value().first().outcome, RunOutcome::Failed);
}

void TestAnalysisQueue::usersOwnAnalysisGoesFirst()
{
    m_scripts.insert(1, endless());
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2}));
    QTRY_COMPARE(m_model->aiInsight(queued(1).slug), std::optional<QString>(u"写到一半"_s));

    // The user analyses another startup: the queue's item stops and waits again, first in line.
    m_scripts.clear();
    m_model->setSelectedStartup(queued(5));
    m_model->generateAnalysis();
    QVERIFY(m_model->isAnalysisRunning(queued(5).slug));
    QVERIFY(!m_model->isAnalysisRunning(queued(1).slug));
    QCOMPARE(states(), QList<State>({State::Waiting, State::Waiting}));
    QCOMPARE(queue().items().first().startup.slug, queued(1).slug);

    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(generated(), QList<int>({1, 5, 1, 2}));
    QCOMPARE(states(), QList<State>({State::Done, State::Done}));
    QCOMPARE(m_mostRunning, 1);
    // The user's run was not the queue's.
    const AnalysisRun own = *m_model->analysisRun(queued(5).slug);
    QVERIFY(!queue().startedRun(own.record.slug, own.startedAt));
}

void TestAnalysisQueue::stoppedByTheUserTheQueueGoesOn()
{
    m_scripts.insert(1, endless());
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2}));
    QTRY_COMPARE(m_model->aiInsight(queued(1).slug), std::optional<QString>(u"写到一半"_s));
    // Esc on its card.
    m_model->stopAnalysis(queued(1).slug);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(states(), QList<State>({State::Stopped, State::Done}));
    QCOMPARE(generated(), QList<int>({1, 2}));
}

void TestAnalysisQueue::withoutSettingsNothingStartsAndTheRoundEnds()
{
    m_model->setSettings(nullptr);
    QSignalSpy finished(&queue(), &AnalysisQueue::finished);
    queue().enqueue(queued({1, 2}));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(states(), QList<State>({State::Failed, State::Failed}));
    QVERIFY(!queue().items().first().failure.isEmpty());
    QVERIFY(generated().isEmpty());
}

void TestAnalysisQueue::windowClosedMidQueue()
{
    m_scripts.insert(1, endless());
    queue().enqueue(queued({1, 2}));
    QTRY_COMPARE(m_model->aiInsight(queued(1).slug), std::optional<QString>(u"写到一半"_s));
    m_model.reset();
    settle();
    QCOMPARE(generated(), QList<int>({1}));
    QCOMPARE(m_library->versions(queued(1).slug).value().first().outcome, RunOutcome::Stopped);
}

QTEST_GUILESS_MAIN(TestAnalysisQueue)
#include "tst_analysisqueue.moc"
