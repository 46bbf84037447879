#include "FakeHttpServer.h"
#include "SampleStartups.h"
#include "service/StartupJson.h"
#include "service/TrustMRRService.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(FetchError::Kind)

class TestTrustMRRService final : public QObject
{
    Q_OBJECT

private:
    template<class T>
    struct Outcome
    {
        std::optional<FetchResult<T>> result;
        int calls = 0;
    };

    std::shared_ptr<Outcome<TrustMRRResponse>> fetchList(const QString& key, qint64 min = 0,
        qint64 max = 100000, qint64 page = 1, qint64 limit = 50, const QObject* context = nullptr);
    std::shared_ptr<Outcome<Startup>> fetchOne(
        const QString& key, const QString& slug, const QObject* context = nullptr);

    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TrustMRRService> m_service;
    std::unique_ptr<QObject> m_context;

private slots:
    void init();
    void cleanup();

    void listRequestAsSentOnTheWire_data();
    void listRequestAsSentOnTheWire();
    void onlyTheAuthorizationHeaderIsOurs();
    void listPageDecodes();
    void listWithoutMetaSucceeds();
    void anythingButStatus200Fails_data();
    void anythingButStatus200Fails();
    void closedPortFails();
    void idleTimeoutFires();
    void envelopedAndBareSingleBodiesGiveTheSameRecord();
    void envelopedStartupWithoutRevenueFailsWithTheBareError();
    void slugIsOnePathSegment_data();
    void slugIsOnePathSegment();
    void slugsThatNameAnotherEndpointAreRefused_data();
    void slugsThatNameAnotherEndpointAreRefused();
    void basePathPrefixIsKept();
    void badBaseUrlFailsOnALaterTurn_data();
    void badBaseUrlFailsOnALaterTurn();
    void clearTextOnlyToThisMachine_data();
    void clearTextOnlyToThisMachine();
    void keyWithControlCharactersIsNeverSent_data();
    void keyWithControlCharactersIsNeverSent();
    void crossOriginRedirectIsRefused();
    void sameOriginRedirectIsFollowed();
    void callsRunIndependently();
    void destroyedContextGetsNoCallbackAndTheRequestIsAborted();
    void destroyedContextGetsNoImmediateFailure();
    void destroyedClientAbortsAndTellsALivingCaller_data();
    void destroyedClientAbortsAndTellsALivingCaller();
    void serviceDestroyedBeforeTheContextWithoutATurn();
};

namespace {

template<class T>
bool finished(const std::shared_ptr<T>& outcome)
{
    return QTest::qWaitFor([&] { return outcome->calls > 0; }, 10000) && outcome->calls == 1;
}

template<class T>
QByteArray failureText(const FetchResult<T>& result)
{
    return result.ok() ? QByteArray() : result.error().message.toUtf8();
}

} // namespace

void TestTrustMRRService::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->isListening());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_service = std::make_unique<TrustMRRService>(*m_network);
    m_service->setBaseUrl(m_server->url());
    m_context = std::make_unique<QObject>();
}

void TestTrustMRRService::cleanup()
{
    m_context.reset();
    m_service.reset();
    m_network.reset();
    m_server.reset();
}

std::shared_ptr<TestTrustMRRService::Outcome<TrustMRRResponse>> TestTrustMRRService::fetchList(
    const QString& key, qint64 min, qint64 max, qint64 page, qint64 limit, const QObject* context)
{
    auto outcome = std::make_shared<Outcome<TrustMRRResponse>>();
    m_service->fetchStartups(key, min, max, page, limit, context ? context : m_context.get(),
        [outcome](const FetchResult<TrustMRRResponse>& result) {
            outcome->result = result;
            ++outcome->calls;
        });
    return outcome;
}

std::shared_ptr<TestTrustMRRService::Outcome<Startup>> TestTrustMRRService::fetchOne(
    const QString& key, const QString& slug, const QObject* context)
{
    auto outcome = std::make_shared<Outcome<Startup>>();
    m_service->fetchStartup(
        key, slug, context ? context : m_context.get(), [outcome](const FetchResult<Startup>& result) {
            outcome->result = result;
            ++outcome->calls;
        });
    return outcome;
}

void TestTrustMRRService::listRequestAsSentOnTheWire_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("first page, default bounds")
        << qint64(0) << qint64(100000) << qint64(1)
        << QByteArray("/api/v1/startups?minRevenue=0&maxRevenue=100000&limit=50&page=1");
    QTest::newRow("negative bounds")
        << qint64(-500) << qint64(-100) << qint64(3)
        << QByteArray("/api/v1/startups?minRevenue=-500&maxRevenue=-100&limit=50&page=3");
    QTest::newRow("maximum below minimum, extreme values")
        << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min() << qint64(12)
        << QByteArray(
               "/api/v1/"
               "startups?minRevenue=9223372036854775807&maxRevenue=-9223372036854775808&limit=50&page=12");
}

void TestTrustMRRService::listRequestAsSentOnTheWire()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(qint64, page);
    QFETCH(QByteArray, target);

    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(2)));
    const auto outcome = fetchList(u"sk_live_Ab9 Ключ"_s, min, max, page, 50);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());

    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), "Bearer " + u"sk_live_Ab9 Ключ"_s.toUtf8());
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.hasHeader("Content-Length"));
    QVERIFY(!request.hasHeader("Transfer-Encoding"));
}

void TestTrustMRRService::onlyTheAuthorizationHeaderIsOurs()
{
    // Whatever the HTTP stack adds by itself to a plain GET is the baseline.
    m_server->enqueue(FakeHttpScript::json(200, "{}"));
    std::unique_ptr<QNetworkReply> plain(
        m_network->get(QNetworkRequest(m_server->url().resolved(QUrl(u"/x"_s)))));
    QSignalSpy plainDone(plain.get(), &QNetworkReply::finished);
    QVERIFY(plainDone.wait());

    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    QVERIFY(finished(fetchList(u"key"_s)));
    QCOMPARE(m_server->requests().size(), 2);
    QList<QByteArray> baseline = m_server->requests().at(0).headerNames();
    baseline.append("Authorization");
    QList<QByteArray> ours = m_server->requests().at(1).headerNames();
    std::sort(baseline.begin(), baseline.end());
    std::sort(ours.begin(), ours.end());
    QCOMPARE(ours, baseline);
    for (const auto& [name, value] : m_server->requests().at(1).headers) {
        qInfo("sent %s: %s", name.constData(), name == "Authorization" ? "(key)" : value.constData());
    }
}

void TestTrustMRRService::listPageDecodes()
{
    m_server->enqueue(FakeHttpScript::chunked(200,
        {SampleStartups::listBody(50).left(5000), SampleStartups::listBody(50).mid(5000)},
        {{"Content-Type", "application/json; charset=utf-8"}}));
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());
    QCOMPARE(outcome->result->value(), SampleStartups::listResponse(50));
}

void TestTrustMRRService::listWithoutMetaSucceeds()
{
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 0, 1, false, false)));
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());
    QVERIFY(!outcome->result->value().meta.has_value());
    QCOMPARE(outcome->result->value().data.size(), 3);
}

void TestTrustMRRService::anythingButStatus200Fails_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<FetchError::Kind>("kind");

    const QByteArray valid = SampleStartups::listBody(1);
    const auto raw = [](const FakeHttpScript& script) { return script.actions().first().bytes; };
    QTest::newRow("200 with HTML") << raw(
        FakeHttpScript::response(200, "<html>oops</html>", {{"Content-Type", "text/html"}}))
                                   << FetchError::Kind::Decoding;
    QTest::newRow("200 with an empty body")
        << raw(FakeHttpScript::json(200, "")) << FetchError::Kind::Decoding;
    QTest::newRow("201 with a valid body")
        << raw(FakeHttpScript::json(201, valid)) << FetchError::Kind::BadStatus;
    QTest::newRow("204") << raw(FakeHttpScript::response(204, {})) << FetchError::Kind::BadStatus;
    QTest::newRow("401 with a valid body")
        << raw(FakeHttpScript::json(401, valid)) << FetchError::Kind::BadStatus;
    QTest::newRow("404 with a valid body")
        << raw(FakeHttpScript::json(404, valid)) << FetchError::Kind::BadStatus;
    QTest::newRow("500 with a valid body")
        << raw(FakeHttpScript::json(500, valid)) << FetchError::Kind::BadStatus;
    QTest::newRow("302 without Location")
        << raw(FakeHttpScript::json(302, valid)) << FetchError::Kind::BadStatus;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << FetchError::Kind::Transport;
}

void TestTrustMRRService::anythingButStatus200Fails()
{
    QFETCH(QByteArray, response);
    QFETCH(FetchError::Kind, kind);

    m_server->setHandler(
        [response](const RecordedRequest&) { return FakeHttpScript().write(response).close(); });
    const auto list = fetchList(u"key"_s);
    QVERIFY(finished(list));
    QVERIFY(!list->result->ok());
    QCOMPARE(list->result->error().kind, kind);

    const auto single = fetchOne(u"key"_s, u"brisklet"_s);
    QVERIFY(finished(single));
    QVERIFY(!single->result->ok());
    QCOMPARE(single->result->error().kind, kind);
}

void TestTrustMRRService::closedPortFails()
{
    m_server->stopListening();
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY(!outcome->result->ok());
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Transport);
}

void TestTrustMRRService::idleTimeoutFires()
{
    m_service->setIdleTimeout(300ms);
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    QElapsedTimer timer;
    timer.start();
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY(!outcome->result->ok());
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Timeout);
    QVERIFY(timer.elapsed() >= 250);
}

void TestTrustMRRService::envelopedAndBareSingleBodiesGiveTheSameRecord()
{
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::singleBody()));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::detailBody()));
    const auto enveloped = fetchOne(u"key"_s, u"brisklet"_s);
    QVERIFY(finished(enveloped));
    const auto bare = fetchOne(u"key"_s, u"brisklet"_s);
    QVERIFY(finished(bare));
    QVERIFY2(enveloped->result->ok(), failureText(*enveloped->result).constData());
    QVERIFY2(bare->result->ok(), failureText(*bare->result).constData());
    QCOMPARE(enveloped->result->value(), SampleStartups::detailStartup());
    QCOMPARE(bare->result->value(), SampleStartups::detailStartup());
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/api/v1/startups/brisklet"));
}

void TestTrustMRRService::envelopedStartupWithoutRevenueFailsWithTheBareError()
{
    const QByteArray body = R"({"data":{"name":"A","slug":"a"}})";
    m_server->enqueue(FakeHttpScript::json(200, body));
    const auto outcome = fetchOne(u"key"_s, u"a"_s);
    QVERIFY(finished(outcome));
    QVERIFY(!outcome->result->ok());
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Decoding);
    QCOMPARE(outcome->result->error().message, decodeStartup(body).error().toString());
    QCOMPARE(outcome->result->error().message, u"name: required value is missing"_s);
}

void TestTrustMRRService::slugIsOnePathSegment_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("plain") << u"brisklet"_s << QByteArray("/api/v1/startups/brisklet");
    QTest::newRow("blank") << u"my app"_s << QByteArray("/api/v1/startups/my%20app");
    QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/v1/startups/a%2Fb");
    QTest::newRow("query mark") << u"x?page=2"_s << QByteArray("/api/v1/startups/x%3Fpage%3D2");
    QTest::newRow("hash") << u"x#top"_s << QByteArray("/api/v1/startups/x%23top");
    QTest::newRow("percent") << u"a%2Fb"_s << QByteArray("/api/v1/startups/a%252Fb");
    QTest::newRow("climbing") << u"../x"_s << QByteArray("/api/v1/startups/..%2Fx");
    QTest::newRow("climbing twice") << u"../../admin"_s << QByteArray("/api/v1/startups/..%2F..%2Fadmin");
    QTest::newRow("backslash") << u"..\\x"_s << QByteArray("/api/v1/startups/..%5Cx");
    QTest::newRow("three dots") << u"..."_s << QByteArray("/api/v1/startups/...");
    QTest::newRow("unicode") << u"数据桥"_s << QByteArray("/api/v1/startups/%E6%95%B0%E6%8D%AE%E6%A1%A5");
    QTest::newRow("unreserved kept") << u"a-b_c.d~e"_s << QByteArray("/api/v1/startups/a-b_c.d~e");
}

void TestTrustMRRService::slugIsOnePathSegment()
{
    QFETCH(QString, slug);
    QFETCH(QByteArray, target);

    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::detailBody()));
    const auto outcome = fetchOne(u"key"_s, slug);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().target, target);
}

void TestTrustMRRService::slugsThatNameAnotherEndpointAreRefused_data()
{
    QTest::addColumn<QString>("slug");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << u"."_s;
    QTest::newRow("dot dot") << u".."_s;
}

void TestTrustMRRService::slugsThatNameAnotherEndpointAreRefused()
{
    QFETCH(QString, slug);
    const auto outcome = fetchOne(u"key"_s, slug);
    QCOMPARE(outcome->calls, 0);
    QVERIFY(finished(outcome));
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::BadUrl);
    QCOMPARE(m_server->connectionCount(), 0);
}

void TestTrustMRRService::basePathPrefixIsKept()
{
    m_service->setBaseUrl(m_server->url().resolved(QUrl(u"/proxy/trust/"_s)));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::detailBody()));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    QVERIFY(finished(fetchOne(u"key"_s, u"a b"_s)));
    QVERIFY(finished(fetchList(u"key"_s)));
    QCOMPARE(m_server->requests().at(0).target, QByteArray("/proxy/trust/api/v1/startups/a%20b"));
    QCOMPARE(m_server->requests().at(1).path(), QByteArray("/proxy/trust/api/v1/startups"));
}

void TestTrustMRRService::badBaseUrlFailsOnALaterTurn_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::newRow("empty") << QUrl();
    QTest::newRow("relative") << QUrl(u"trustmrr.com"_s);
    QTest::newRow("other scheme") << QUrl(u"ftp://127.0.0.1/"_s);
    QTest::newRow("file") << QUrl(u"file:///etc/passwd"_s);
}

void TestTrustMRRService::badBaseUrlFailsOnALaterTurn()
{
    QFETCH(QUrl, base);
    m_service->setBaseUrl(base);
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"a"_s);
    QCOMPARE(list->calls, 0);
    QCOMPARE(single->calls, 0);
    QVERIFY(finished(list));
    QVERIFY(finished(single));
    QCOMPARE(list->result->error().kind, FetchError::Kind::BadUrl);
    QCOMPARE(single->result->error().kind, FetchError::Kind::BadUrl);
}

void TestTrustMRRService::clearTextOnlyToThisMachine_data()
{
    QTest::addColumn<QUrl>("base");
    QTest::addColumn<bool>("sent");

    QTest::newRow("https elsewhere") << QUrl(u"https://trustmrr.example"_s) << true;
    QTest::newRow("http elsewhere") << QUrl(u"http://trustmrr.example"_s) << false;
    QTest::newRow("http to a private address") << QUrl(u"http://10.0.0.5:8080"_s) << false;
    QTest::newRow("http to an IPv6 address") << QUrl(u"http://[2001:db8::1]/"_s) << false;
    QTest::newRow("http to a name starting with localhost")
        << QUrl(u"http://localhost.trustmrr.example"_s) << false;
    QTest::newRow("http to a name starting with 127") << QUrl(u"http://127.0.0.1.example"_s) << false;
    QTest::newRow("http to 127.0.0.1") << QUrl(u"http://127.0.0.1:8080"_s) << true;
    QTest::newRow("http elsewhere in 127/8") << QUrl(u"http://127.45.6.7:8080"_s) << true;
    QTest::newRow("http to ::1") << QUrl(u"http://[::1]:8080"_s) << true;
    QTest::newRow("http to localhost") << QUrl(u"http://LocalHost:8080/proxy/"_s) << true;
}

void TestTrustMRRService::clearTextOnlyToThisMachine()
{
    QFETCH(QUrl, base);
    QFETCH(bool, sent);

    // Every request goes to the fake server as a proxy: nothing leaves this machine, and the
    // proxy sees whatever would have been sent.
    m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, m_server->port()));
    m_service->setBaseUrl(base);
    const auto list = fetchList(u"secret-key"_s);
    const auto single = fetchOne(u"secret-key"_s, u"a"_s);
    QCOMPARE(list->calls, 0);
    QVERIFY(finished(list));
    QVERIFY(finished(single));
    QVERIFY(!list->result->ok());
    if (sent) {
        QVERIFY(!m_server->requests().isEmpty());
        QVERIFY(list->result->error().kind != FetchError::Kind::InsecureUrl);
        const QByteArray target = m_server->requests().constFirst().target;
        QVERIFY2(base.scheme() == u"https"_s ? m_server->requests().constFirst().method == "CONNECT"
                                             : target.startsWith("http://"),
            target.constData());
    } else {
        QCOMPARE(list->result->error().kind, FetchError::Kind::InsecureUrl);
        QCOMPARE(single->result->error().kind, FetchError::Kind::InsecureUrl);
        QVERIFY2(list->result->error().message.contains(u"https"_s), failureText(*list->result).constData());
        QCOMPARE(m_server->connectionCount(), 0);
    }
}

void TestTrustMRRService::keyWithControlCharactersIsNeverSent_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("CR LF and a header") << u"sk\r\nX-Injected: 1"_s;
    QTest::newRow("LF") << u"sk\n"_s;
    QTest::newRow("CR") << u"\rsk"_s;
    QTest::newRow("NUL") << QString(u"sk\0x"_s);
    QTest::newRow("tab") << u"sk\tx"_s;
    QTest::newRow("DEL") << u"sk\x7f"_s;
    QTest::newRow("C1 next line") << u"sk\u0085"_s;
}

void TestTrustMRRService::keyWithControlCharactersIsNeverSent()
{
    QFETCH(QString, key);
    const auto list = fetchList(key);
    const auto single = fetchOne(key, u"a"_s);
    QCOMPARE(list->calls, 0);
    QVERIFY(finished(list));
    QVERIFY(finished(single));
    QCOMPARE(list->result->error().kind, FetchError::Kind::InvalidKey);
    QCOMPARE(single->result->error().kind, FetchError::Kind::InvalidKey);
    QVERIFY(!list->result->error().message.contains(key));
    QCOMPARE(m_server->connectionCount(), 0);
}

void TestTrustMRRService::crossOriginRedirectIsRefused()
{
    FakeHttpServer elsewhere; // same host, other port: another origin
    elsewhere.enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    const QByteArray location = elsewhere.url().resolved(QUrl(u"/api/v1/startups?page=1"_s)).toEncoded();
    m_server->enqueue(FakeHttpScript::response(302, {}, {{"Location", location}}));
    m_server->enqueue(FakeHttpScript::response(307, {}, {{"Location", location}}));
    // A same-origin hop first, then away.
    m_server->enqueue(FakeHttpScript::response(302, {}, {{"Location", "/api/v1/startups/hop"}}));
    m_server->enqueue(FakeHttpScript::response(302, {}, {{"Location", location}}));

    const auto list = fetchList(u"secret-key"_s);
    QVERIFY(finished(list));
    QVERIFY(!list->result->ok());
    QCOMPARE(list->result->error().kind, FetchError::Kind::RedirectRefused);
    const auto single = fetchOne(u"secret-key"_s, u"a"_s);
    QVERIFY(finished(single));
    QCOMPARE(single->result->error().kind, FetchError::Kind::RedirectRefused);
    const auto hopped = fetchOne(u"secret-key"_s, u"b"_s);
    QVERIFY(finished(hopped));
    QCOMPARE(hopped->result->error().kind, FetchError::Kind::RedirectRefused);
    QCOMPARE(m_server->requests().size(), 4);

    QCOMPARE(elsewhere.connectionCount(), 0);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestTrustMRRService::sameOriginRedirectIsFollowed()
{
    m_server->enqueue(FakeHttpScript::response(301, {}, {{"Location", "/api/v1/startups/renamed"}}));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::detailBody()));
    const auto outcome = fetchOne(u"key"_s, u"old-name"_s);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());
    QCOMPARE(m_server->requests().size(), 2);
    QCOMPARE(m_server->requests().at(1).target, QByteArray("/api/v1/startups/renamed"));
    QCOMPARE(m_server->requests().at(1).header("Authorization"), QByteArray("Bearer key"));
}

void TestTrustMRRService::callsRunIndependently()
{
    // The list answer comes last although it was asked first.
    m_server->setHandler([](const RecordedRequest& request) {
        return request.path() == "/api/v1/startups"
            ? FakeHttpScript().wait(100).append(FakeHttpScript::json(200, SampleStartups::listBody(2)))
            : FakeHttpScript::json(200, SampleStartups::detailBody());
    });
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"brisklet"_s);
    QVERIFY(finished(single));
    QCOMPARE(list->calls, 0);
    QVERIFY(finished(list));
    QCOMPARE(list->result->value(), SampleStartups::listResponse(2));
    QCOMPARE(single->result->value(), SampleStartups::detailStartup());
}

void TestTrustMRRService::destroyedContextGetsNoCallbackAndTheRequestIsAborted()
{
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    auto context = std::make_unique<QObject>();
    QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
    const auto outcome = fetchList(u"key"_s, 0, 100000, 1, 50, context.get());
    QVERIFY(received.wait());
    QCOMPARE(m_server->openConnectionCount(), 1);
    context.reset();
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    QTest::qWait(0);
    QCOMPARE(outcome->calls, 0);
}

void TestTrustMRRService::destroyedContextGetsNoImmediateFailure()
{
    auto context = std::make_unique<QObject>();
    const auto badKey = fetchList(u"a\nb"_s, 0, 100000, 1, 50, context.get());
    const auto badSlug = fetchOne(u"key"_s, u".."_s, context.get());
    context.reset();
    // A later call on the same service still reports: its callback comes after the dropped ones.
    const auto after = fetchOne(u"a\nb"_s, u"x"_s);
    QVERIFY(finished(after));
    QCOMPARE(badKey->calls, 0);
    QCOMPARE(badSlug->calls, 0);
}

void TestTrustMRRService::destroyedClientAbortsAndTellsALivingCaller_data()
{
    QTest::addColumn<bool>("networkFirst");
    QTest::newRow("service destroyed") << false;
    QTest::newRow("network manager destroyed") << true;
}

void TestTrustMRRService::destroyedClientAbortsAndTellsALivingCaller()
{
    QFETCH(bool, networkFirst);
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"a"_s);
    QTRY_COMPARE(received.size(), 2);
    if (networkFirst) {
        m_network.reset();
    } else {
        m_service.reset();
    }
    // Not from inside the destructor: the caller may be in the middle of something.
    QCOMPARE(list->calls, 0);
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    QVERIFY(finished(list));
    QVERIFY(finished(single));
    QCOMPARE(list->result->error().kind, FetchError::Kind::Cancelled);
    QCOMPARE(single->result->error().kind, FetchError::Kind::Cancelled);
    m_service.reset();
}

void TestTrustMRRService::serviceDestroyedBeforeTheContextWithoutATurn()
{
    // What quitting does: the clients go first, the window right after, no event between.
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    auto context = std::make_unique<QObject>();
    QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
    const auto list = fetchList(u"key"_s, 0, 100000, 1, 50, context.get());
    const auto single = fetchOne(u"key"_s, u"a"_s, context.get());
    QTRY_COMPARE(received.size(), 2);
    m_service.reset();
    context.reset();
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    QTest::qWait(0);
    QCOMPARE(list->calls, 0);
    QCOMPARE(single->calls, 0);
}

QTEST_GUILESS_MAIN(TestTrustMRRService)
#include "tst_trustmrrservice.moc"
