#include "FakeHttpServer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The fixture other tests rely on: checked here against Qt's own HTTP client and a raw socket.
class TestFakeHttpServer final : public QObject
{
    Q_OBJECT

private slots:
    void recordsRequestAsSentOnTheWire();
    void keepsConnectionAliveAcrossRequests();
    void answersPipelinedRequestsInOrder();
    void readsChunkedRequestBodies();
    void deliversChunksAsSeparateReads();
    void abortDropsTheConnectionMidBody();
    void headOnlyLeavesTheClientWaiting();
    void stoppedServerRefusesConnections();
    void handlerSeesTheRequest();
};

namespace {

std::unique_ptr<QNetworkReply> get(
    QNetworkAccessManager& network, const QUrl& url, const HttpHeaders& headers = {})
{
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) {
        request.setRawHeader(name, value);
    }
    return std::unique_ptr<QNetworkReply>(network.get(request));
}

QUrl at(const FakeHttpServer& server, const QString& pathAndQuery)
{
    return server.url().resolved(QUrl(pathAndQuery));
}

} // namespace

void TestFakeHttpServer::recordsRequestAsSentOnTheWire()
{
    FakeHttpServer server;
    QVERIFY(server.isListening());
    server.enqueue(FakeHttpScript::json(200, R"({"ok":true})"));
    QNetworkAccessManager network;
    auto reply = get(network, at(server, u"/api/v1/x?b=2&a=-1"_s),
        {{"X-Mixed-Case", "v 1"}, {"X-Blanks", "  inside and after  "}});
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(reply->readAll(), QByteArray(R"({"ok":true})"));

    QCOMPARE(server.requests().size(), 1);
    const RecordedRequest request = server.requests().first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.target, QByteArray("/api/v1/x?b=2&a=-1"));
    QCOMPARE(request.path(), QByteArray("/api/v1/x"));
    QCOMPARE(request.query(), QByteArray("b=2&a=-1"));
    QVERIFY(request.headerNames().contains("X-Mixed-Case"));
    QCOMPARE(request.header("x-mixed-case"), QByteArray("v 1"));
    // Values are trimmed; the raw line keeps every blank the client sent.
    QCOMPARE(request.header("X-Blanks"), QByteArray("inside and after"));
    QCOMPARE(request.headerLine("x-blanks"), QByteArray("X-Blanks:   inside and after  "));
    QVERIFY(request.body.isEmpty());
}

void TestFakeHttpServer::keepsConnectionAliveAcrossRequests()
{
    FakeHttpServer server;
    server.enqueue(FakeHttpScript::json(200, "1"));
    server.enqueue(FakeHttpScript::json(200, "2"));
    QNetworkAccessManager network;
    for (const char* expected : {"1", "2"}) {
        auto reply = get(network, at(server, u"/"_s));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->readAll(), QByteArray(expected));
    }
    QCOMPARE(server.connectionCount(), 1);
    QCOMPARE(server.requests().at(1).connection, 1);
}

void TestFakeHttpServer::answersPipelinedRequestsInOrder()
{
    FakeHttpServer server;
    server.enqueue(FakeHttpScript::response(200, "a").wait(30));
    server.enqueue(FakeHttpScript::response(200, "b"));
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, server.port());
    QByteArray received;
    connect(&socket, &QTcpSocket::readyRead, this, [&] { received += socket.readAll(); });
    socket.write("GET /1 HTTP/1.1\r\nHost: x\r\n\r\nGET /2 HTTP/1.1\r\nHost: x\r\n\r\n");
    QTRY_VERIFY(received.endsWith("\r\n\r\nb"));
    QVERIFY2(received.indexOf("\r\n\r\na") < received.indexOf("\r\n\r\nb"), received.constData());
    QCOMPARE(server.requests().size(), 2);
    QCOMPARE(server.requests().at(1).target, QByteArray("/2"));
}

void TestFakeHttpServer::readsChunkedRequestBodies()
{
    FakeHttpServer server;
    QSignalSpy received(&server, &FakeHttpServer::requestReceived);
    QTcpSocket socket;
    socket.connectToHost(u"127.0.0.1"_s, server.port());
    QVERIFY(socket.waitForConnected(5000)); // the kernel completes the handshake; no event loop needed
    socket.write("POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3;ext=1\r\nabc\r\n");
    socket.flush();
    socket.write("2\r\nde\r\n0\r\nTrailer: t\r\n\r\n");
    QVERIFY(received.wait());
    QCOMPARE(server.requests().first().body, QByteArray("abcde"));
    QCOMPARE(received.first().first().value<RecordedRequest>().method, QByteArray("POST"));
}

void TestFakeHttpServer::deliversChunksAsSeparateReads()
{
    FakeHttpServer server;
    // "中" split between its first byte and the rest, CR and LF in different writes.
    server.enqueue(FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}})
                       .chunk("{\"t\":\"\xe4")
                       .wait(30)
                       .chunk("\xb8\xad\"}\r")
                       .wait(30)
                       .chunk("\n")
                       .endChunks());
    QNetworkAccessManager network;
    auto reply = get(network, at(server, u"/stream"_s));
    QList<QByteArray> pieces;
    connect(reply.get(), &QNetworkReply::readyRead, this, [&] { pieces.append(reply->readAll()); });
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    pieces.append(reply->readAll());
    QCOMPARE(pieces.join(), QByteArray("{\"t\":\"\xe4\xb8\xad\"}\r\n"));
    QVERIFY2(pieces.first() == QByteArray("{\"t\":\"\xe4"), pieces.first().toHex().constData());
}

void TestFakeHttpServer::abortDropsTheConnectionMidBody()
{
    FakeHttpServer server;
    server.enqueue(FakeHttpScript::head(200, {{"Content-Length", "100"}}).write("partial").wait(20).abort());
    QNetworkAccessManager network;
    auto reply = get(network, at(server, u"/"_s));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    // Qt usually reports the reset as RemoteHostClosedError, but now and then as a normal end
    // with the short body; either way the client never gets what the head announced.
    QCOMPARE(reply->readAll(), QByteArray("partial"));
    QCOMPARE(server.requests().size(), 1);
}

void TestFakeHttpServer::headOnlyLeavesTheClientWaiting()
{
    FakeHttpServer server;
    server.enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "10"}}));
    QNetworkAccessManager network;
    QNetworkRequest request(at(server, u"/"_s));
    request.setTransferTimeout(150);
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
}

void TestFakeHttpServer::stoppedServerRefusesConnections()
{
    FakeHttpServer server;
    server.stopListening();
    QVERIFY(!server.isListening());
    QNetworkAccessManager network;
    auto reply = get(network, at(server, u"/"_s));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->error(), QNetworkReply::ConnectionRefusedError);
    QVERIFY(server.requests().isEmpty());
}

void TestFakeHttpServer::handlerSeesTheRequest()
{
    FakeHttpServer server;
    server.setHandler(
        [](const RecordedRequest& request) { return FakeHttpScript::response(200, request.path()); });
    QNetworkAccessManager network;
    auto reply = get(network, at(server, u"/echo/me?q=1"_s));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    QVERIFY(finished.wait());
    QCOMPARE(reply->readAll(), QByteArray("/echo/me"));
}

QTEST_GUILESS_MAIN(TestFakeHttpServer)
#include "tst_fakehttpserver.moc"
