/*
 * Qt Test suite that drives TrustMRRService against local fake HTTP servers and checks both what
 * goes out on the wire and what comes back to the caller. init gives every test a fresh listening
 * FakeHttpServer, a QNetworkAccessManager, a service built on that manager and pointed at the
 * server, and a default context object; cleanup tears them down again. Tests start requests
 * through fetchList and fetchOne, which store the callback's result in a shared Outcome and count
 * how often it ran. They then wait with finished() and compare the recorded requests
 * (m_server->requests()) and the FetchError kind, status and text. The cases cover query and path
 * encoding, headers, status and decoding failures, timeouts, size caps, TLS, base-URL, key and
 * redirect rules, and what happens when the context, service or network manager is destroyed
 * mid-request.
 */
#include "EndlessHttpServer.h"
#include "FakeHttpServer.h"
#include "ProcessMemory.h"
#include "SampleStartups.h"
#include "service/StartupJson.h"
#include "service/TrustMRRService.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Both types are used as QTest data columns and fetched with QFETCH, which needs them registered
// as metatypes.
Q_DECLARE_METATYPE(FetchError::Kind)
Q_DECLARE_METATYPE(FakeHttpScript)

class TestTrustMRRService final : public QObject
{
    Q_OBJECT

private:
    // Holds what one callback delivered. It is kept behind a shared_ptr so the callback lambda and
    // the test share it, and the lambda can still write to it even after the helper that created
    // it has returned.
    template<class T>
    struct Outcome
    {
        // Stays empty until the callback runs, so tests dereference it only after finished() has
        // returned true.
        std::optional<FetchResult<T>> result;
        // Number of callback runs. A test expects exactly one; reading 0 right after the call
        // shows the callback was not invoked from inside the call itself.
        int calls = 0;
    };

    // Defaults give the first row of listRequestAsSentOnTheWire_data with a limit of 50. A null
    // context means m_context.
    std::shared_ptr<Outcome<TrustMRRResponse>> fetchList(const QString& key, qint64 min = 0,
        qint64 max = 100000, qint64 page = 1, qint64 limit = 50, const QObject* context = nullptr);
    // A null context means m_context, whose life spans the whole test.
    std::shared_ptr<Outcome<Startup>> fetchOne(
        const QString& key, const QString& slug, const QObject* context = nullptr);
    // A list request and a lookup, both answered with `answer`: their errors, or none when either
    // did not end once or succeeded.
    QList<FetchError> failuresOfBoth(const FakeHttpScript& answer);

    // Recreated in init, so queued scripts, handlers and recorded requests never carry over
    // between tests.
    std::unique_ptr<FakeHttpServer> m_server;
    // The service is constructed on *m_network. destroyedClientAbortsAndTellsALivingCaller resets
    // this while the service still exists.
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<TrustMRRService> m_service;
    // The default callback context. Tests that check context lifetime pass their own object
    // instead.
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
    void tricklingAnswerEndsAtTheDeadline();
    void oversizedAnswerIsCutOff_data();
    void oversizedAnswerIsCutOff();
    void endlessAnswerIsNotReadPastTheCap_data();
    void endlessAnswerIsNotReadPastTheCap();
    void failuresSayTheirCause_data();
    void failuresSayTheirCause();
    void untrustedCertificateIsATlsFailure();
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

// qWaitFor spins the event loop for up to 10 s, which also delivers callbacks queued for a later
// turn. The result is true only if the callback has run and has run exactly once by the moment the
// wait ends, so a duplicate delivered by then also fails.
template<class T>
bool finished(const std::shared_ptr<T>& outcome)
{
    return QTest::qWaitFor([&] { return outcome->calls > 0; }, 10000) && outcome->calls == 1;
}

// Gives QVERIFY2 a readable reason when a request that should succeed failed. The bytes are empty
// on success.
template<class T>
QByteArray failureText(const FetchResult<T>& result)
{
    return result.ok() ? QByteArray() : result.error().message.toUtf8();
}

} // namespace

// The server must be listening before its url() is handed to the service. A failed QVERIFY here
// fails the test before its body runs.
void TestTrustMRRService::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    QVERIFY(m_server->isListening());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_service = std::make_unique<TrustMRRService>(*m_network);
    m_service->setBaseUrl(m_server->url());
    m_context = std::make_unique<QObject>();
}

// Tears down in the reverse order of creation, context first so no late callback finds a live
// context. Some tests have already reset members, and reset on a null pointer does nothing.
void TestTrustMRRService::cleanup()
{
    m_context.reset();
    m_service.reset();
    m_network.reset();
    m_server.reset();
}

// The lambda captures the shared_ptr by value, so the Outcome stays alive for as long as the
// service keeps the callback.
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

// Same pattern as fetchList, for a single lookup by slug.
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

// The handler returns the same script for every request, so the list request and the lookup
// receive identical bytes. Both are started before either wait, so they run at the same time.
// Returning an empty list covers a timeout, a double call and an unexpected success alike, which
// lets callers check everything with QCOMPARE(errors.size(), 2).
QList<FetchError> TestTrustMRRService::failuresOfBoth(const FakeHttpScript& answer)
{
    m_server->setHandler([answer](const RecordedRequest&) { return answer; });
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"brisklet"_s);
    if (!finished(list) || !finished(single) || list->result->ok() || single->result->ok()) {
        return {};
    }
    return {list->result->error(), single->result->error()};
}

// Each row gives the exact request target expected for the bounds and page. Parameters appear in
// the order minRevenue, maxRevenue, limit, page.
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
    // The service passes min above max through unchanged and writes the full qint64 range in
    // decimal, including the most negative value.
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
    // A key with a space and Cyrillic letters shows that the Authorization header carries the
    // key's UTF-8 bytes unaltered after "Bearer ".
    const auto outcome = fetchList(u"sk_live_Ab9 Ключ"_s, min, max, page, 50);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());

    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, target);
    QCOMPARE(request.header("Authorization"), "Bearer " + u"sk_live_Ab9 Ключ"_s.toUtf8());
    // A GET sends no body and no body framing headers.
    QVERIFY(request.body.isEmpty());
    QVERIFY(!request.hasHeader("Content-Length"));
    QVERIFY(!request.hasHeader("Transfer-Encoding"));
}

// Compares the sorted header-name lists of a plain GET from the same manager and of a service
// request. The service may add only Authorization; duplicates would also show up as a mismatch.
void TestTrustMRRService::onlyTheAuthorizationHeaderIsOurs()
{
    // Whatever the HTTP stack adds by itself to a plain GET is the baseline.
    m_server->enqueue(FakeHttpScript::json(200, "{}"));
    // Sent straight through the manager, so it is the first recorded request and the service's
    // request is the second.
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
    // Logs what was sent for inspection while never printing the key itself.
    for (const auto& [name, value] : m_server->requests().at(1).headers) {
        qInfo("sent %s: %s", name.constData(), name == "Authorization" ? "(key)" : value.constData());
    }
}

void TestTrustMRRService::listPageDecodes()
{
    // The body is split at 5000 bytes into two chunks, so decoding must wait for the whole chunked
    // body. The Content-Type carries a charset parameter that must be accepted.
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
    // This body has no meta object, according to the assertions below. The page still decodes,
    // with meta left unset and all three records kept.
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(3, 0, 0, 1, false, false)));
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY2(outcome->result->ok(), failureText(*outcome->result).constData());
    QVERIFY(!outcome->result->value().meta.has_value());
    QCOMPARE(outcome->result->value().data.size(), 3);
}

// Each row holds raw response bytes, taken from the first action of a script. The test writes them
// and closes, so status line and headers reach the client exactly as built.
void TestTrustMRRService::anythingButStatus200Fails_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<FetchError::Kind>("kind");

    const QByteArray valid = SampleStartups::listBody(1);
    // Only the first action's bytes are used, so the raw response must be built as a single write.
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
    // A 3xx without Location is not followed; it ends as a plain bad status.
    QTest::newRow("302 without Location")
        << raw(FakeHttpScript::json(302, valid)) << FetchError::Kind::BadStatus;
    // An SSH banner is not an HTTP response at all, so it fails at the transport level rather than
    // on status.
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << FetchError::Kind::Transport;
}

void TestTrustMRRService::anythingButStatus200Fails()
{
    QFETCH(QByteArray, response);
    QFETCH(FetchError::Kind, kind);

    // write then close means the body ends when the connection does, which also covers bodies sent
    // without a length.
    const QList<FetchError> errors = failuresOfBoth(FakeHttpScript().write(response).close());
    QCOMPARE(errors.size(), 2);
    for (const FetchError& error : errors) {
        QCOMPARE(error.kind, kind);
    }
}

// With nothing listening on the port the connection is refused. The error names the base URL's
// host, 127.0.0.1.
void TestTrustMRRService::closedPortFails()
{
    m_server->stopListening();
    const auto outcome = fetchList(u"key"_s);
    QVERIFY(finished(outcome));
    QVERIFY(!outcome->result->ok());
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::ConnectionRefused);
    QCOMPARE(outcome->result->error().host, u"127.0.0.1"_s);
}

// The head declares 1000 body bytes but none follow, so the reply stalls until the 300 ms idle
// timeout fires. The 250 ms floor leaves slack for timer coarseness.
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

// 150 single bytes at 100 ms each would take 15 s. With a 600 ms deadline, elapsed must be at
// least 550 ms (timer slack) and below 5000 ms, so the 5 s idle timeout cannot be what ended it.
void TestTrustMRRService::tricklingAnswerEndsAtTheDeadline()
{
    // One byte every 100 ms: the idle timeout never fires, the deadline does.
    m_service->setIdleTimeout(5s);
    m_service->setTotalDeadline(600ms);
    m_server->setHandler([](const RecordedRequest&) {
        FakeHttpScript trickle = FakeHttpScript::head(200, {{"Content-Length", "100000"}});
        for (int i = 0; i < 150; ++i) {
            trickle.write(" ").wait(100);
        }
        return trickle;
    });
    QElapsedTimer timer;
    timer.start();
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"brisklet"_s);
    QVERIFY(finished(list));
    QVERIFY(finished(single));
    const qint64 elapsed = timer.elapsed();
    for (const FetchError& error : {list->result->error(), single->result->error()}) {
        QCOMPARE(error.kind, FetchError::Kind::Timeout);
    }
    QVERIFY2(elapsed >= 550 && elapsed < 5000, QByteArray::number(elapsed).constData());
    // Connections must be closed after the deadline fires, not left open to trickle on.
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
}

void TestTrustMRRService::oversizedAnswerIsCutOff_data()
{
    QTest::addColumn<FakeHttpScript>("answer");

    // Each endless body sends more than the cap and then keeps the connection open.
    const QByteArray block(qsizetype(256) * 1024, 'x');
    // Enough 256 KiB blocks to pass the cap by 8 blocks. With a cap of, say, 8 MiB that is 32 + 8
    // = 40 blocks, 2 MiB past it.
    const int blocks = static_cast<int>(TrustMRRService::maxResponseBytes / block.size()) + 8;
    // hold() keeps the connection open afterwards, so the only thing that can end the read is the
    // cap, never end-of-stream.
    const auto endless = [&](FakeHttpScript script, bool chunked) {
        for (int i = 0; i < blocks; ++i) {
            if (chunked) {
                script.chunk(block);
            } else {
                script.write(block);
            }
        }
        return script.hold();
    };
    // The declared length alone exceeds the cap by one byte and no body follows, so the refusal
    // must come from the header.
    QTest::newRow("declared length above the cap") << FakeHttpScript::head(
        200, {{"Content-Length", QByteArray::number(TrustMRRService::maxResponseBytes + 1)}})
                                                          .hold();
    QTest::newRow("endless chunked body")
        << endless(FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}}), true);
    QTest::newRow("endless body without a length")
        << endless(FakeHttpScript::head(200, {{"Connection", "close"}}), false);
    // The cap also bounds the body read for an error status: it ends as TooLarge, not BadStatus.
    QTest::newRow("error status with an endless body")
        << endless(FakeHttpScript::head(500, {{"Transfer-Encoding", "chunked"}}), true);
}

void TestTrustMRRService::oversizedAnswerIsCutOff()
{
    QFETCH(FakeHttpScript, answer);
    const QList<FetchError> errors = failuresOfBoth(answer);
    QCOMPARE(errors.size(), 2);
    for (const FetchError& error : errors) {
        QCOMPARE(error.kind, FetchError::Kind::TooLarge);
    }
    // Both requests let go of their connections rather than reading on.
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
}

void TestTrustMRRService::endlessAnswerIsNotReadPastTheCap_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<bool>("lookup");

    // A body with no length and no chunking, delimited only by the connection closing.
    const QByteArray untilClosed
        = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
    QTest::newRow("list page, body until closed") << untilClosed << false;
    QTest::newRow("lookup, body until closed") << untilClosed << true;
}

void TestTrustMRRService::endlessAnswerIsNotReadPastTheCap()
{
    QFETCH(QByteArray, head);
    QFETCH(bool, lookup);
    // A server that sends as fast as it is read: the socket is no longer read once the cap is
    // reached, so what it could send is the cap and the sockets' buffers, however long it goes on.
    EndlessHttpServer endless(head, QByteArray(qsizetype(1) << 20, ' '));
    m_service->setBaseUrl(endless.url());
    // Peak memory is checked only when the platform reports meaningful figures and the peak could
    // be reset; otherwise only the byte count is checked.
    const bool measurable = ProcessMemory::isMeaningful() && ProcessMemory::resetPeak();
    const std::optional<qint64> before = ProcessMemory::peakResidentBytes();
    endless.blockEventLoopOnceFlowing(this, 500);
    std::optional<FetchError> error;
    if (lookup) {
        const auto single = fetchOne(u"key"_s, u"brisklet"_s);
        QVERIFY(finished(single));
        QVERIFY(!single->result->ok());
        error = single->result->error();
    } else {
        const auto list = fetchList(u"key"_s);
        QVERIFY(finished(list));
        QVERIFY(!list->result->ok());
        error = list->result->error();
    }
    QCOMPARE(error->kind, FetchError::Kind::TooLarge);
    QTRY_VERIFY(endless.isDone());
    // The sockets' buffers on both sides: a few megabytes on loopback.
    constexpr qint64 margin = qint64(16) << 20;
    // Bytes the server managed to send must stay near the cap, so the client must have stopped
    // reading its socket.
    QVERIFY2(endless.bytesSent() < TrustMRRService::maxResponseBytes + margin,
        QByteArray::number(endless.bytesSent()).constData());
    if (measurable && before) {
        // A missing later reading counts as 0, which keeps grown small and lets the check pass.
        const qint64 grown = ProcessMemory::peakResidentBytes().value_or(0) - *before;
        QVERIFY2(grown < TrustMRRService::maxResponseBytes + margin, QByteArray::number(grown).constData());
    }
}

void TestTrustMRRService::failuresSayTheirCause_data()
{
    QTest::addColumn<FakeHttpScript>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("serverText");
    // -1 stands for no Retry-After at all, matching value_or(-1) in the test.
    QTest::addColumn<qint64>("retryAfterSeconds"); // -1: none

    QTest::newRow("401 with the server's reason")
        << FakeHttpScript::json(401, R"({"error":"Invalid API key"})") << 401 << u"Invalid API key"_s
        << qint64(-1);
    // The reason is also found in a nested error.message object.
    QTest::newRow("403 with a nested message")
        << FakeHttpScript::json(403, R"({"error":{"code":7,"message":"Key revoked"}})") << 403
        << u"Key revoked"_s << qint64(-1);
    QTest::newRow("429 with a wait in seconds") << FakeHttpScript::response(
        429, R"({"message":"Slow down"})", {{"Content-Type", "application/json"}, {"Retry-After", "30"}})
                                                << 429 << u"Slow down"_s << qint64(30);
    // A Retry-After that is not a number gives no wait, and an empty body gives an empty
    // serverText.
    QTest::newRow("429 with an unreadable wait")
        << FakeHttpScript::response(429, {}, {{"Retry-After", "soon"}}) << 429 << QString() << qint64(-1);
    // Expected text "database[31m down": ESC is removed but the printable "[31m" stays, the double
    // space becomes one, and the trailing CR LF is dropped.
    QTest::newRow("500 in plain text with control characters") << FakeHttpScript::response(
        500, "database\x1b[31m  down\r\n", {{"Content-Type", "text/plain; charset=utf-8"}})
                                                               << 500 << u"database[31m down"_s << qint64(-1);
    // An HTML page yields no server text at all.
    QTest::newRow("502 page from a proxy says nothing") << FakeHttpScript::response(
        502, "<html><body>Bad gateway</body></html>", {{"Content-Type", "text/html"}})
                                                        << 502 << QString() << qint64(-1);
    // U+202E and U+202C are stripped, and the remaining characters stay in their stored order.
    QTest::newRow("bidirectional controls in the reason")
        << FakeHttpScript::json(400, "{\"error\":\"bad \u202Etupni\u202C value\"}") << 400
        << u"bad tupni value"_s << qint64(-1);
}

void TestTrustMRRService::failuresSayTheirCause()
{
    QFETCH(FakeHttpScript, answer);
    QFETCH(int, status);
    QFETCH(QString, serverText);
    QFETCH(qint64, retryAfterSeconds);
    const QList<FetchError> errors = failuresOfBoth(answer);
    QCOMPARE(errors.size(), 2);
    for (const FetchError& error : errors) {
        QCOMPARE(error.kind, FetchError::Kind::BadStatus);
        QCOMPARE(error.status, status);
        QCOMPARE(error.serverText, serverText);
        // A missing retryAfter becomes -1 seconds, so absence compares equal to the -1 in the
        // data.
        QCOMPARE(error.retryAfter.value_or(std::chrono::seconds(-1)).count(), retryAfterSeconds);
        QCOMPARE(error.host, u"127.0.0.1"_s);
    }
}

// A TLS server whose certificate (made once for the model-stream tests) is signed by a CA that
// nothing here trusts.
void TestTrustMRRService::untrustedCertificateIsATlsFailure()
{
    // Without a TLS backend neither the server nor the client can run a handshake.
    if (!QSslSocket::supportsSsl()) {
        QSKIP("no TLS backend here");
    }
    QFile certificateFile(QFINDTESTDATA(u"../analysis/tls/server.pem"_s));
    QFile keyFile(QFINDTESTDATA(u"../analysis/tls/server-key.pem"_s));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(&certificateFile, QSsl::Pem));
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
    // The server does not ask the client for a certificate, so only the client's check of the
    // server can fail.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    QSslServer server;
    server.setSslConfiguration(configuration);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    QUrl url(u"https://127.0.0.1"_s);
    url.setPort(server.serverPort());
    m_service->setBaseUrl(url);
    const auto list = fetchList(u"key"_s);
    QVERIFY(finished(list));
    // The client rejects the server's certificate, and that is reported as Tls rather than as a
    // transport error.
    QCOMPARE(list->result->error().kind, FetchError::Kind::Tls);
}

// Scripts are served in queue order, and each lookup is awaited before the next starts, so the
// enveloped body answers the first request and the bare one the second. Both must decode to the
// same Startup.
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
    // The enveloped object lacks required fields, so decoding the envelope fails.
    const QByteArray body = R"({"data":{"name":"A","slug":"a"}})";
    m_server->enqueue(FakeHttpScript::json(200, body));
    const auto outcome = fetchOne(u"key"_s, u"a"_s);
    QVERIFY(finished(outcome));
    QVERIFY(!outcome->result->ok());
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Decoding);
    // The reported message is the error from decoding the whole body as a bare record. Its top
    // level has no name, which gives "name: required value is missing".
    QCOMPARE(outcome->result->error().message, decodeStartup(body).error().toString());
    QCOMPARE(outcome->result->error().message, u"name: required value is missing"_s);
}

// The slug must end up as one escaped path segment. '/', '?', '=', '#', '%' and '\\' are
// percent-encoded, so ".." inside a longer segment is never resolved; "..." and unreserved
// characters stay as they are; non-ASCII is sent as percent-encoded UTF-8.
void TestTrustMRRService::slugIsOnePathSegment_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("plain") << u"brisklet"_s << QByteArray("/api/v1/startups/brisklet");
    QTest::newRow("blank") << u"my app"_s << QByteArray("/api/v1/startups/my%20app");
    QTest::newRow("slash") << u"a/b"_s << QByteArray("/api/v1/startups/a%2Fb");
    QTest::newRow("query mark") << u"x?page=2"_s << QByteArray("/api/v1/startups/x%3Fpage%3D2");
    QTest::newRow("hash") << u"x#top"_s << QByteArray("/api/v1/startups/x%23top");
    // An existing escape is encoded again: '%' becomes %25, so a%2Fb goes out as a%252Fb.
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

// An empty slug, "." or ".." would resolve to the list endpoint or above it, so these are refused
// outright.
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
    // The refusal is not delivered from inside fetchStartup; it arrives on a later turn, and no
    // connection is ever opened.
    QCOMPARE(outcome->calls, 0);
    QVERIFY(finished(outcome));
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::BadSlug);
    QCOMPARE(m_server->connectionCount(), 0);
}

void TestTrustMRRService::basePathPrefixIsKept()
{
    // The base has a path with a trailing slash, and the API path is appended under it rather than
    // replacing it.
    m_service->setBaseUrl(m_server->url().resolved(QUrl(u"/proxy/trust/"_s)));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::detailBody()));
    m_server->enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    QVERIFY(finished(fetchOne(u"key"_s, u"a b"_s)));
    QVERIFY(finished(fetchList(u"key"_s)));
    QCOMPARE(m_server->requests().at(0).target, QByteArray("/proxy/trust/api/v1/startups/a%20b"));
    // path() leaves out the query, so the prefix is checked on its own.
    QCOMPARE(m_server->requests().at(1).path(), QByteArray("/proxy/trust/api/v1/startups"));
}

// An empty URL, a relative one with no scheme, and the ftp and file schemes are all rejected with
// BadUrl.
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
    // Zero right after the calls shows the failure is queued for a later event-loop turn, not
    // delivered during the call.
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

    // Sent: https to any host, and http only to loopback, that is 127/8, ::1 and "localhost" in
    // any case. Refused: http to anything else, including private and IPv6 addresses and names
    // that merely start with "localhost" or "127".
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
        // The message must mention https. No connection is made, not even to the proxy.
        QVERIFY2(list->result->error().message.contains(u"https"_s), failureText(*list->result).constData());
        QCOMPARE(m_server->connectionCount(), 0);
    }
}

// Each key holds a character that must not reach a header: CR and LF, which could add a header
// line, NUL, tab, DEL and the C1 next-line U+0085.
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
    // The error message must not echo the rejected key.
    QVERIFY(!list->result->error().message.contains(key));
    QCOMPARE(m_server->connectionCount(), 0);
}

void TestTrustMRRService::crossOriginRedirectIsRefused()
{
    // Same host but another port, and therefore another origin.
    FakeHttpServer elsewhere; // same host, other port: another origin
    elsewhere.enqueue(FakeHttpScript::json(200, SampleStartups::listBody(1)));
    const QByteArray location = elsewhere.url().resolved(QUrl(u"/api/v1/startups?page=1"_s)).toEncoded();
    // Four scripts: a 302 away for the list, a 307 away for lookup "a", then for lookup "b" a
    // same-origin 302 that is followed and then a 302 away.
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
    // Four requests reach m_server: the three originals plus the followed same-origin hop. Each
    // cross-origin hop is refused before any connection, so elsewhere sees nothing.
    QCOMPARE(m_server->requests().size(), 4);

    QCOMPARE(elsewhere.connectionCount(), 0);
    QVERIFY(elsewhere.requests().isEmpty());
}

void TestTrustMRRService::sameOriginRedirectIsFollowed()
{
    // A same-origin 301 is followed, and the Authorization header goes along to the new path.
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
    // The lookup's callback was not held up waiting for the earlier list request.
    QCOMPARE(list->calls, 0);
    QVERIFY(finished(list));
    QCOMPARE(list->result->value(), SampleStartups::listResponse(2));
    QCOMPARE(single->result->value(), SampleStartups::detailStartup());
}

void TestTrustMRRService::destroyedContextGetsNoCallbackAndTheRequestIsAborted()
{
    // A head with a declared length but no body keeps the request open until the context goes
    // away.
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    auto context = std::make_unique<QObject>();
    QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
    const auto outcome = fetchList(u"key"_s, 0, 100000, 1, 50, context.get());
    // Waits until the request is really at the server before destroying the context.
    QVERIFY(received.wait());
    QCOMPARE(m_server->openConnectionCount(), 1);
    context.reset();
    // Destroying the context must close the connection.
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    // One extra turn of the event loop, so any callback queued for later would have run before the
    // count is checked.
    QTest::qWait(0);
    QCOMPARE(outcome->calls, 0);
}

void TestTrustMRRService::destroyedContextGetsNoImmediateFailure()
{
    auto context = std::make_unique<QObject>();
    // Both of these fail at once, one on the key and one on the slug, and their failures are
    // queued for a later turn.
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
    // Two stalled replies, one each for the list and the lookup.
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    QSignalSpy received(m_server.get(), &FakeHttpServer::requestReceived);
    const auto list = fetchList(u"key"_s);
    const auto single = fetchOne(u"key"_s, u"a"_s);
    // Both requests must have reached the server before the owner is destroyed.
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
    // In the network-manager row this destroys the service after its manager is already gone. In
    // the other row m_service is already null and reset does nothing.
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
    // Both connections must close, and neither callback may run, even after one more turn of the
    // event loop.
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    QTest::qWait(0);
    QCOMPARE(list->calls, 0);
    QCOMPARE(single->calls, 0);
}

// Runs with a QCoreApplication and no GUI, which is enough for networking, timers and signal
// spies.
QTEST_GUILESS_MAIN(TestTrustMRRService)
#include "tst_trustmrrservice.moc"
