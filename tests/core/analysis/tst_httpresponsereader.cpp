#include "analysis/HttpResponseReader.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_HttpResponseReader final : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void sameBodyWhereverTheReadsAreCut();
};

enum class End { Complete, AtClose, CutShort, Failed };

void tst_HttpResponseReader::reads_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<End>("end");

    QTest::newRow("chunked")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"_ba << 200
        << "abcde"_ba << End::Complete;
    QTest::newRow("chunked, extensions, upper-case hex, trailer")
        << "HTTP/1.1 200 OK\r\ntransfer-encoding: gzip, Chunked\r\n\r\nA;x=1\r\n0123456789\r\n0\r\nX-Trailer: 1\r\n\r\n"_ba
        << 200 << "0123456789"_ba << End::Complete;
    QTest::newRow("chunked, cut short") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nab"_ba
                                        << 200 << "ab"_ba << End::CutShort;
    QTest::newRow("chunked, no last chunk")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n"_ba << 200 << "a"_ba
        << End::CutShort;
    QTest::newRow("bad chunk size") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"_ba << 200
                                    << QByteArray() << End::Failed;
    QTest::newRow("chunk without its CR LF")
        << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nab\r\n"_ba << 200 << "a"_ba
        << End::Failed;
    QTest::newRow("content length") << "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nhello, and more"_ba
                                    << 404 << "hello"_ba << End::Complete;
    QTest::newRow("content length, cut short")
        << "HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nhello"_ba << 200 << "hello"_ba << End::CutShort;
    QTest::newRow("zero length") << "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"_ba
                                 << 500 << QByteArray() << End::Complete;
    QTest::newRow("conflicting lengths")
        << "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n"_ba << 200 << QByteArray()
        << End::Failed;
    QTest::newRow("until close") << "HTTP/1.0 200 OK\nContent-Type: application/x-ndjson\n\nline\nmore"_ba
                                 << 200 << "line\nmore"_ba << End::AtClose;
    QTest::newRow("interim answer first")
        << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"_ba << 200 << "ok"_ba
        << End::Complete;
    QTest::newRow("no content") << "HTTP/1.1 204 No Content\r\n\r\n"_ba << 204 << QByteArray()
                                << End::Complete;
    QTest::newRow("head cut short") << "HTTP/1.1 200 OK\r\nContent-Le"_ba << 0 << QByteArray()
                                    << End::CutShort;
    QTest::newRow("not HTTP") << "SSH-2.0-OpenSSH_9.2\r\n\r\n"_ba << 0 << QByteArray() << End::Failed;
    QTest::newRow("oversized head") << "HTTP/1.1 200 OK\r\n"_ba + QByteArray(70000, 'x') << 0 << QByteArray()
                                    << End::Failed;
}

void tst_HttpResponseReader::reads()
{
    QFETCH(QByteArray, response);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(End, end);

    HttpResponseReader reader;
    QByteArray got;
    reader.feed(response, got);
    QCOMPARE(got, body);
    QCOMPARE(reader.statusCode(), status);
    QCOMPARE(reader.hasFailed(), end == End::Failed);
    QCOMPARE(reader.isComplete(), end == End::Complete);
    QCOMPARE(reader.closeEndsBody(), end == End::Complete || end == End::AtClose);
    QCOMPARE(reader.errorString().isEmpty(), end != End::Failed);
}

void tst_HttpResponseReader::sameBodyWhereverTheReadsAreCut()
{
    const QByteArray response
        = "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
          "4\r\n{\"a\"\r\n3;e\r\n:1}\r\n0\r\nT: x\r\n\r\n"_ba;
    for (qsizetype first = 0; first <= response.size(); ++first) {
        for (qsizetype second = first; second <= response.size(); ++second) {
            HttpResponseReader reader;
            QByteArray body;
            reader.feed(QByteArrayView(response).first(first), body);
            reader.feed(QByteArrayView(response).sliced(first, second - first), body);
            reader.feed(QByteArrayView(response).sliced(second), body);
            QVERIFY2(reader.isComplete() && body == "{\"a\":1}",
                qPrintable(u"cut at %1 and %2"_s.arg(first).arg(second)));
        }
    }
}

QTEST_GUILESS_MAIN(tst_HttpResponseReader)
#include "tst_httpresponsereader.moc"
