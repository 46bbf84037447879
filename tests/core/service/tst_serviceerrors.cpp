#include "service/ServiceErrors.h"

#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(FetchError::Kind)

// What a failure tells about its cause, from the network stack's error and the server's answer.
class TestServiceErrors final : public QObject
{
    Q_OBJECT

private slots:
    void transportKind_data();
    void transportKind();
    void serverText_data();
    void serverText();
    void retryAfter_data();
    void retryAfter();
};

void TestServiceErrors::transportKind_data()
{
    QTest::addColumn<QNetworkReply::NetworkError>("error");
    QTest::addColumn<FetchError::Kind>("kind");
    QTest::newRow("name does not resolve")
        << QNetworkReply::HostNotFoundError << FetchError::Kind::HostNotFound;
    QTest::newRow("connection refused")
        << QNetworkReply::ConnectionRefusedError << FetchError::Kind::ConnectionRefused;
    QTest::newRow("certificate or handshake")
        << QNetworkReply::SslHandshakeFailedError << FetchError::Kind::Tls;
    QTest::newRow("transfer timeout") << QNetworkReply::OperationCanceledError << FetchError::Kind::Timeout;
    QTest::newRow("socket timeout") << QNetworkReply::TimeoutError << FetchError::Kind::Timeout;
    QTest::newRow("closed by the server")
        << QNetworkReply::RemoteHostClosedError << FetchError::Kind::Transport;
    QTest::newRow("proxy refused") << QNetworkReply::ProxyConnectionRefusedError
                                   << FetchError::Kind::Transport;
}

void TestServiceErrors::transportKind()
{
    QFETCH(QNetworkReply::NetworkError, error);
    QFETCH(FetchError::Kind, kind);
    QCOMPARE(ServiceErrors::transportKind(error), kind);
}

void TestServiceErrors::serverText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");

    const QByteArray json = "application/json";
    QTest::newRow("error string") << QByteArray(R"({"error":"Invalid API key"})") << json
                                  << u"Invalid API key"_s;
    QTest::newRow("error object with a message")
        << QByteArray(R"({"error":{"message":"Rate limit"}})") << json << u"Rate limit"_s;
    QTest::newRow("message string") << QByteArray(R"({"message":"Not here"})") << json << u"Not here"_s;
    QTest::newRow("JSON without either") << QByteArray(R"({"status":"fail"})") << json << QString();
    QTest::newRow("JSON array") << QByteArray(R"(["error"])") << json << QString();
    QTest::newRow("JSON whatever the declared type")
        << QByteArray(R"({"error":"x"})") << QByteArray("text/html") << u"x"_s;
    QTest::newRow("plain text, lines joined")
        << QByteArray("Service\nunavailable \t now\r\n") << QByteArray("text/plain; charset=utf-8")
        << u"Service unavailable now"_s;
    QTest::newRow("HTML page") << QByteArray("<html><h1>502</h1></html>") << QByteArray("text/html")
                               << QString();
    QTest::newRow("plain text too long to be a message")
        << QByteArray(2000, 'a') << QByteArray("text/plain") << QString();
    QTest::newRow("terminal escapes and bidi controls dropped")
        << QByteArray("{\"error\":\"a\\u001b[2Jb \u2067c\u2069 \u202Ed\"}") << json << u"a[2Jb c d"_s;
    QTest::newRow("long reason cut with an ellipsis")
        << (R"({"error":")" + QByteArray(300, 'r') + R"("})") << json
        << QString(ServiceErrors::maxServerTextLength - 1, u'r') + u'…';
    QTest::newRow("cut never splits a surrogate pair") << (R"({"error":")"
        + QByteArray(ServiceErrors::maxServerTextLength - 2, 'r') + "\xF0\x9F\x98\x80" + QByteArray(20, 'r')
        + R"("})") << json << QString(ServiceErrors::maxServerTextLength - 2, u'r') + u'…';
}

void TestServiceErrors::serverText()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    QCOMPARE(ServiceErrors::serverText(body, contentType), text);
}

void TestServiceErrors::retryAfter_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("seconds"); // -1: no wait known

    QTest::newRow("seconds") << QByteArray("120") << qint64(120);
    QTest::newRow("seconds with blanks") << QByteArray(" 5 ") << qint64(5);
    QTest::newRow("an HTTP date 90 s ahead") << QByteArray("Wed, 21 Oct 2015 07:29:30 GMT") << qint64(90);
    QTest::newRow("an HTTP date past") << QByteArray("Wed, 21 Oct 2015 07:00:00 GMT") << qint64(0);
    QTest::newRow("absent") << QByteArray() << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    QTest::newRow("words") << QByteArray("soon") << qint64(-1);
    QTest::newRow("beyond 64 bits") << QByteArray("99999999999999999999999") << qint64(-1);
}

void TestServiceErrors::retryAfter()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, seconds);
    const QDateTime now(QDate(2015, 10, 21), QTime(7, 28), QTimeZone::utc());
    QCOMPARE(ServiceErrors::retryAfter(header, now).value_or(-1s).count(), seconds);
}

QTEST_APPLESS_MAIN(TestServiceErrors)
#include "tst_serviceerrors.moc"
