#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "QueuedStartups.h"
#include "SampleStartups.h"
#include "analysis/ModelServerTurns.h"
#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using QueuedStartups::queued;
using QueuedStartups::startupOf;

// Some text, then the model keeps working until the connection goes.
FakeHttpScript endless()
{
    return FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
        .chunk(ModelStream::generateLine(u"写到一半"_s))
        .hold();
}

const QString localServer = u"http://127.0.0.1:11434"_s;

} // namespace

// Turns on model servers by themselves, then shared by the queues of several windows (state
// objects) against one or two fake model servers.
class TestModelServerTurns final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void serverOfNamesEachServerOneWay_data();
    void serverOfNamesEachServerOneWay();
    void turnsAreGrantedFirstComeFirstServed();
    void aServerMayHaveMoreTurns();
    void aTurnGoneBeforeItHearsOfTheGrantIsNotCalled();

    void queuesOfTwoWindowsTakeTurnsOnOneServer();
    void queuesOnTwoServersRunAtOnce();
    void aWaitingQueueFollowsItsServerAddress();
    void endingWhileHoldingOrWaitingLetsTheNextGo_data();
    void endingWhileHoldingOrWaitingLetsTheNextGo();
    void aRunStartedByHandTakesNoTurn();

private:
    // A window's state object on the server `settings` name, sharing the turns.
    AppViewModel& openWindow(AppSettings& settings)
    {
        auto model = std::make_unique<AppViewModel>(*m_trustClient, *m_ollamaClient);
        model->setSettings(&settings);
        model->setModelServerTurns(*m_turns);
        m_windows.push_back(std::move(model));
        return *m_windows.back();
    }
    // Every generate request the server has had, by startup, in order.
    static QList<int> generated(const FakeHttpServer& server)
    {
        QList<int> result;
        for (const RecordedRequest& request : server.requests()) {
            if (const int i = startupOf(request); i >= 0) {
                result.append(i);
            }
        }
        return result;
    }
    // As each generate request comes in: how many windows on that server analyse now, itself
    // included.
    void countAtOnce(FakeHttpServer& server, const AppSettings& settings)
    {
        connect(&server, &FakeHttpServer::requestReceived, this, [this, &server, &settings] {
            int running = 0;
            for (const std::unique_ptr<AppViewModel>& window : m_windows) {
                if (window && window->settings() == &settings && window->isAILoading()) {
                    ++running;
                }
            }
            int& most = m_mostAtOnce[&server];
            most = std::max(most, running);
        });
    }
    static bool runs(const AppViewModel& window, int startup)
    {
        const std::optional<AnalysisQueue::Item> current = window.analysisQueue().current();
        return current && current->startup.slug == queued(startup).slug
            && window.isAnalysisRunning(queued(startup).slug);
    }

    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<FakeHttpServer> m_otherServer;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<AppSettings> m_otherSettings; // on the other server
    std::unique_ptr<TrustMRRService> m_trustClient;
    std::unique_ptr<OllamaManager> m_ollamaClient;
    std::unique_ptr<ModelServerTurns> m_turns;
    std::vector<std::unique_ptr<AppViewModel>> m_windows;
    QHash<int, FakeHttpScript> m_scripts; // by startup; a short answer otherwise
    QHash<const FakeHttpServer*, int> m_mostAtOnce;
};

void TestModelServerTurns::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestModelServerTurns::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s).clear();
    m_scripts.clear();
    m_mostAtOnce.clear();
    const FakeHttpServer::Handler handler = [this](const RecordedRequest& request) {
        return m_scripts.value(
            startupOf(request), ModelStream::generateStreamScript({u"## 结论\n\n"_s, u"值得一看。"_s}, 20));
    };
    m_server = std::make_unique<FakeHttpServer>();
    m_server->setHandler(handler);
    m_otherServer = std::make_unique<FakeHttpServer>();
    m_otherServer->setHandler(handler);
    m_network = std::make_unique<QNetworkAccessManager>();
    const AppSettings::Environment environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-modelserverturns"_s};
    m_settings = std::make_unique<AppSettings>(environment);
    m_settings->setOllamaBaseURL(m_server->url().toString());
    m_settings->setOllamaModelName(u"gemma3:4b"_s);
    m_otherSettings = std::make_unique<AppSettings>(environment);
    // The same server written another way.
    m_otherSettings->setOllamaBaseURL(m_otherServer->url().toString() + u'/');
    m_otherSettings->setOllamaModelName(u"gemma3:4b"_s);
    m_trustClient = std::make_unique<TrustMRRService>(*m_network);
    m_ollamaClient = std::make_unique<OllamaManager>(*m_network);
    m_turns = std::make_unique<ModelServerTurns>();
    countAtOnce(*m_server, *m_settings);
    countAtOnce(*m_otherServer, *m_otherSettings);
}

void TestModelServerTurns::cleanup()
{
    m_windows.clear();
    m_turns.reset();
    m_ollamaClient.reset();
    m_trustClient.reset();
    m_otherSettings.reset();
    m_settings.reset();
    m_network.reset();
    m_otherServer.reset();
    m_server.reset();
}

void TestModelServerTurns::serverOfNamesEachServerOneWay_data()
{
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");

    QTest::newRow("trailing slash") << localServer << localServer + u'/' << true;
    QTest::newRow("trailing slashes") << localServer + u"//"_s << localServer << true;
    QTest::newRow("blanks around") << u" http://127.0.0.1:11434/ "_s << localServer << true;
    QTest::newRow("case of scheme and host")
        << u"HTTP://LocalHost:11434"_s << u"http://localhost:11434"_s << true;
    QTest::newRow("the scheme's own port")
        << u"https://models.example.com:443/"_s << u"https://models.example.com"_s << true;
    QTest::newRow("a path behind a proxy")
        << u"https://example.com/ollama/"_s << u"https://example.com/ollama"_s << true;
    QTest::newRow("another port") << localServer << u"http://127.0.0.1:11435"_s << false;
    QTest::newRow("another host") << localServer << u"http://192.168.1.20:11434"_s << false;
    QTest::newRow("another path") << u"https://example.com/a"_s << u"https://example.com/b"_s << false;
}

void TestModelServerTurns::serverOfNamesEachServerOneWay()
{
    QFETCH(QString, one);
    QFETCH(QString, other);
    QFETCH(bool, same);

    QCOMPARE(ModelServerTurns::serverOf(one) == ModelServerTurns::serverOf(other), same);
    QCOMPARE(ModelServerTurns::serverOf(ModelServerTurns::serverOf(one)), ModelServerTurns::serverOf(one));
}

void TestModelServerTurns::turnsAreGrantedFirstComeFirstServed()
{
    ModelServerTurns turns;
    QList<int> heard;
    std::unique_ptr<ModelServerTurns::Turn> first = turns.ask(localServer, [&heard] { heard.append(1); });
    std::unique_ptr<ModelServerTurns::Turn> second
        = turns.ask(localServer + u'/', [&heard] { heard.append(2); });
    std::unique_ptr<ModelServerTurns::Turn> third = turns.ask(localServer, [&heard] { heard.append(3); });
    std::unique_ptr<ModelServerTurns::Turn> fourth = turns.ask(localServer, [&heard] { heard.append(4); });
    QVERIFY(first->isGranted());
    QVERIFY(!second->isGranted());
    QCOMPARE(turns.waitingCount(localServer), 3);
    // Another server is not held up.
    std::unique_ptr<ModelServerTurns::Turn> elsewhere
        = turns.ask(u"http://127.0.0.1:11435"_s, [&heard] { heard.append(5); });
    QVERIFY(elsewhere->isGranted());

    // Leaving the line gives up the place; a turn given back goes to the next in line.
    second.reset();
    first.reset();
    QVERIFY(third->isGranted());
    QVERIFY(!fourth->isGranted());
    QTRY_COMPARE(heard, QList<int>({3}));
    third.reset();
    QVERIFY(fourth->isGranted());
    QTRY_COMPARE(heard, QList<int>({3, 4}));
    fourth.reset();
    QCOMPARE(turns.heldCount(localServer), 0);
    QCOMPARE(turns.waitingCount(localServer), 0);
}

void TestModelServerTurns::aServerMayHaveMoreTurns()
{
    ModelServerTurns turns;
    QCOMPARE(turns.turnsPerServer(localServer), 1);
    turns.setTurnsPerServer(localServer + u'/', 2);
    QCOMPARE(turns.turnsPerServer(localServer), 2);
    std::vector<std::unique_ptr<ModelServerTurns::Turn>> asked;
    asked.reserve(3);
    int heard = 0;
    for (int i = 0; i < 3; ++i) {
        asked.push_back(turns.ask(localServer, [&heard] { ++heard; }));
    }
    QVERIFY(asked.at(0)->isGranted());
    QVERIFY(asked.at(1)->isGranted());
    QVERIFY(!asked.at(2)->isGranted());

    turns.setTurnsPerServer(localServer, 3);
    QVERIFY(asked.at(2)->isGranted());
    QTRY_COMPARE(heard, 1);
    // Fewer turns take none back; the next waits until fewer are held.
    turns.setTurnsPerServer(localServer, 1);
    std::unique_ptr<ModelServerTurns::Turn> late = turns.ask(localServer, [&heard] { ++heard; });
    QVERIFY(!late->isGranted());
    asked.erase(asked.begin(), asked.begin() + 2);
    QVERIFY(!late->isGranted());
    asked.clear();
    QVERIFY(late->isGranted());
}

void TestModelServerTurns::aTurnGoneBeforeItHearsOfTheGrantIsNotCalled()
{
    ModelServerTurns turns;
    bool called = false;
    std::unique_ptr<ModelServerTurns::Turn> first = turns.ask(localServer, [] {});
    std::unique_ptr<ModelServerTurns::Turn> second = turns.ask(localServer, [&called] { called = true; });
    first.reset();
    QVERIFY(second->isGranted());
    second.reset();
    // A turn asked for now is granted at once: the one that went has given it back.
    std::unique_ptr<ModelServerTurns::Turn> third = turns.ask(localServer, [&called] { called = true; });
    QVERIFY(third->isGranted());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QVERIFY(!called);
}

void TestModelServerTurns::queuesOfTwoWindowsTakeTurnsOnOneServer()
{
    AppViewModel& one = openWindow(*m_settings);
    AppViewModel& two = openWindow(*m_settings);
    QSignalSpy oneFinished(&one.analysisQueue(), &AnalysisQueue::finished);
    QSignalSpy twoFinished(&two.analysisQueue(), &AnalysisQueue::finished);
    one.analysisQueue().enqueue(queued({1, 2}));
    two.analysisQueue().enqueue(queued({3, 4}));
    QTRY_VERIFY(runs(one, 1));
    QVERIFY(two.analysisQueue().isWaitingForTurn());
    QVERIFY(!one.analysisQueue().isWaitingForTurn());

    QTRY_COMPARE(oneFinished.size(), 1);
    QTRY_COMPARE(twoFinished.size(), 1);
    // Each queue's next item waits behind the other's, which asked first.
    QCOMPARE(generated(*m_server), QList<int>({1, 3, 2, 4}));
    QCOMPARE(m_mostAtOnce.value(m_server.get()), 1);
    for (const AppViewModel* window : {&one, &two}) {
        QCOMPARE(window->analysisQueue().count(AnalysisQueue::State::Done), 2);
    }
    QCOMPARE(m_turns->heldCount(m_server->url().toString()), 0);
}

void TestModelServerTurns::queuesOnTwoServersRunAtOnce()
{
    m_scripts.insert(1, endless());
    m_scripts.insert(2, endless());
    AppViewModel& one = openWindow(*m_settings);
    AppViewModel& two = openWindow(*m_otherSettings);
    one.analysisQueue().enqueue(queued({1}));
    two.analysisQueue().enqueue(queued({2}));
    QTRY_VERIFY(runs(one, 1) && runs(two, 2));
    QTRY_COMPARE(generated(*m_server), QList<int>({1}));
    QTRY_COMPARE(generated(*m_otherServer), QList<int>({2}));
}

void TestModelServerTurns::aWaitingQueueFollowsItsServerAddress()
{
    m_scripts.insert(1, endless());
    m_scripts.insert(2, endless());
    m_otherSettings->setOllamaBaseURL(m_server->url().toString());
    AppViewModel& one = openWindow(*m_settings);
    AppViewModel& two = openWindow(*m_otherSettings);
    one.analysisQueue().enqueue(queued({1}));
    QTRY_VERIFY(runs(one, 1));
    two.analysisQueue().enqueue(queued({2}));
    QTRY_VERIFY(two.analysisQueue().isWaitingForTurn());

    // The other window's settings move to a server no queue uses.
    m_otherSettings->setOllamaBaseURL(m_otherServer->url().toString());
    QTRY_VERIFY(runs(two, 2));
    QTRY_COMPARE(generated(*m_otherServer), QList<int>({2}));
    QCOMPARE(m_turns->waitingCount(m_server->url().toString()), 0);
}

void TestModelServerTurns::endingWhileHoldingOrWaitingLetsTheNextGo_data()
{
    QTest::addColumn<bool>("holder"); // the window whose queue holds the turn, else the first waiting
    QTest::addColumn<QString>("how");

    QTest::newRow("holder cancelled") << true << u"cancel"_s;
    QTest::newRow("holder's run stopped on its card") << true << u"stop"_s;
    QTest::newRow("holder's window closed") << true << u"close"_s;
    QTest::newRow("waiting queue cancelled") << false << u"cancel"_s;
    QTest::newRow("waiting queue paused") << false << u"pause"_s;
    QTest::newRow("waiting queue's window closed") << false << u"close"_s;
}

void TestModelServerTurns::endingWhileHoldingOrWaitingLetsTheNextGo()
{
    QFETCH(bool, holder);
    QFETCH(QString, how);

    for (int i : {1, 2, 3}) {
        m_scripts.insert(i, endless());
    }
    openWindow(*m_settings).analysisQueue().enqueue(queued({1}));
    QTRY_VERIFY(runs(*m_windows.at(0), 1));
    for (int i : {2, 3}) {
        openWindow(*m_settings).analysisQueue().enqueue(queued({i}));
        QTRY_VERIFY(m_windows.back()->analysisQueue().isWaitingForTurn());
    }

    const std::size_t ending = holder ? 0 : 1;
    AnalysisQueue& queue = m_windows.at(ending)->analysisQueue();
    if (how == u"cancel") {
        queue.cancel();
    } else if (how == u"stop") {
        m_windows.at(ending)->stopAnalysis(queued(1).slug);
    } else if (how == u"pause") {
        queue.pause();
        QVERIFY(!queue.isWaitingForTurn());
    } else {
        m_windows.at(ending).reset();
    }
    if (!holder) {
        // The holder ends later: the one behind the queue that left is next.
        m_windows.at(0)->analysisQueue().cancel();
    }

    const std::size_t next = holder ? 1 : 2;
    QTRY_VERIFY(runs(*m_windows.at(next), static_cast<int>(next) + 1));
    if (holder) {
        QVERIFY(m_windows.at(2)->analysisQueue().isWaitingForTurn());
    }
    QTRY_COMPARE(generated(*m_server), QList<int>({1, static_cast<int>(next) + 1}));
    QCOMPARE(m_mostAtOnce.value(m_server.get()), 1);
}

void TestModelServerTurns::aRunStartedByHandTakesNoTurn()
{
    m_scripts.insert(1, endless());
    m_scripts.insert(2, endless());
    m_scripts.insert(3, endless());
    AppViewModel& holding = openWindow(*m_settings);
    holding.analysisQueue().enqueue(queued({1}));
    QTRY_VERIFY(runs(holding, 1));
    AppViewModel& first = openWindow(*m_settings);
    first.analysisQueue().enqueue(queued({2}));
    AppViewModel& second = openWindow(*m_settings);
    second.analysisQueue().enqueue(queued({3}));
    QTRY_VERIFY(first.analysisQueue().isWaitingForTurn() && second.analysisQueue().isWaitingForTurn());

    // The user analyses a startup in the first waiting window: it runs while another holds the
    // turn, and that window's queue gives up its place for as long.
    first.generateAnalysisFor(queued(5));
    QVERIFY(first.isAnalysisRunning(queued(5).slug));
    QVERIFY(!first.analysisQueue().isWaitingForTurn());
    QTRY_VERIFY(generated(*m_server).contains(5));
    QTRY_VERIFY(!first.isAILoading());
    QTRY_VERIFY(first.analysisQueue().isWaitingForTurn());

    holding.analysisQueue().cancel();
    QTRY_VERIFY(runs(second, 3));
    QVERIFY(first.analysisQueue().isWaitingForTurn());
    QTRY_COMPARE(generated(*m_server), QList<int>({1, 5, 3}));
}

QTEST_GUILESS_MAIN(TestModelServerTurns)
#include "tst_modelserverturns.moc"
