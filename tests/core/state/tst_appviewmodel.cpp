#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "analysis/ChunkStream.h"
#include "analysis/InsightPrompt.h"
#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString noKeyMessage = u"请先在设置中填入 API Key"_s;
const QString loadFailedMessage = u"请求失败，请检查网络或 API Key。"_s;
const QString lookupFailedMessage = u"未找到该项目，请检查 Slug 是否正确（如 brisklet）。"_s;
const QString analysisFailedMessage = u"AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。"_s;
const QString midwayFailedMessage = u"回答在中途中断，以上内容不完整。"_s;

} // namespace

Q_DECLARE_METATYPE(std::optional<FakeHttpScript>)
Q_DECLARE_METATYPE(FakeHttpScript)

// The state object driven with the real clients against fake servers on loopback.
class TestAppViewModel final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusesWithoutSettingsOrKey();
    void blankKeyIsAKey();
    void nextPageRefusedSilentlyWhileLoading();
    void newScanReplacesWhatStillLoads();
    void newerLookupReplacesAnOlderOne();
    void cancelGivesUpTheRunningLoad_data();
    void cancelGivesUpTheRunningLoad();
    void failureMessagesSayTheCause_data();
    void failureMessagesSayTheCause();
    void boundsAsSent_data();
    void boundsAsSent();
    void firstPageResetsBeforeResponse();
    void failedFirstPageKeepsListEmpty();
    void nextPageAppendsAndFailedNextPageStepsBack();
    void pageWithoutMetaLeavesPaging();
    void duplicatesAcrossPagesAreKept();

    void lookupReplacesListAndSelects();
    void failedLookupEmptiesListKeepsSelection();
    void newScanKeepsSelection();
    void lookupDuringListLoadRunsAlongside();

    void analysisStreamsIntoEntry();
    void reasoningModelRunsThroughItsPhases();
    void thinkSentOnlyToAModelThatCanReason_data();
    void thinkSentOnlyToAModelThatCanReason();
    void modelAbilitiesAskedOncePerServerAndModel();
    void answerCutAtTheLengthLimit();
    void failureKeepsTheTextThatCame_data();
    void failureKeepsTheTextThatCame();
    void analysisKeepsItsStartupWhenSelectionChanges();
    void twoAnalysesSideBySide();
    void regeneratingReplacesTheRunningAnalysis_data();
    void regeneratingReplacesTheRunningAnalysis();
    void stoppingKeepsTheTextWithoutFailure_data();
    void stoppingKeepsTheTextWithoutFailure();
    void stoppingOneOfTwoKeepsTheOtherRunning();
    void stoppingWhileReasoningKeepsTheReasoning();
    void analysisWithoutSelectionOrSettingsDoesNothing();

    void destroyedWithWorkInFlight();
    void clientsTornDownBeforeTheWindow();
    void clientsTornDownWhileTheModelIsAskedAbout();

private:
    void startLoad(const QString& min = u"0"_s, const QString& max = u"1000"_s, bool more = false)
    {
        m_model->loadStartups(min, max, more);
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !m_model->isLoading(); }, 10000);
    }
    bool waitAIIdle()
    {
        return QTest::qWaitFor([this] { return !m_model->isAILoading(); }, 10000);
    }

    std::unique_ptr<FakeHttpServer> m_trust;
    std::unique_ptr<FakeHttpServer> m_ollama;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<TrustMRRService> m_trustClient;
    std::unique_ptr<OllamaManager> m_ollamaClient;
    std::unique_ptr<AppViewModel> m_model;
};

void TestAppViewModel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestAppViewModel::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s).clear();
    m_trust = std::make_unique<FakeHttpServer>();
    m_ollama = std::make_unique<FakeHttpServer>();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<AppSettings>(
        AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-state"_s});
    m_settings->setTrustMRRBaseURL(m_trust->url().toString());
    m_settings->setOllamaBaseURL(m_ollama->url().toString());
    m_settings->setApiKey(u"tmrr_test_key"_s);
    m_trustClient = std::make_unique<TrustMRRService>(*m_network);
    m_ollamaClient = std::make_unique<OllamaManager>(*m_network);
    m_model = std::make_unique<AppViewModel>(*m_trustClient, *m_ollamaClient);
    m_model->setSettings(m_settings.get());
}

void TestAppViewModel::cleanup()
{
    m_model.reset();
    m_ollamaClient.reset();
    m_trustClient.reset();
    if (m_settings) {
        QVERIFY(QTest::qWaitFor([this] { return !m_settings->isSavingApiKey(); }, 10000));
    }
    m_settings.reset();
    m_network.reset();
    m_ollama.reset();
    m_trust.reset();
}

void TestAppViewModel::refusesWithoutSettingsOrKey()
{
    AppViewModel detached(*m_trustClient, *m_ollamaClient);
    QSignalSpy loading(&detached, &AppViewModel::isLoadingChanged);
    detached.loadStartups(u"0"_s, u"1000"_s, false);
    QCOMPARE(detached.errorMessage(), noKeyMessage);
    detached.searchStartup(u"brisklet"_s);
    QCOMPARE(detached.errorMessage(), noKeyMessage);
    QCOMPARE(loading.count(), 0);
    QCOMPARE(detached.currentPage(), 1);

    m_settings->setApiKey(QString());
    m_model->loadStartups(u"0"_s, u"1000"_s, true);
    QCOMPARE(m_model->errorMessage(), noKeyMessage);
    QCOMPARE(m_model->currentPage(), 1);
    QVERIFY(!m_model->isLoading());
    m_model->searchStartup(u"brisklet"_s);
    QCOMPARE(m_model->errorMessage(), noKeyMessage);

    // Give any request a chance to reach the server before saying none did.
    m_settings->setApiKey(u"k"_s);
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    startLoad();
    QVERIFY(waitIdle());
    QCOMPARE(m_trust->requests().size(), 1);
}

void TestAppViewModel::blankKeyIsAKey()
{
    m_settings->setApiKey(u"   "_s);
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2)));
    startLoad();
    QVERIFY(m_model->isLoading());
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage(), std::nullopt);
    QCOMPARE(m_model->startups().size(), 2);
    // Sent as stored: "Bearer " and the three blanks.
    QCOMPARE(
        m_trust->requests().value(0).headerLine("Authorization"), QByteArray("Authorization: Bearer    "));
}

void TestAppViewModel::nextPageRefusedSilentlyWhileLoading()
{
    m_trust->setHandler([](const RecordedRequest&) { return FakeHttpScript::headOnly(200); });
    startLoad();
    QVERIFY(m_model->isLoading());
    QSignalSpy anyError(m_model.get(), &AppViewModel::errorMessageChanged);
    QSignalSpy page(m_model.get(), &AppViewModel::currentPageChanged);
    startLoad(u"0"_s, u"1000"_s, true);
    QCOMPARE(anyError.count(), 0);
    QCOMPARE(page.count(), 0);
    QTRY_COMPARE(m_trust->requests().size(), 1);

    // A lookup also counts as loading.
    AppViewModel other(*m_trustClient, *m_ollamaClient);
    other.setSettings(m_settings.get());
    other.searchStartup(u"x"_s);
    QVERIFY(other.isLoading());
    other.loadStartups(u"0"_s, u"1000"_s, true);
    QTRY_COMPARE(m_trust->requests().size(), 2);
    QCOMPARE(m_trust->requests().at(1).path(), QByteArray("/api/v1/startups/x"));
    QCOMPARE(other.currentPage(), 1);
}

void TestAppViewModel::newScanReplacesWhatStillLoads()
{
    // The first scan and the lookup never finish; the second scan is answered.
    m_trust->setHandler([](const RecordedRequest& request) {
        return request.query().contains("maxRevenue=500000")
            ? FakeHttpScript::json(200, SampleStartups::listBody(2, 0, 2, 1, false))
            : FakeHttpScript::head(200, {{"Content-Length", "100000"}}).write("{\"data\":[").hold();
    });
    startLoad();
    m_model->searchStartup(u"brisklet"_s);
    QTRY_COMPARE(m_trust->openConnectionCount(), 2);
    QSignalSpy loading(m_model.get(), &AppViewModel::isLoadingChanged);

    startLoad(u"0"_s, u"5000"_s);
    QVERIFY(waitIdle());
    // Busy throughout: one fall, at the end of the new scan.
    QCOMPARE(loading.count(), 1);
    QCOMPARE(m_model->startups().size(), 2);
    QCOMPARE(m_model->errorMessage(), std::nullopt);
    // The two given up are closed; the answered one stays open for the next request.
    QTRY_COMPARE(m_trust->openConnectionCount(), 1);
    QCOMPARE(m_trust->requests().size(), 3);
}

void TestAppViewModel::newerLookupReplacesAnOlderOne()
{
    // The older lookup would answer last, with another startup, and win.
    m_trust->setHandler([](const RecordedRequest& request) {
        return request.path().endsWith("/older")
            ? FakeHttpScript().wait(300).append(FakeHttpScript::json(200, SampleStartups::listStartupJson(7)))
            : FakeHttpScript::json(200, SampleStartups::singleBody());
    });
    m_model->searchStartup(u"older"_s);
    QTRY_COMPARE(m_trust->requests().size(), 1);
    m_model->searchStartup(u"brisklet"_s);
    QVERIFY(waitIdle());
    // The older request's connection is closed unanswered: nothing of it can arrive any more.
    QTRY_COMPARE(m_trust->openConnectionCount(), 1);
    QTest::qWait(0);
    QCOMPARE(m_model->startups(), QList<Startup> {SampleStartups::detailStartup()});
    QCOMPARE(m_model->selectedStartup(), SampleStartups::detailStartup());
}

void TestAppViewModel::cancelGivesUpTheRunningLoad_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<qsizetype>("listAfter");
    QTest::addColumn<qint64>("pageAfter");
    QTest::newRow("new scan: the reset list stays empty") << u"scan"_s << qsizetype(0) << qint64(1);
    QTest::newRow("next page: the list stays, the page steps back") << u"more"_s << qsizetype(3) << qint64(1);
    QTest::newRow("lookup: the list stays") << u"lookup"_s << qsizetype(3) << qint64(1);
}

void TestAppViewModel::cancelGivesUpTheRunningLoad()
{
    QFETCH(QString, operation);
    QFETCH(qsizetype, listAfter);
    QFETCH(qint64, pageAfter);

    // Nothing loads: nothing happens.
    QSignalSpy anything(m_model.get(), &AppViewModel::isLoadingChanged);
    m_model->cancelLoading();
    QCOMPARE(anything.count(), 0);

    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 9, 1, true)));
    startLoad();
    QVERIFY(waitIdle());

    // The answer trickles in: one byte now and then keeps the idle timeout away.
    m_trust->setHandler([](const RecordedRequest&) {
        FakeHttpScript trickle = FakeHttpScript::head(200, {{"Content-Length", "100000"}});
        for (int i = 0; i < 100; ++i) {
            trickle.write(" ").wait(100);
        }
        return trickle;
    });
    if (operation == u"scan") {
        startLoad();
    } else if (operation == u"more") {
        startLoad(u"0"_s, u"1000"_s, true);
    } else {
        m_model->searchStartup(u"brisklet"_s);
    }
    QTRY_COMPARE(m_trust->openConnectionCount(), 1);
    QVERIFY(m_model->isLoading());
    QSignalSpy startups(m_model.get(), &AppViewModel::startupsChanged);
    QSignalSpy errors(m_model.get(), &AppViewModel::errorMessageChanged);

    m_model->cancelLoading();
    QVERIFY(!m_model->isLoading());
    QCOMPARE(m_model->errorMessage(), std::nullopt);
    QCOMPARE(m_model->startups().size(), listAfter);
    QCOMPARE(m_model->currentPage(), pageAfter);
    QTRY_COMPARE(m_trust->openConnectionCount(), 0);
    QTest::qWait(0);
    QCOMPARE(startups.count(), 0);
    QCOMPARE(errors.count(), 0);

    // The next page asks for the same page as the one given up.
    if (operation == u"more") {
        m_trust->setHandler([](const RecordedRequest&) {
            return FakeHttpScript::json(200, SampleStartups::listBody(3, 3, 9, 2, true));
        });
        startLoad(u"0"_s, u"1000"_s, true);
        QVERIFY(waitIdle());
        QVERIFY(m_trust->requests().last().query().endsWith("page=2"));
        QCOMPARE(m_model->startups().size(), 6);
    }
}

void TestAppViewModel::failureMessagesSayTheCause_data()
{
    QTest::addColumn<std::optional<FakeHttpScript>>("answer"); // none: nothing listens
    QTest::addColumn<QString>("listMessage");
    QTest::addColumn<QString>("lookupMessage");

    const auto failed = [](const QString& cause) -> QString { return loadFailedMessage + u'\n' + cause; };
    const auto row
        = [&](const char* name, const std::optional<FakeHttpScript>& answer, const QString& cause) {
              QTest::newRow(name) << answer << failed(cause) << failed(cause);
          };
    row("key refused", FakeHttpScript::json(401, R"({"error":"Invalid API key"})"),
        u"API Key 被拒绝（HTTP 401）：Invalid API key"_s);
    row("key forbidden", FakeHttpScript::json(403, "{}"), u"API Key 被拒绝（HTTP 403）"_s);
    row("too many requests", FakeHttpScript::response(429, {}, {{"Retry-After", "30"}}),
        u"请求过于频繁（HTTP 429），请 30 秒后再试"_s);
    row("too many requests, a long wait", FakeHttpScript::response(429, {}, {{"Retry-After", "3600"}}),
        u"请求过于频繁（HTTP 429），请 60 分钟后再试"_s);
    row("server error in its own words", FakeHttpScript::json(500, R"({"message":"database down"})"),
        u"服务器返回 HTTP 500：database down"_s);
    row("nothing listens", std::nullopt, u"服务器 127.0.0.1 拒绝连接"_s);
    row("trickling answer", FakeHttpScript::headOnly(200, {{"Content-Length", "100"}}),
        u"服务器 127.0.0.1 响应超时"_s);
    row("answer too large",
        FakeHttpScript::head(
            200, {{"Content-Length", QByteArray::number(TrustMRRService::maxResponseBytes + 1)}})
            .hold(),
        u"服务器返回的数据过大（超过 4 MB）"_s);
    row("not the expected JSON", FakeHttpScript::json(200, "[]"), u"服务器返回的数据格式无法识别"_s);
    row("unavailable for a while", FakeHttpScript::response(503, {}, {{"Retry-After", "20"}}),
        u"服务器返回 HTTP 503，请 20 秒后再试"_s);
    // A bare status number adds nothing to the message.
    QTest::newRow("bare 500") << std::optional(FakeHttpScript::response(500, {})) << loadFailedMessage
                              << loadFailedMessage;
    // Only the service's 404 says that there is no such startup.
    QTest::newRow("404") << std::optional(FakeHttpScript::json(404, R"({"error":"Startup not found"})"))
                         << failed(u"服务器返回 HTTP 404：Startup not found"_s) << lookupFailedMessage;
}

void TestAppViewModel::failureMessagesSayTheCause()
{
    QFETCH(std::optional<FakeHttpScript>, answer);
    QFETCH(QString, listMessage);
    QFETCH(QString, lookupMessage);
    m_trustClient->setTotalDeadline(std::chrono::milliseconds(300));
    if (answer) {
        m_trust->setHandler([script = *answer](const RecordedRequest&) { return script; });
    } else {
        m_trust->stopListening();
    }
    startLoad();
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage().value_or(QString()), listMessage);
    m_model->searchStartup(u"brisklet"_s);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage().value_or(QString()), lookupMessage);
}

void TestAppViewModel::boundsAsSent_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("maximum");
    QTest::addColumn<QByteArray>("query");
    QTest::newRow("empty") << QString() << QString()
                           << QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=1");
    QTest::newRow("decimal and grouping")
        << u"5.5"_s << u"1,000"_s << QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=1");
    QTest::newRow("blank inside") << u" 5"_s << u"10 0"_s
                                  << QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=1");
    QTest::newRow("full-width digits") << u"\uFF15"_s << u"\uFF12\uFF10\uFF10"_s
                                       << QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=1");
    QTest::newRow("signs") << u"-5"_s << u"+5"_s
                           << QByteArray("minRevenue=-500&maxRevenue=500&limit=50&page=1");
    QTest::newRow("leading zeros, max below min")
        << u"007"_s << u"3"_s << QByteArray("minRevenue=700&maxRevenue=300&limit=50&page=1");
    QTest::newRow("cents overflow clamps")
        << u"-92233720368547759"_s << u"9223372036854775807"_s
        << QByteArray("minRevenue=-9223372036854775808&maxRevenue=9223372036854775807&limit=50&page=1");
    QTest::newRow("beyond 64 bits falls back")
        << u"9223372036854775808"_s << u"99999999999999999999"_s
        << QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=1");
}

void TestAppViewModel::boundsAsSent()
{
    QFETCH(QString, minimum);
    QFETCH(QString, maximum);
    QFETCH(QByteArray, query);
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    startLoad(minimum, maximum);
    QVERIFY(waitIdle());
    QCOMPARE(m_trust->requests().size(), 1);
    QCOMPARE(m_trust->requests().first().path(), QByteArray("/api/v1/startups"));
    QCOMPARE(m_trust->requests().first().query(), query);
}

void TestAppViewModel::firstPageResetsBeforeResponse()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 7, 1, true)));
    startLoad();
    QVERIFY(waitIdle());
    QCOMPARE(m_model->startups().size(), 3);
    QCOMPARE(m_model->totalCount(), 7);
    QVERIFY(m_model->hasMorePages());

    m_trust->setHandler([](const RecordedRequest&) { return FakeHttpScript::headOnly(200); });
    QSignalSpy startups(m_model.get(), &AppViewModel::startupsChanged);
    startLoad();
    QCOMPARE(startups.count(), 1);
    QVERIFY(m_model->startups().isEmpty());
    QCOMPARE(m_model->totalCount(), 0);
    QCOMPARE(m_model->currentPage(), 1);
    QVERIFY(m_model->hasMorePages());
    QCOMPARE(m_model->errorMessage(), std::nullopt);
}

void TestAppViewModel::failedFirstPageKeepsListEmpty()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 7, 1, true)));
    startLoad();
    QVERIFY(waitIdle());

    m_trust->enqueue(FakeHttpScript::json(500, SampleStartups::listBody(3)));
    startLoad();
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage(), loadFailedMessage);
    QVERIFY(m_model->startups().isEmpty());
    QCOMPARE(m_model->totalCount(), 0);
    QVERIFY(m_model->hasMorePages());
    QCOMPARE(m_model->currentPage(), 1);
}

void TestAppViewModel::nextPageAppendsAndFailedNextPageStepsBack()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2, 0, 6, 1, true)));
    startLoad();
    QVERIFY(waitIdle());

    m_trust->enqueue(FakeHttpScript::json(404, "{}"));
    QSignalSpy page(m_model.get(), &AppViewModel::currentPageChanged);
    startLoad(u"0"_s, u"1000"_s, true);
    QCOMPARE(m_model->currentPage(), 2);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->currentPage(), 1);
    QCOMPARE(page.count(), 2);
    QCOMPARE(m_model->errorMessage(), loadFailedMessage);
    QCOMPARE(m_model->startups().size(), 2);

    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2, 2, 6, 2, false)));
    startLoad(u"0"_s, u"1000"_s, true);
    QVERIFY(waitIdle());
    QCOMPARE(m_trust->requests().at(1).query(), QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=2"));
    QCOMPARE(m_trust->requests().at(2).query(), QByteArray("minRevenue=0&maxRevenue=100000&limit=50&page=2"));
    QCOMPARE(m_model->errorMessage(), std::nullopt);
    QCOMPARE(m_model->currentPage(), 2);
    QCOMPARE(m_model->startups(),
        (QList<Startup> {SampleStartups::listStartup(0), SampleStartups::listStartup(1),
            SampleStartups::listStartup(2), SampleStartups::listStartup(3)}));
    QVERIFY(!m_model->hasMorePages());
}

void TestAppViewModel::pageWithoutMetaLeavesPaging()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2, 0, 40, 1, true)));
    startLoad();
    QVERIFY(waitIdle());
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2, 2, 0, 2, false, false)));
    QSignalSpy total(m_model.get(), &AppViewModel::totalCountChanged);
    startLoad(u"0"_s, u"1000"_s, true);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->startups().size(), 4);
    QCOMPARE(m_model->totalCount(), 40);
    QVERIFY(m_model->hasMorePages());
    QCOMPARE(total.count(), 0);
}

void TestAppViewModel::duplicatesAcrossPagesAreKept()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 6, 1, true)));
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 2, 6, 2, false)));
    startLoad();
    QVERIFY(waitIdle());
    startLoad(u"0"_s, u"1000"_s, true);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->startups().size(), 6);
    QCOMPARE(m_model->startups().at(2), m_model->startups().at(3));
}

void TestAppViewModel::lookupReplacesListAndSelects()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 90, 1, true)));
    startLoad();
    QVERIFY(waitIdle());
    startLoad(u"0"_s, u"1000"_s, true); // page 2 fails: the 500 default answer
    QVERIFY(waitIdle());

    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::singleBody()));
    m_model->searchStartup(u"brisklet"_s);
    QVERIFY(m_model->isLoading());
    QCOMPARE(m_model->errorMessage(), std::nullopt);
    QVERIFY(waitIdle());
    QCOMPARE(m_trust->requests().last().path(), QByteArray("/api/v1/startups/brisklet"));
    const Startup found = SampleStartups::detailStartup();
    QCOMPARE(m_model->startups(), QList<Startup> {found});
    QCOMPARE(m_model->selectedStartup(), found);
    QCOMPARE(m_model->totalCount(), 1);
    QVERIFY(!m_model->hasMorePages());
    QCOMPARE(m_model->currentPage(), 1);
}

void TestAppViewModel::failedLookupEmptiesListKeepsSelection()
{
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 90, 1, true)));
    startLoad();
    QVERIFY(waitIdle());
    m_model->setSelectedStartup(SampleStartups::listStartup(1));

    m_trust->enqueue(FakeHttpScript::json(404, R"({"error":"Startup not found"})"));
    m_model->searchStartup(u"nope"_s);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage(), lookupFailedMessage);
    QVERIFY(m_model->startups().isEmpty());
    QCOMPARE(m_model->selectedStartup(), SampleStartups::listStartup(1));
    QCOMPARE(m_model->totalCount(), 90);
    QVERIFY(m_model->hasMorePages());

    // A slug that cannot name a startup is not found either, and asks nothing.
    m_model->searchStartup(u".."_s);
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage(), lookupFailedMessage);
    QCOMPARE(m_trust->requests().size(), 2);
}

void TestAppViewModel::newScanKeepsSelection()
{
    m_model->setSelectedStartup(SampleStartups::detailStartup());
    QSignalSpy selection(m_model.get(), &AppViewModel::selectedStartupChanged);
    m_model->setSelectedStartup(SampleStartups::detailStartup()); // equal: silent
    QCOMPARE(selection.count(), 0);
    m_trust->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3)));
    startLoad();
    QVERIFY(waitIdle());
    QCOMPARE(m_model->selectedStartup(), SampleStartups::detailStartup());
    QCOMPARE(selection.count(), 0);
}

void TestAppViewModel::lookupDuringListLoadRunsAlongside()
{
    // The list answers late, the lookup at once: each applies its result when it arrives.
    m_trust->setHandler([](const RecordedRequest& request) {
        if (request.path() == "/api/v1/startups") {
            FakeHttpScript late;
            late.wait(150);
            const FakeHttpScript page
                = FakeHttpScript::json(200, SampleStartups::listBody(2, 0, 2, 1, false));
            for (const FakeHttpScript::Action& action : page.actions()) {
                if (action.kind == FakeHttpScript::Action::Kind::Write) {
                    late.write(action.bytes);
                }
            }
            return late;
        }
        return FakeHttpScript::json(200, SampleStartups::singleBody());
    });
    startLoad();
    m_model->searchStartup(u"brisklet"_s);
    QList<std::pair<qsizetype, bool>> seen; // list size and busy flag after each list change
    connect(m_model.get(), &AppViewModel::isLoadingChanged, this, [&](bool loading) {
        seen.append({m_model->startups().size(), loading});
    });
    connect(m_model.get(), &AppViewModel::startupsChanged, this, [&] {
        seen.append({m_model->startups().size(), m_model->isLoading()});
    });
    QTRY_COMPARE(m_model->startups().size(), 3);
    // The lookup ends first and clears the flag while the list load still runs; the list's page is
    // then appended to the found startup.
    const QList<std::pair<qsizetype, bool>> expected {{1, true}, {1, false}, {3, false}};
    QCOMPARE(seen, expected);
    QCOMPARE(m_model->startups().first(), SampleStartups::detailStartup());
    QCOMPARE(m_model->selectedStartup(), SampleStartups::detailStartup());
    QCOMPARE(m_model->totalCount(), 2);
}

void TestAppViewModel::analysisStreamsIntoEntry()
{
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    m_ollama->enqueue(
        ModelStream::generateStreamScript({u"### 1. "_s, u"商业模式"_s, QString(), u"拆解\n"_s}, 10));

    QStringList seen;
    connect(m_model.get(), &AppViewModel::aiInsightChanged, this,
        [&seen](const QString&, const QString& text) { seen.append(text); });
    m_model->generateAnalysis();
    QVERIFY(m_model->isAILoading());
    QCOMPARE(m_model->aiInsight(startup.slug), QString());
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->aiInsight(startup.slug), u"### 1. 商业模式拆解\n"_s);
    QCOMPARE(seen, (QStringList {QString(), u"### 1. "_s, u"### 1. 商业模式"_s, u"### 1. 商业模式拆解\n"_s}));
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.ending, AnalysisRun::Ending::Finished);
    QCOMPARE(run.model, u"gemma3:4b"_s);
    QVERIFY(run.reasoning.isEmpty());
    QVERIFY(run.statistics.has_value());
    QCOMPARE(run.statistics->evalCount, 266);

    // The thinking setting is automatic: no question about the model, no "think"; the context
    // length and the answer's length limit go with every request, the temperature only when one
    // is set.
    QCOMPARE(m_ollama->requests().size(), 1);
    const RecordedRequest request = m_ollama->requests().value(0);
    QCOMPARE(request.path(), QByteArray("/api/generate"));
    QJsonObject body = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(body.take(u"model"_s).toString(), u"gemma3:4b"_s);
    QCOMPARE(body.take(u"prompt"_s).toString(), buildInsightPrompt(startup, u"zh"_s));
    QCOMPARE(body.take(u"stream"_s), QJsonValue(true));
    QCOMPARE(
        body, (QJsonObject {{u"options"_s, QJsonObject {{u"num_ctx"_s, 8192}, {u"num_predict"_s, 8192}}}}));

    // Regenerating empties the entry first, and reads the settings again.
    m_ollama->enqueue(ModelStream::generateStreamScript({u"again"_s}));
    m_settings->setOllamaModelName(u"qwen3:8b"_s);
    m_settings->setOllamaContextLength(16384);
    m_settings->setOllamaTemperature(0.3);
    m_model->generateAnalysis();
    QCOMPARE(m_model->aiInsight(startup.slug), QString());
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->aiInsight(startup.slug), u"again"_s);
    const QJsonObject again = QJsonDocument::fromJson(m_ollama->requests().value(1).body).object();
    QCOMPARE(again.value(u"model"_s).toString(), u"qwen3:8b"_s);
    QCOMPARE(again.value(u"options"_s).toObject(),
        (QJsonObject {{u"num_ctx"_s, 16384}, {u"temperature"_s, 0.3}, {u"num_predict"_s, 8192}}));
    QCOMPARE(m_model->analysisRun(startup.slug)->options.contextLength, 16384);
}

void TestAppViewModel::reasoningModelRunsThroughItsPhases()
{
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    m_settings->setOllamaThinking(AppSettings::Thinking::On);
    m_ollama->setHandler([](const RecordedRequest& request) {
        if (request.path() == "/api/show") {
            return FakeHttpScript::json(200, ModelStream::showBody({u"completion"_s, u"thinking"_s}));
        }
        // The model loads for a moment before its first line.
        return FakeHttpScript().wait(150).append(ModelStream::thinkingStreamScript(
            {u"\n"_s, u"先看"_s, u"收入。"_s}, {u"## 结论\n"_s, u"增长稳健。"_s}, 30));
    });
    QList<AnalysisRun::Phase> phases;
    QStringList answers;
    connect(m_model.get(), &AppViewModel::analysisRunChanged, this, [&](const QString& slug) {
        const std::optional<AnalysisRun> run = m_model->analysisRun(slug);
        if (run && run->isRunning() && (phases.isEmpty() || phases.last() != run->phase)) {
            phases.append(run->phase);
        }
    });
    connect(m_model.get(), &AppViewModel::aiInsightChanged, this,
        [&answers](const QString&, const QString& text) { answers.append(text); });
    m_model->generateAnalysis();
    QVERIFY(waitAIIdle());

    using Phase = AnalysisRun::Phase;
    QCOMPARE(
        phases, (QList<Phase> {Phase::Connecting, Phase::LoadingModel, Phase::Reasoning, Phase::Writing}));
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.ending, AnalysisRun::Ending::Finished);
    // The reasoning never reaches the answer, its notifications or what copy takes.
    QCOMPARE(run.reasoning, u"先看收入。"_s);
    QCOMPARE(run.answer, u"## 结论\n增长稳健。"_s);
    QCOMPARE(m_model->aiInsight(startup.slug), run.answer);
    QCOMPARE(answers, (QStringList {QString(), u"## 结论\n"_s, u"## 结论\n增长稳健。"_s}));
    QCOMPARE(run.thinking, AppSettings::Thinking::On);
    QCOMPARE(run.options.think, QJsonValue(true));
}

void TestAppViewModel::thinkSentOnlyToAModelThatCanReason_data()
{
    QTest::addColumn<AppSettings::Thinking>("setting");
    QTest::addColumn<QByteArray>("showAnswer"); // empty: the server answers 404
    QTest::addColumn<std::optional<QJsonValue>>("think");
    QTest::addColumn<int>("questions"); // POST /api/show requests

    using Thinking = AppSettings::Thinking;
    const QByteArray reasoning = ModelStream::showBody({u"completion"_s, u"thinking"_s});
    const QByteArray plain = ModelStream::showBody({u"completion"_s, u"vision"_s}, {}, u"gemma3"_s);
    const QByteArray levels = ModelStream::showBody({u"completion"_s, u"thinking"_s}, {}, u"gptoss"_s);
    const std::optional<QJsonValue> absent;
    QTest::newRow("automatic: nothing asked, nothing sent") << Thinking::Auto << reasoning << absent << 0;
    QTest::newRow("on, a reasoning model")
        << Thinking::On << reasoning << std::optional(QJsonValue(true)) << 1;
    QTest::newRow("off, a reasoning model")
        << Thinking::Off << reasoning << std::optional(QJsonValue(false)) << 1;
    QTest::newRow("on, a model without reasoning") << Thinking::On << plain << absent << 1;
    QTest::newRow("off, a model without reasoning") << Thinking::Off << plain << absent << 1;
    QTest::newRow("on, a model that takes levels only")
        << Thinking::On << levels << std::optional(QJsonValue(u"medium"_s)) << 1;
    QTest::newRow("off, a model that cannot stop reasoning") << Thinking::Off << levels << absent << 1;
    QTest::newRow("on, the question refused: the run goes without")
        << Thinking::On << QByteArray() << absent << 1;
    QTest::newRow("on, an answer that is no answer") << Thinking::On << "<html></html>"_ba << absent << 1;
}

void TestAppViewModel::thinkSentOnlyToAModelThatCanReason()
{
    QFETCH(AppSettings::Thinking, setting);
    QFETCH(QByteArray, showAnswer);
    QFETCH(std::optional<QJsonValue>, think);
    QFETCH(int, questions);

    m_settings->setOllamaThinking(setting);
    m_ollama->setHandler([showAnswer](const RecordedRequest& request) {
        if (request.path() == "/api/show") {
            return showAnswer.isEmpty() ? FakeHttpScript::json(404, R"({"error":"model not found"})")
                                        : FakeHttpScript::json(200, showAnswer);
        }
        return ModelStream::generateStreamScript({u"ok"_s});
    });
    m_model->setSelectedStartup(SampleStartups::detailStartup());
    m_model->generateAnalysis();
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->aiInsight(SampleStartups::detailStartup().slug), u"ok"_s);

    QList<RecordedRequest> shows;
    std::optional<RecordedRequest> generate;
    for (const RecordedRequest& request : m_ollama->requests()) {
        if (request.path() == "/api/show") {
            shows.append(request);
        } else {
            generate = request;
        }
    }
    QCOMPARE(shows.size(), questions);
    for (const RecordedRequest& show : std::as_const(shows)) {
        QCOMPARE(QJsonDocument::fromJson(show.body).object(), (QJsonObject {{u"model"_s, u"gemma3:4b"_s}}));
    }
    QVERIFY(generate);
    const QJsonObject body = QJsonDocument::fromJson(generate->body).object();
    QCOMPARE(body.contains(u"think"_s), think.has_value());
    if (think) {
        QCOMPARE(body.value(u"think"_s), *think);
    }
    QCOMPARE(m_model->analysisRun(SampleStartups::detailStartup().slug)->options.think, think);
}

void TestAppViewModel::modelAbilitiesAskedOncePerServerAndModel()
{
    m_settings->setOllamaThinking(AppSettings::Thinking::On);
    bool refuseThink = false;
    m_ollama->setHandler([&refuseThink](const RecordedRequest& request) {
        if (request.path() == "/api/show") {
            return FakeHttpScript::json(200, ModelStream::showBody({u"completion"_s, u"thinking"_s}));
        }
        if (refuseThink && request.body.contains("\"think\"")) {
            return FakeHttpScript::json(400, R"({"error":"\"gemma3:4b\" does not support thinking"})");
        }
        return ModelStream::generateStreamScript({u"ok"_s});
    });
    const auto questions = [this] {
        return std::count_if(m_ollama->requests().cbegin(), m_ollama->requests().cend(),
            [](const RecordedRequest& request) { return request.path() == "/api/show"; });
    };
    const auto analyse = [this] {
        m_model->generateAnalysis();
        return waitAIIdle();
    };
    m_model->setSelectedStartup(SampleStartups::detailStartup());
    QVERIFY(analyse());
    QVERIFY(analyse());
    QCOMPARE(questions(), 1);
    m_settings->setOllamaModelName(u"qwen3:8b"_s);
    QVERIFY(analyse());
    QCOMPARE(questions(), 2);
    m_settings->setOllamaModelName(u"gemma3:4b"_s);
    QVERIFY(analyse());
    QCOMPARE(questions(), 2);

    // The model changed on the server since: refused once, it is asked about again.
    refuseThink = true;
    QVERIFY(analyse());
    const AnalysisRun refused = *m_model->analysisRun(SampleStartups::detailStartup().slug);
    QCOMPARE(refused.ending, AnalysisRun::Ending::Failed);
    QCOMPARE(refused.failureCause, u"服务器返回 HTTP 400：\"gemma3:4b\" does not support thinking"_s);
    QVERIFY(analyse());
    QCOMPARE(questions(), 3);
}

void TestAppViewModel::answerCutAtTheLengthLimit()
{
    m_model->setSelectedStartup(SampleStartups::detailStartup());
    m_ollama->enqueue(
        FakeHttpScript::chunked(200, ModelStream::generateLines({u"一、"_s, u"商业"_s}, u"length"_s)));
    m_model->generateAnalysis();
    QVERIFY(waitAIIdle());
    const AnalysisRun run = *m_model->analysisRun(SampleStartups::detailStartup().slug);
    QCOMPARE(run.ending, AnalysisRun::Ending::CutAtLength);
    QCOMPARE(run.answer, u"一、商业"_s);
    QCOMPARE(run.statistics->doneReason, u"length"_s);
    QVERIFY(run.failureCause.isEmpty());
}

void TestAppViewModel::failureKeepsTheTextThatCame_data()
{
    QTest::addColumn<int>("server"); // 0: the fake server, 1: a closed port
    QTest::addColumn<FakeHttpScript>("script");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("cause"); // %1: the server's host and port

    const auto head = [] { return FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}}); };
    QTest::newRow("an error line after some text")
        << 0
        << head()
               .chunk(ModelStream::generateLine(u"partial "_s))
               .wait(20)
               .chunk(ModelStream::generateLine(u"text"_s))
               .wait(20)
               .chunk(R"({"error":"model runner has unexpectedly stopped"})"
                      "\n")
               .endChunks()
        << u"partial text"_s << u"模型报告错误：model runner has unexpectedly stopped"_s;
    QTest::newRow("the connection lost after some text")
        << 0 << head().chunk(ModelStream::generateLine(u"partial"_s)).wait(30).write("40\r\n{\"resp").abort()
        << u"partial"_s << u"与模型服务器的连接在回答完成前中断。"_s;
    QTest::newRow("no progress for the idle timeout")
        << 0 << head().chunk(ModelStream::generateLine(u"partial"_s)).hold() << u"partial"_s
        << u"模型服务器 1 秒没有进展，已放弃。"_s;
    QTest::newRow("a line that never ends")
        << 0
        << head()
               .chunk(ModelStream::generateLine(u"partial"_s) + R"({"response":")")
               .chunk(QByteArray(ChunkStream::maxLineSize, 'x'))
               .hold()
        << u"partial"_s << u"模型服务器发送的数据过大，已停止接收。"_s;
    QTest::newRow("nothing before the idle timeout")
        << 0 << FakeHttpScript().hold() << QString()
        << u"%1 在 1 秒内没有送来任何内容（模型 gemma3:4b），已放弃。模型可能仍在载入，可以稍后重试；否则请检查服务器。"_s;
    // The server and the model by name, and what to do about it.
    QTest::newRow("unknown model")
        << 0
        << FakeHttpScript::json(
               404, "{\"error\":\"model \\\"gemma3:4b\\\" not found,\\u202e try pulling it first\"}")
        << QString()
        << u"%1 上没有模型 gemma3:4b。请在设置中换用服务器上已有的模型，或在服务器上拉取它：ollama pull gemma3:4b"_s;
    QTest::newRow("an error status in the server's own words")
        << 0 << FakeHttpScript::json(500, "{\"error\":\"model runner\\u202e has\\nstopped\"}") << QString()
        << u"服务器返回 HTTP 500：model runner has stopped"_s;
    QTest::newRow("an error status without words")
        << 0 << FakeHttpScript::response(502, "<html>Bad Gateway</html>", {{"Content-Type", "text/html"}})
        << QString()
        << u"%1 返回 HTTP 502（模型 gemma3:4b）：服务器出错了。请稍后重试，或查看服务器的日志。"_s;
    QTest::newRow("a page not found in plain text")
        << 0 << FakeHttpScript::response(404, "404 page not found", {{"Content-Type", "text/plain"}})
        << QString()
        << u"%1 返回 HTTP 404（模型 gemma3:4b）：这个地址上的服务不是 Ollama。请在设置中检查服务器地址。"_s;
    QTest::newRow("not a model server") << 0 << FakeHttpScript().write("SSH-2.0-OpenSSH_9.2\r\n\r\n").close()
                                        << QString() << u"%1 的回答不是 Ollama 的格式，请检查服务器地址。"_s;
    QTest::newRow("nothing listening")
        << 1 << FakeHttpScript() << QString()
        << u"%1 没有回应（模型 gemma3:4b）：连接被拒绝，这个地址上没有运行 Ollama。请启动 Ollama，或在设置中改正服务器地址。"_s;
}

void TestAppViewModel::failureKeepsTheTextThatCame()
{
    QFETCH(int, server);
    QFETCH(FakeHttpScript, script);
    QFETCH(QString, kept);
    QFETCH(QString, cause);

    FakeHttpServer closed;
    closed.stopListening();
    const FakeHttpServer& target = server == 0 ? *m_ollama : closed;
    m_settings->setOllamaBaseURL(target.url().toString());
    // Short, for the row that waits it out; a long line read a piece a turn must not run into it
    // on a busy machine.
    const bool waitsForIdle = QByteArrayView(QTest::currentDataTag()).endsWith("the idle timeout");
    m_ollamaClient->setIdleTimeout(std::chrono::seconds(waitsForIdle ? 1 : 30));
    m_ollama->enqueue(script);
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    QStringList seen;
    connect(m_model.get(), &AppViewModel::aiInsightChanged, this,
        [&seen](const QString&, const QString& text) { seen.append(text); });
    m_model->generateAnalysis();
    QVERIFY(QTest::qWaitFor([this] { return !m_model->isAILoading(); }, 20000));

    QCOMPARE(m_model->aiInsight(startup.slug), kept);
    QCOMPARE(seen.last(), kept);
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.ending, AnalysisRun::Ending::Failed);
    // Once text came, the headline says the answer stopped part way.
    QCOMPARE(run.failureMessage, kept.isEmpty() ? analysisFailedMessage : midwayFailedMessage);
    QCOMPARE(run.failureCause, cause.arg(u"127.0.0.1:"_s + QString::number(target.port())));
}
void TestAppViewModel::analysisKeepsItsStartupWhenSelectionChanges()
{
    const Startup first = SampleStartups::listStartup(0);
    const Startup second = SampleStartups::listStartup(1);
    m_model->setSelectedStartup(first);
    m_ollama->enqueue(ModelStream::generateStreamScript({u"A1 "_s, u"A2 "_s, u"A3"_s}, 40));
    connect(m_model.get(), &AppViewModel::aiInsightChanged, this, [&](const QString&, const QString& text) {
        if (text == u"A1 "_s) {
            m_model->setSelectedStartup(second);
        }
    });
    m_model->generateAnalysis();
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->selectedStartup(), second);
    QCOMPARE(m_model->aiInsight(first.slug), u"A1 A2 A3"_s);
    QCOMPARE(m_model->aiInsight(second.slug), std::nullopt);
    QCOMPARE(m_model->aiInsights().size(), 1);
}

void TestAppViewModel::twoAnalysesSideBySide()
{
    const Startup first = SampleStartups::listStartup(0);
    const Startup second = SampleStartups::listStartup(1);
    // The short answer goes to the first startup, whichever request reaches the server first.
    const QByteArray firstName = first.name.toUtf8();
    m_ollama->setHandler([firstName](const RecordedRequest& request) {
        return request.body.contains(firstName)
            ? ModelStream::generateStreamScript({u"a"_s, u"b"_s, u"c"_s}, 30)
            : ModelStream::generateStreamScript({u"x"_s, u"y"_s, u"z"_s, u"w"_s, u"v"_s}, 80);
    });
    QList<std::pair<QString, bool>> running;
    connect(
        m_model.get(), &AppViewModel::analysisRunningChanged, this, [&](const QString& slug, bool isRunning) {
            running.append({slug, isRunning});
        });
    QSignalSpy loading(m_model.get(), &AppViewModel::isAILoadingChanged);
    m_model->setSelectedStartup(first);
    m_model->generateAnalysis();
    m_model->setSelectedStartup(second);
    m_model->generateAnalysis();
    QVERIFY(m_model->isAnalysisRunning(first.slug));
    QVERIFY(m_model->isAnalysisRunning(second.slug));

    std::optional<QString> secondWhenFlagFell;
    connect(m_model.get(), &AppViewModel::isAILoadingChanged, this, [&](bool isLoading) {
        secondWhenFlagFell = isLoading ? std::nullopt : m_model->aiInsight(second.slug);
    });
    QTRY_VERIFY(!m_model->isAnalysisRunning(first.slug));
    QCOMPARE(m_model->aiInsight(first.slug), u"abc"_s);
    // The first one ended; the other still streams, and so the window still counts as busy.
    QVERIFY(m_model->isAILoading());
    QVERIFY(m_model->isAnalysisRunning(second.slug));
    QVERIFY(waitAIIdle());
    QCOMPARE(secondWhenFlagFell, u"xyzwv"_s);
    QCOMPARE(loading.count(), 2);
    const QList<std::pair<QString, bool>> expected {
        {first.slug, true}, {second.slug, true}, {first.slug, false}, {second.slug, false}};
    QCOMPARE(running, expected);
}

void TestAppViewModel::regeneratingReplacesTheRunningAnalysis_data()
{
    QTest::addColumn<bool>("fromInsideTheNotification");
    QTest::newRow("after the first chunk") << false;
    QTest::newRow("from inside the first chunk's notification") << true;
}

void TestAppViewModel::regeneratingReplacesTheRunningAnalysis()
{
    QFETCH(bool, fromInsideTheNotification);
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    // A slow answer first, a quick one for the second press.
    const QStringList slow {u"A1 "_s, u"A2 "_s, u"A3 "_s, u"A4 "_s, u"A5 "_s, u"A6"_s};
    int served = 0;
    m_ollama->setHandler([&](const RecordedRequest&) {
        return ++served == 1 ? ModelStream::generateStreamScript(slow, 60)
                             : ModelStream::generateStreamScript({u"B1 "_s, u"B2"_s}, 10);
    });
    QStringList seen;
    QList<bool> running;
    connect(m_model.get(), &AppViewModel::analysisRunningChanged, this,
        [&](const QString&, bool isRunning) { running.append(isRunning); });
    QSignalSpy loading(m_model.get(), &AppViewModel::isAILoadingChanged);
    bool pressedAgain = false;
    QList<bool> runningAtReset; // observers of the emptied entry already see the new run
    connect(
        m_model.get(), &AppViewModel::aiInsightChanged, this, [&](const QString& slug, const QString& text) {
            seen.append(text);
            if (text.isEmpty()) {
                runningAtReset.append(m_model->isAnalysisRunning(slug));
            }
            if (fromInsideTheNotification && text == u"A1 "_s && !pressedAgain) {
                pressedAgain = true;
                m_model->generateAnalysis();
            }
        });
    m_model->generateAnalysis();
    QTRY_VERIFY(seen.contains(u"A1 "_s));
    if (!fromInsideTheNotification) {
        m_model->generateAnalysis();
    }
    QVERIFY(m_model->isAnalysisRunning(startup.slug));
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->aiInsight(startup.slug), u"B1 B2"_s);

    // Every connection is closed only once the slow answer's would have delivered all of it, had it
    // been left running.
    QTRY_COMPARE(m_ollama->openConnectionCount(), 0);
    QCOMPARE(m_model->aiInsight(startup.slug), u"B1 B2"_s);
    const qsizetype restart = seen.indexOf(QString(), 1);
    QVERIFY(restart > 0);
    for (const QString& text : seen.mid(restart)) {
        QVERIFY2(!text.contains(u'A'), qPrintable(text));
    }
    // The startup ran all along: one start, one end.
    QCOMPARE(runningAtReset, (QList<bool> {true, true}));
    QCOMPARE(running, (QList<bool> {true, false}));
    QCOMPARE(loading.count(), 2);
}

void TestAppViewModel::stoppingKeepsTheTextWithoutFailure_data()
{
    QTest::addColumn<bool>("fromInsideTheNotification");
    QTest::newRow("after two chunks") << false;
    QTest::newRow("from inside the second chunk's notification") << true;
}

void TestAppViewModel::stoppingKeepsTheTextWithoutFailure()
{
    QFETCH(bool, fromInsideTheNotification);
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    // Two lines in one chunk, so a stop from the first's notification still has one pending.
    FakeHttpScript script = FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}});
    script.chunk(ModelStream::generateLine(u"one "_s)).wait(20);
    script.chunk(ModelStream::generateLine(u"two "_s) + ModelStream::generateLine(u"three "_s)).wait(300);
    script.chunk(ModelStream::generateLine(u"four"_s)).endChunks();
    m_ollama->enqueue(script);
    QList<bool> running;
    connect(m_model.get(), &AppViewModel::analysisRunningChanged, this,
        [&](const QString&, bool isRunning) { running.append(isRunning); });
    QStringList seen;
    connect(
        m_model.get(), &AppViewModel::aiInsightChanged, this, [&](const QString& slug, const QString& text) {
            seen.append(text);
            if (fromInsideTheNotification && text == u"one two "_s) {
                m_model->stopAnalysis(slug);
            }
        });
    m_model->generateAnalysis();
    QTRY_VERIFY(seen.contains(u"one two "_s));
    if (!fromInsideTheNotification) {
        QVERIFY(m_model->isAILoading());
        m_model->stopAnalysis(startup.slug);
    }
    // At once, not on a later turn.
    QVERIFY(!m_model->isAILoading());
    QVERIFY(!m_model->isAnalysisRunning(startup.slug));
    QCOMPARE(running, (QList<bool> {true, false}));
    const QString kept = fromInsideTheNotification ? u"one two "_s : u"one two three "_s;
    QCOMPARE(m_model->aiInsight(startup.slug), kept);
    QCOMPARE(m_model->analysisRun(startup.slug)->ending, AnalysisRun::Ending::Stopped);

    // Closed by us: the server would have held it until the end of its answer.
    QTRY_COMPARE(m_ollama->openConnectionCount(), 0);
    QCOMPARE(m_model->aiInsight(startup.slug), kept);
    QCOMPARE(seen.last(), kept);

    // Nothing running: nothing to stop, nothing said.
    m_model->stopAnalysis(startup.slug);
    m_model->stopAnalysis(u"never-analysed"_s);
    QCOMPARE(running.size(), 2);
}

void TestAppViewModel::stoppingOneOfTwoKeepsTheOtherRunning()
{
    const Startup first = SampleStartups::listStartup(0);
    const Startup second = SampleStartups::listStartup(1);
    m_ollama->setHandler([](const RecordedRequest&) {
        return ModelStream::generateStreamScript({u"p "_s, u"q "_s, u"r"_s}, 100);
    });
    m_model->setSelectedStartup(first);
    m_model->generateAnalysis();
    m_model->setSelectedStartup(second);
    m_model->generateAnalysis();
    QSignalSpy loading(m_model.get(), &AppViewModel::isAILoadingChanged);
    m_model->stopAnalysis(first.slug);
    QVERIFY(!m_model->isAnalysisRunning(first.slug));
    QVERIFY(m_model->isAnalysisRunning(second.slug));
    QVERIFY(m_model->isAILoading());
    QCOMPARE(loading.count(), 0);
    QVERIFY(waitAIIdle());
    // Stopped before it wrote anything: no entry, so the card offers to generate again.
    QCOMPARE(m_model->aiInsight(first.slug), std::nullopt);
    QCOMPARE(m_model->aiInsight(second.slug), u"p q r"_s);
}

void TestAppViewModel::stoppingWhileReasoningKeepsTheReasoning()
{
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    m_ollama->enqueue(FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}})
                          .chunk(ModelStream::thinkingLine(u"先看收入。"_s))
                          .hold());
    m_model->generateAnalysis();
    QTRY_COMPARE(m_model->analysisRun(startup.slug)->reasoning, u"先看收入。"_s);
    m_model->stopAnalysis(startup.slug);
    // What came stays, with the mark that it was stopped; the answer is still empty.
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.ending, AnalysisRun::Ending::Stopped);
    QCOMPARE(run.reasoning, u"先看收入。"_s);
    QCOMPARE(m_model->aiInsight(startup.slug), QString());
    QVERIFY(!m_model->isAILoading());
}

void TestAppViewModel::analysisWithoutSelectionOrSettingsDoesNothing()
{
    QSignalSpy changed(m_model.get(), &AppViewModel::aiInsightsChanged);
    m_model->generateAnalysis();
    AppViewModel detached(*m_trustClient, *m_ollamaClient);
    detached.setSelectedStartup(SampleStartups::detailStartup());
    detached.generateAnalysis();
    QVERIFY(!m_model->isAILoading());
    QVERIFY(!detached.isAILoading());
    QCOMPARE(changed.count(), 0);
    QVERIFY(detached.aiInsights().isEmpty());
}

void TestAppViewModel::destroyedWithWorkInFlight()
{
    m_trust->setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(200, {{"Content-Length", "100000"}}).write("{\"data\":[").hold();
    });
    m_ollama->setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"x"_s))
            .hold();
    });
    m_model->setSelectedStartup(SampleStartups::detailStartup());
    startLoad();
    m_model->searchStartup(u"brisklet"_s);
    m_model->generateAnalysis();
    QTRY_COMPARE(m_trust->requests().size(), 2);
    QTRY_COMPARE(m_model->aiInsight(SampleStartups::detailStartup().slug), u"x"_s);

    m_model.reset();
    m_trust->closeConnections();
    m_ollama->closeConnections();

    // Another window keeps working with the same clients afterwards.
    m_trust->setHandler(
        [](const RecordedRequest&) { return FakeHttpScript::json(200, SampleStartups::listBody(1)); });
    AppViewModel other(*m_trustClient, *m_ollamaClient);
    other.setSettings(m_settings.get());
    other.loadStartups(u"0"_s, u"1000"_s, false);
    QTRY_VERIFY(!other.isLoading());
    QCOMPARE(other.startups().size(), 1);
}

void TestAppViewModel::clientsTornDownBeforeTheWindow()
{
    // Quitting may tear the shared clients down while a window still waits on them.
    m_trust->setHandler([](const RecordedRequest&) { return FakeHttpScript::headOnly(200); });
    m_ollama->enqueue(ModelStream::generateStreamScript({u"still "_s, u"here"_s}, 50));
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    startLoad();
    m_model->generateAnalysis();
    QTRY_COMPARE(m_trust->requests().size(), 1);
    QTRY_COMPARE(m_ollama->requests().size(), 1);
    m_trustClient.reset();
    m_ollamaClient.reset();
    // The list load ends as a failure; the analysis needs nothing of its client and runs on.
    QVERIFY(waitIdle());
    QCOMPARE(m_model->errorMessage(), loadFailedMessage);
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->aiInsight(startup.slug), u"still here"_s);

    // Clients first, then the window, with no event between.
    m_model.reset();
    m_trustClient = std::make_unique<TrustMRRService>(*m_network);
    m_ollamaClient = std::make_unique<OllamaManager>(*m_network);
    m_model = std::make_unique<AppViewModel>(*m_trustClient, *m_ollamaClient);
    m_model->setSettings(m_settings.get());
    m_model->setSelectedStartup(startup);
    m_ollama->setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}}).hold();
    });
    startLoad();
    m_model->searchStartup(u"brisklet"_s);
    m_model->generateAnalysis();
    QTRY_COMPARE(m_trust->requests().size(), 3);
    QTRY_COMPARE(m_ollama->requests().size(), 2);
    m_trustClient.reset();
    m_ollamaClient.reset();
    m_model.reset();
    QTRY_COMPARE(m_trust->openConnectionCount(), 0);
    QTRY_COMPARE(m_ollama->openConnectionCount(), 0);
}

void TestAppViewModel::clientsTornDownWhileTheModelIsAskedAbout()
{
    m_settings->setOllamaThinking(AppSettings::Thinking::On);
    m_ollama->setHandler([](const RecordedRequest&) { return FakeHttpScript().hold(); });
    const Startup startup = SampleStartups::detailStartup();
    m_model->setSelectedStartup(startup);
    m_model->generateAnalysis();
    QTRY_COMPARE(m_ollama->requests().size(), 1);
    QCOMPARE(m_ollama->requests().constFirst().path(), "/api/show"_ba);
    m_trustClient.reset();
    m_ollamaClient.reset();
    m_network.reset();
    // The run ends instead of asking a client that is gone to send the request.
    QVERIFY(waitAIIdle());
    QCOMPARE(m_model->analysisRun(startup.slug)->ending, AnalysisRun::Ending::Failed);
    QCOMPARE(m_ollama->requests().size(), 1);
}

QTEST_GUILESS_MAIN(TestAppViewModel)
#include "tst_appviewmodel.moc"
