/*
 * Tests the client for a model server's HTTP interface: streamed generate and chat answers, the
 * list of installed models, and the details of one model. Each test gets a fresh scripted server,
 * network manager and manager from init, with the manager pointed at that server. Some tests use
 * raw Qt sockets or a TLS server instead, to see bytes the scripted server hides. A Recorder turns
 * a stream's signals into strings in arrival order, so a data row can state a whole stream as a
 * list, and counts its ends so a test can wait for finished or failed. Fetch tests go through
 * fetchNames, whose shared outcome counts callback calls, to check that the callback comes once,
 * never before the call returns and never after its context is gone.
 */
#include "EndlessHttpServer.h"
#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "analysis/OllamaManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// A script in a row of a data table.
struct Script
{
    // Wraps a script so that, once registered as a metatype below, it can fill a column of a data
    // table.
    FakeHttpScript script;
};

// Everything a stream said, in order: "thinking:<text>", "chunk:<text>", "stats:<done reason>",
// "finished" or "failed:<error>".
class Recorder final : public QObject
{
    Q_OBJECT

public:
    // The signals are connected after the stream exists, so a stream must emit nothing before its
    // creating call returns; invalidAddressFailsLater checks that.
    explicit Recorder(ChunkStream& stream)
    {
        connect(&stream, &ChunkStream::requestSent, this, [this] { ++requestsSent; });
        connect(&stream, &ChunkStream::thinkingReceived, this,
            [this](const QString& text) { events.append(u"thinking:"_s + text); });
        connect(&stream, &ChunkStream::chunkReceived, this,
            [this](const QString& chunk) { events.append(u"chunk:"_s + chunk); });
        // Keeps the last statistics received and logs only their done reason, which is empty when
        // the server sent none.
        connect(&stream, &ChunkStream::statisticsReceived, this, [this](const GenerateStatistics& received) {
            events.append(u"stats:"_s + received.doneReason);
            statistics = received;
        });
        connect(&stream, &ChunkStream::finished, this, [this] {
            events.append(u"finished"_s);
            // finished and failed both count as ends, so a stream that ended twice would show as
            // ends above one.
            ++ends;
        });
        connect(&stream, &ChunkStream::failed, this, [this](const StreamError& received) {
            events.append(u"failed:"_s + received.message);
            error = received;
            ++ends;
        });
    }

    QStringList events;
    int ends = 0;
    int requestsSent = 0;
    std::optional<GenerateStatistics> statistics;
    std::optional<StreamError> error;
};

// Rows expect "failed" alone where the text is Qt's own.
bool matches(const QStringList& events, const QStringList& expected)
{
    if (events.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < events.size(); ++i) {
        // An expected "failed" accepts any failure that has a message. "failed:" is seven
        // characters long, so a size of seven means the message was empty and the row fails.
        if (expected[i] == u"failed"_s ? !events[i].startsWith(u"failed:"_s) || events[i].size() == 7
                                       : events[i] != expected[i])
            return false;
    }
    return true;
}

// The argument is JSON text, not a plain string: line(R"("a")") puts the string "a" in the
// response member, while line("5") or line("null") put a number or null there.
QByteArray line(const QByteArray& response)
{
    return R"({"model":"gemma3:4b","created_at":"2025-01-01T00:00:00.000000Z","response":)" + response
        + R"(,"done":false})";
}

// A closing line with done_reason "stop", so it gives "stats:stop".
const QByteArray finalLine
    = R"({"model":"gemma3:4b","created_at":"2025-01-01T00:00:01Z","response":"","done":true,"done_reason":"stop","context":[1,2,3],"total_duration":100,"eval_count":3})";

struct Names
{
    // Empty until the callback has run; calls counts every run, so a second call can be caught.
    std::optional<FetchResult<QStringList>> result;
    int calls = 0;
};

std::shared_ptr<Names> fetchNames(OllamaManager& manager, const QObject* context)
{
    // The outcome is shared with the callback's capture, so it stays valid for the callback even
    // after fetchNames returns.
    auto outcome = std::make_shared<Names>();
    manager.fetchModelNames(context, [outcome](const FetchResult<QStringList>& result) {
        outcome->result = result;
        ++outcome->calls;
    });
    return outcome;
}

} // namespace

// These registrations let the types fill data-table columns and be read back with QFETCH.
Q_DECLARE_METATYPE(Script)
Q_DECLARE_METATYPE(FetchError::Kind)
Q_DECLARE_METATYPE(StreamError::Kind)
Q_DECLARE_METATYPE(GenerateOptions)
Q_DECLARE_METATYPE(ModelCapabilities)

class tst_OllamaManager final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void streams_data();
    void streams();
    void finalObjectGivesTheStatistics();
    void connectionRefused();
    void invalidAddressFailsLater();
    void immediateSocketFailureFailsLater();
    void requestOnTheWire_data();
    void requestOnTheWire();
    void optionsOnTheWire_data();
    void optionsOnTheWire();
    void chatOnTheWire();
    void ipv6Loopback();
    void defaultAddressIsTheLocalServer();
    void overlappingStreams();
    void droppingTheStreamAbortsTheRequest_data();
    void droppingTheStreamAbortsTheRequest();
    void streamsOutliveTheManager();
    void httpsStream_data();
    void httpsStream();

    void modelNames_data();
    void modelNames();
    void modelNamesRequestOnTheWire();
    void modelNamesWithoutAServer();
    void modelNamesFromASilentServerTimeOut();
    void modelNamesDroppedWithTheirContext_data();
    void modelNamesDroppedWithTheirContext();
    void modelNamesOutliveTheManager();
    void modelNamesWhenTheNetworkGoesFirst();

    void modelCapabilities_data();
    void modelCapabilities();
    void endlessModelListIsNotReadPastItsCap();
    void modelCapabilitiesRememberedPerServerAndModel();
    void modelCapabilitiesFromATricklingServerGiveUp();

private: // NOLINT(readability-redundant-access-specifiers): the slots above are private too
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<OllamaManager> m_manager;
};

void tst_OllamaManager::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    // A server that failed to listen would make every later failure misleading, so it is checked
    // first.
    QVERIFY(m_server->isListening());
    m_network = std::make_unique<QNetworkAccessManager>();
    m_manager = std::make_unique<OllamaManager>(*m_network);
    // Every request in a test goes to this server unless the test sets another address.
    m_manager->setBaseUrl(m_server->url());
}

void tst_OllamaManager::cleanup()
{
    m_manager.reset();
    m_network.reset();
    m_server.reset();
}

void tst_OllamaManager::streams_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<std::chrono::milliseconds>("idleTimeout");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<StreamError::Kind>("failure"); // read only when the stream failed

    // The ndjson content type marks the body as one JSON object per line, the form a streaming
    // answer is sent in.
    const HttpHeaders ndjson {{"Content-Type", "application/x-ndjson"}};
    // The head of a chunked answer. Rows that use it write the body with chunk calls and either
    // end it with endChunks or leave it open.
    const auto head = [&] { return FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}}); };
    const auto none = StreamError::Kind::Network; // the stream is not expected to fail
    using Kind = StreamError::Kind;

    // The final line's empty response gives no chunk event, only its statistics and then the end.
    QTest::newRow("Hel, lo, an empty piece, then the end")
        << Script {FakeHttpScript::chunked(
               200, {line(R"("Hel")") + '\n', line(R"("lo")") + '\n', finalLine + '\n'}, ndjson)}
        << 60000ms << QStringList {u"chunk:Hel"_s, u"chunk:lo"_s, u"stats:stop"_s, u"finished"_s} << none;
    QTest::newRow("CR LF endings, all in one read")
        << Script {FakeHttpScript::response(
               200, line(R"("Hel")") + "\r\n" + line(R"("lo")") + "\r\n" + finalLine + "\r\n", ndjson)}
        << 60000ms << QStringList {u"chunk:Hel"_s, u"chunk:lo"_s, u"stats:stop"_s, u"finished"_s} << none;
    QTest::newRow("last line without terminator")
        << Script {FakeHttpScript::response(200, line(R"("a")") + '\n' + line(R"("b")"), ndjson)} << 60000ms
        << QStringList {u"chunk:a"_s, u"chunk:b"_s, u"finished"_s} << none;
    // The 30 ms waits let the client read each piece on its own, so a character's bytes and a CR
    // LF pair are cut between reads.
    QTest::newRow("character and CR LF split across writes")
        << Script {head()
                       .chunk("{\"response\":\"\xe4\xbd")
                       .wait(30)
                       .chunk("\xa0\"}\r")
                       .wait(30)
                       .chunk("\n{\"response\":\"\xe5\xa5\xbd\"}\n")
                       .endChunks()}
        << 60000ms << QStringList {u"chunk:你"_s, u"chunk:好"_s, u"finished"_s} << none;
    // Text that is not JSON, an array, a bare string, and a number or null response all give
    // nothing. A bare closing object still gives empty statistics, and a line after it is still
    // delivered.
    QTest::newRow("lines without text dropped, a bare final object still counts")
        << Script {FakeHttpScript::chunked(200,
               {"not json\n", line(R"("a")") + '\n', "[1,2]\n\"text\"\n", line("5") + '\n',
                   line("null") + '\n', QByteArray(R"({"done":true})") + '\n', line(R"("b")") + '\n'},
               ndjson)}
        << 60000ms << QStringList {u"chunk:a"_s, u"stats:"_s, u"chunk:b"_s, u"finished"_s} << none;
    QTest::newRow("raw LS and NEL inside a response")
        << Script {FakeHttpScript::response(200, "{\"response\":\"x\xe2\x80\xa8y\xc2\x85z\"}\n", ndjson)}
        << 60000ms << QStringList {u"chunk:x\u2028y\u0085z"_s, u"finished"_s} << none;
    QTest::newRow("a reasoning model: its thinking apart, then the answer")
        << Script {ModelStream::thinkingStreamScript({u"Let me "_s, u"think."_s}, {u"## 结论"_s, u"\n好"_s})}
        << 60000ms
        << QStringList {u"thinking:Let me "_s, u"thinking:think."_s, u"chunk:## 结论"_s, u"chunk:\n好"_s,
               u"stats:stop"_s, u"finished"_s}
        << none;
    // Think tags inside the response text are moved into thinking events even when each tag is cut
    // across lines, and the blank line after the closing tag is dropped from the answer.
    QTest::newRow("inline think block cut inside both tags") << Script {FakeHttpScript::chunked(200,
        {ModelStream::generateLine(u"<thi"_s), ModelStream::generateLine(u"nk>Let me"_s),
            ModelStream::generateLine(u" think</th"_s), ModelStream::generateLine(u"ink>\n\nAnswer"_s),
            ModelStream::finalLine()},
        ndjson)} << 60000ms
                                                             << QStringList {u"thinking:Let me"_s,
                                                                    u"thinking: think"_s, u"chunk:Answer"_s,
                                                                    u"stats:stop"_s, u"finished"_s}
                                                             << none;
    // A possible tag start is held back while more may come. When the stream ends it goes out as
    // answer text, leading spaces included.
    QTest::newRow("the start of a tag held back at the end is answer")
        << Script {FakeHttpScript::response(200, ModelStream::generateLine(u"  <th"_s), ndjson)} << 60000ms
        << QStringList {u"chunk:  <th"_s, u"finished"_s} << none;
    QTest::newRow("cut at the length limit")
        << Script {FakeHttpScript::chunked(200, ModelStream::generateLines({u"一、"_s}, u"length"_s), ndjson)}
        << 60000ms << QStringList {u"chunk:一、"_s, u"stats:length"_s, u"finished"_s} << none;
    // With an error member, the message joins the status and the server's text.
    QTest::newRow("unknown model: 404 with an error")
        << Script {FakeHttpScript::json(404, R"({"error":"model 'x' not found"})")} << 60000ms
        << QStringList {u"failed:The model server answered HTTP 404: model 'x' not found"_s}
        << Kind::HttpStatus;
    // The error line ends the stream as ServerError, so the line after it is never delivered.
    QTest::newRow("error line after some chunks")
        << Script {FakeHttpScript::chunked(200,
               {line(R"("a")") + '\n', line(R"("b")") + '\n',
                   QByteArray(R"({"error":"an error was encountered while running the model"})") + '\n',
                   line(R"("never")") + '\n'},
               ndjson)}
        << 60000ms
        << QStringList {u"chunk:a"_s, u"chunk:b"_s,
               u"failed:an error was encountered while running the model"_s}
        << Kind::ServerError;
    QTest::newRow("error status, body without either member")
        << Script {FakeHttpScript::json(500, R"({"detail":"overloaded"})")} << 60000ms
        << QStringList {u"failed:The model server answered HTTP 500."_s} << Kind::HttpStatus;
    QTest::newRow("error status, plain text body")
        << Script {FakeHttpScript::response(404, "404 page not found", {{"Content-Type", "text/plain"}})}
        << 60000ms << QStringList {u"failed:The model server answered HTTP 404."_s} << Kind::HttpStatus;
    // The body here ends only when the connection closes, yet the status alone decides the
    // failure.
    QTest::newRow("error status, proxy page ended by close")
        << Script {FakeHttpScript::head(502, {{"Content-Type", "text/html"}, {"Connection", "close"}})
                       .write("<html><body><h1>502 Bad Gateway</h1></body></html>\n")
                       .close()}
        << 60000ms << QStringList {u"failed:The model server answered HTTP 502."_s} << Kind::HttpStatus;
    QTest::newRow("error status, empty body")
        << Script {FakeHttpScript::response(503, {})} << 60000ms
        << QStringList {u"failed:The model server answered HTTP 503."_s} << Kind::HttpStatus;
    // With an error status the answer lines give no chunk. The error text is trimmed, so "  out of
    // memory " becomes "out of memory".
    QTest::newRow("error status with answer lines: no chunk, the message kept")
        << Script {FakeHttpScript::chunked(500,
               {line(R"("not an answer")") + '\n',
                   R"({"error":"  out of memory "})"
                   "\n"},
               ndjson)}
        << 60000ms << QStringList {u"failed:The model server answered HTTP 500: out of memory"_s}
        << Kind::HttpStatus;
    // The client reports the redirect instead of following it, so nothing is sent to the address
    // in Location.
    QTest::newRow("redirect is not followed")
        << Script {FakeHttpScript::response(301, {}, {{"Location", "http://127.0.0.1:1/api/generate"}})}
        << 60000ms << QStringList {u"failed:The model server answered HTTP 301."_s} << Kind::HttpStatus;
    // Any success status streams, not only 200.
    QTest::newRow("other 2xx status streams")
        << Script {FakeHttpScript::chunked(201, {line(R"("a")") + '\n'}, ndjson)} << 60000ms
        << QStringList {u"chunk:a"_s, u"finished"_s} << none;
    // Without a length or chunking, the close ends the body normally. The cut-off partial line is
    // not JSON and is dropped, and the stream finishes rather than failing.
    QTest::newRow("body ends by close mid-line")
        << Script {FakeHttpScript::head(200, {{"Connection", "close"}})
                       .write(line(R"("a")") + '\n' + R"({"response":"cut)")
                       .close()}
        << 60000ms << QStringList {u"chunk:a"_s, u"finished"_s} << none;
    // An unterminated but whole last line before the close is still parsed.
    QTest::newRow("body ends by close after a whole last line")
        << Script {FakeHttpScript::head(200, {{"Connection", "close"}})
                       .write(line(R"("a")") + '\n' + line(R"("b")"))
                       .close()}
        << 60000ms << QStringList {u"chunk:a"_s, u"chunk:b"_s, u"finished"_s} << none;
    // The chunk size line announces hex 40, that is 64 bytes, but only a few follow before the
    // connection is reset, so the failure is ConnectionLost with Qt's own message.
    QTest::newRow("connection lost mid-chunk")
        << Script {head().chunk(line(R"("a")") + '\n').wait(30).write("40\r\n{\"respo").abort()} << 60000ms
        << QStringList {u"chunk:a"_s, u"failed"_s} << Kind::ConnectionLost;
    // With a length of 1000 announced, a close before it is reached is a lost connection, and the
    // whole but unterminated second line is not delivered.
    QTest::newRow("connection lost before the announced length")
        << Script {FakeHttpScript::head(200, {{"Content-Length", "1000"}})
                       .write(line(R"("a")") + '\n' + R"({"response":"b"})")
                       .wait(30)
                       .close()}
        << 60000ms << QStringList {u"chunk:a"_s, u"failed"_s} << Kind::ConnectionLost;
    QTest::newRow("an answer that is not HTTP")
        << Script {FakeHttpScript().write("SSH-2.0-OpenSSH_9.2\r\n\r\n").close()} << 60000ms
        << QStringList {u"failed"_s} << Kind::NotHttp;
    // A 100 Continue interim answer is skipped, and the stream is read from the real head that
    // follows.
    QTest::newRow("interim answer, then the stream")
        << Script {FakeHttpScript()
                       .write("HTTP/1.1 100 Continue\r\n\r\n")
                       .wait(30)
                       .write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n")
                       .chunk(line(R"("a")") + '\n')
                       .endChunks()}
        << 60000ms << QStringList {u"chunk:a"_s, u"finished"_s} << none;
    // After one line the server keeps the connection open and silent, so the 300 ms idle timeout
    // fires.
    QTest::newRow("idle timeout after some chunks")
        << Script {head().chunk(line(R"("a")") + '\n').hold()} << 300ms
        << QStringList {u"chunk:a"_s, u"failed:The model server sent no data in time."_s} << Kind::Timeout;
    // As the row's name says, the lines together outlast the 300 ms timeout, so the timeout must
    // measure the silence since the last line, not the stream's length.
    QTest::newRow("steady chunks outlast the idle timeout")
        << Script {ModelStream::generateStreamScript(
               {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, u"8"_s}, 100)}
        << 300ms
        << QStringList {u"chunk:1"_s, u"chunk:2"_s, u"chunk:3"_s, u"chunk:4"_s, u"chunk:5"_s, u"chunk:6"_s,
               u"chunk:7"_s, u"chunk:8"_s, u"stats:stop"_s, u"finished"_s}
        << none;
    // Blank lines and spaces every 100 ms keep bytes flowing, but they are not answer lines. The
    // 300 ms runs out after "a", long before "late" at about 600 ms.
    QTest::newRow("blanks trickling in are no progress")
        << Script {head()
                       .chunk(line(R"("a")") + '\n')
                       .wait(100)
                       .chunk("\n")
                       .wait(100)
                       .chunk(" ")
                       .wait(100)
                       .chunk("\n")
                       .wait(100)
                       .chunk(" ")
                       .wait(100)
                       .chunk("\n")
                       .wait(100)
                       .chunk(line(R"("late")") + '\n')
                       .endChunks()}
        << 300ms << QStringList {u"chunk:a"_s, u"failed:The model server sent no data in time."_s}
        << Kind::Timeout;
    // The body dribbles a byte every 200 ms and then stalls. However it ends, the 500 status
    // already read decides the failure, and the incomplete error text adds nothing.
    QTest::newRow("an error page that trickles ends with its status")
        << Script {FakeHttpScript::head(500, {{"Content-Length", "100"}})
                       .write(R"({"error":"out of)")
                       .wait(200)
                       .write(" ")
                       .wait(200)
                       .write(" ")
                       .hold()}
        << 300ms << QStringList {u"failed:The model server answered HTTP 500."_s} << Kind::HttpStatus;
    // No byte at all, not even a head, still ends in the idle timeout.
    QTest::newRow("idle timeout before the head")
        << Script {FakeHttpScript().hold()} << 300ms
        << QStringList {u"failed:The model server sent no data in time."_s} << Kind::Timeout;
    // A line that never ends: what came before stays, the rest is refused once the line is
    // longer than any real one.
    QTest::newRow("a line past the size limit")
        << Script {head()
                       .chunk(line(R"("a")") + '\n' + R"({"response":")")
                       .chunk(QByteArray(ChunkStream::maxLineSize, 'x'))
                       .hold()}
        << 60000ms
        << QStringList {u"chunk:a"_s,
               u"failed:The model server sent a line of more than %1 bytes."_s.arg(ChunkStream::maxLineSize)}
        << Kind::TooLarge;
}

void tst_OllamaManager::streams()
{
    QFETCH(Script, script);
    QFETCH(std::chrono::milliseconds, idleTimeout);
    QFETCH(QStringList, expected);
    QFETCH(StreamError::Kind, failure);

    // The script answers the next request the server receives.
    m_server->enqueue(script.script);
    m_manager->setIdleTimeout(idleTimeout);
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    // The recorder is attached after the call returns, as a real consumer would attach it.
    Recorder recorder(*stream);

    // Ten seconds bounds the wait; each row ends far sooner, or by its own 300 ms timeout.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.ends > 0, 10000);
    QVERIFY2(matches(recorder.events, expected), qPrintable(recorder.events.join(u" | "_s)));
    // The failure column is read only when the stream failed.
    if (recorder.error) {
        QCOMPARE(recorder.error->kind, failure);
    }
    QCOMPARE(m_server->requests().size(), 1);
    // One request on the server and one requestSent signal show the client neither retried nor
    // announced the request twice.
    QCOMPARE(recorder.requestsSent, 1);
}

void tst_OllamaManager::finalObjectGivesTheStatistics()
{
    m_server->enqueue(ModelStream::generateStreamScript({u"a"_s}));
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_COMPARE(recorder.ends, 1);
    QVERIFY(recorder.statistics);
    const GenerateStatistics expected = ModelStream::finalStatistics();
    QCOMPARE(*recorder.statistics, expected);
    QVERIFY(qAbs(*recorder.statistics->tokensPerSecond() - 32.745) < 0.001); // 266 tokens in 8.12 s
}

void tst_OllamaManager::connectionRefused()
{
    // The port is kept before the server goes, so the address points at a port nobody listens on.
    const quint16 port = m_server->port();
    m_server.reset();
    QUrl url(u"http://127.0.0.1"_s);
    url.setPort(port);
    m_manager->setBaseUrl(url);

    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events.size(), 1);
    // A refusal must come with a message, not a bare "failed:".
    QVERIFY2(recorder.events[0].startsWith(u"failed:"_s) && recorder.events[0].size() > 7,
        qPrintable(recorder.events[0]));
    QCOMPARE(recorder.error->kind, StreamError::Kind::ConnectionRefused);
    // requestSent never fires when no connection was made.
    QCOMPARE(recorder.requestsSent, 0);
}

void tst_OllamaManager::invalidAddressFailsLater()
{
    m_manager->setBaseUrl(QUrl(u"not a url"_s));
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    // Connected after the call returned: the failure must still reach us.
    Recorder recorder(*stream);
    // Zero here proves the failure was not emitted inside generateStream, where nobody was
    // connected yet.
    QCOMPARE(recorder.ends, 0);
    QTRY_COMPARE(recorder.ends, 1);
    QVERIFY(recorder.events[0].startsWith(u"failed:"_s));
    QCOMPARE(recorder.error->kind, StreamError::Kind::BadAddress);
}

void tst_OllamaManager::immediateSocketFailureFailsLater()
{
    // A proxy kind a plain socket cannot use makes the socket fail inside connectToHost().
    m_network->setProxy(QNetworkProxy(QNetworkProxy::HttpCachingProxy, u"127.0.0.1"_s, 9));
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    // The failure is reported like any other, as one failed event, and the server never sees a
    // request.
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events.size(), 1);
    QVERIFY(recorder.events[0].startsWith(u"failed:"_s));
    QCOMPARE(m_server->requests().size(), 0);
}

void tst_OllamaManager::requestOnTheWire_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("plain") << QString() << u"hello"_s << u"gemma3:4b"_s << "/api/generate"_ba;
    QTest::newRow("quotes, backslashes, line feeds, non-ASCII")
        << QString() << u"say \"hi\" \\ C:\\dir\n\t第二行 — ünïcödé 😀\r\n\u2028end"_s << u"qwen2.5:7b"_s
        << "/api/generate"_ba;
    // An empty prompt and model are still sent, as empty strings rather than left out.
    QTest::newRow("empty") << QString() << QString() << QString() << "/api/generate"_ba;
    // The base path and "api/generate" are joined with one slash between them.
    QTest::newRow("base with a path and a trailing slash")
        << u"/ollama/"_s << u"p"_s << u"m"_s << "/ollama/api/generate"_ba;
}

void tst_OllamaManager::requestOnTheWire()
{
    QFETCH(QString, base);
    QFETCH(QString, prompt);
    QFETCH(QString, model);
    QFETCH(QByteArray, path);

    QUrl url = m_server->url();
    // An empty base clears the path, leaving only the manager's own "/api/generate".
    url.setPath(base);
    m_manager->setBaseUrl(url);
    // done true with no done_reason gives statistics with an empty reason, hence "stats:" below.
    m_server->enqueue(FakeHttpScript::json(200, R"({"response":"ok","done":true})"));
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(prompt, model);
    Recorder recorder(*stream);
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events, (QStringList {u"chunk:ok"_s, u"stats:"_s, u"finished"_s}));

    QCOMPARE(m_server->requests().size(), 1);
    const RecordedRequest request = m_server->requests().constFirst();
    QCOMPARE(request.method, "POST"_ba);
    QCOMPARE(request.target, path);
    QCOMPARE(request.header("Content-Type"), "application/json"_ba);
    // Nothing beyond what HTTP itself needs.
    QCOMPARE(
        request.headerNames(), (QList<QByteArray> {"Host", "Content-Type", "Content-Length", "Connection"}));
    QCOMPARE(request.header("Host"), "127.0.0.1:" + QByteArray::number(m_server->port()));
    // The body is compact JSON with no line feeds and no ": " separators, so a line feed in the
    // prompt must go out escaped.
    QVERIFY2(!request.body.contains('\n') && !request.body.contains(": "), request.body.constData());

    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(request.body, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isObject());
    const QJsonObject body = document.object();
    // QJsonObject lists its keys sorted, so this checks for exactly these three members and no
    // others.
    QCOMPARE(body.keys(), (QStringList {u"model"_s, u"prompt"_s, u"stream"_s}));
    // isString checks that an empty prompt or model is sent as a string, not as null.
    QVERIFY(body.value("model"_L1).isString());
    QCOMPARE(body.value("model"_L1).toString(), model);
    QVERIFY(body.value("prompt"_L1).isString());
    QCOMPARE(body.value("prompt"_L1).toString(), prompt);
    QCOMPARE(body.value("stream"_L1), QJsonValue(true));
}

void tst_OllamaManager::optionsOnTheWire_data()
{
    QTest::addColumn<GenerateOptions>("options");
    QTest::addColumn<QByteArray>("expected"); // the body without model, prompt and stream

    // With no options asked, the body holds nothing beyond model, prompt and stream: no think
    // member and no options object.
    QTest::newRow("nothing asked") << GenerateOptions {} << "{}"_ba;
    // The options fill in order think, context length, temperature and length limit. think goes at
    // the top level; the rest go inside options as num_ctx, temperature and num_predict.
    QTest::newRow("think on, context length") << GenerateOptions {QJsonValue(true), 8192, std::nullopt}
                                              << R"({"think":true,"options":{"num_ctx":8192}})"_ba;
    QTest::newRow("think off") << GenerateOptions {QJsonValue(false), std::nullopt, std::nullopt}
                               << R"({"think":false})"_ba;
    QTest::newRow("a level, a temperature") << GenerateOptions {QJsonValue(u"medium"_s), 16384,
        0.7} << R"({"think":"medium","options":{"num_ctx":16384,"temperature":0.7}})"_ba;
    // A temperature of zero is a value, not an absent one, so it is sent.
    QTest::newRow("temperature zero is sent")
        << GenerateOptions {std::nullopt, std::nullopt, 0.0} << R"({"options":{"temperature":0}})"_ba;
    QTest::newRow("a length limit") << GenerateOptions {std::nullopt, 8192, std::nullopt, 4096}
                                    << R"({"options":{"num_ctx":8192,"num_predict":4096}})"_ba;
}

void tst_OllamaManager::optionsOnTheWire()
{
    QFETCH(GenerateOptions, options);
    QFETCH(QByteArray, expected);

    m_server->enqueue(FakeHttpScript::json(200, R"({"response":"ok","done":true})"));
    const std::unique_ptr<ChunkStream> stream
        = m_manager->generateStream(GenerateRequest {u"qwen3:8b"_s, u"p"_s, options});
    Recorder recorder(*stream);
    QTRY_COMPARE(recorder.ends, 1);

    QJsonObject body = QJsonDocument::fromJson(m_server->requests().value(0).body).object();
    // take removes each member after checking it, so the remainder can be compared whole with the
    // expected body.
    QCOMPARE(body.take(u"model"_s), QJsonValue(u"qwen3:8b"_s));
    QCOMPARE(body.take(u"prompt"_s), QJsonValue(u"p"_s));
    QCOMPARE(body.take(u"stream"_s), QJsonValue(true));
    QCOMPARE(body, QJsonDocument::fromJson(expected).object());
}

void tst_OllamaManager::chatOnTheWire()
{
    // A reasoning model's chat answer as the server writes it, a character cut between chunks.
    const QByteArray content = ModelStream::chatLine(u"最大的风险"_s);
    // The cut falls one byte into "风", so that character's bytes are split between two chunks.
    const qsizetype cut = content.indexOf("风") + 1;
    const QByteArray last
        = R"({"model":"qwen3:8b","message":{"role":"assistant","content":""},"done":true,"done_reason":"stop"})"
          "\n";
    // The first piece carries only thinking, the second ends mid-character, and the third finishes
    // the content and brings the closing line in the same chunk.
    m_server->enqueue(FakeHttpScript::chunked(200,
        {ModelStream::chatLine({}, u"先看风险"_s), content.first(cut), content.sliced(cut) + last},
        {{"Content-Type", "application/x-ndjson"}}, 5));

    using Role = ChatMessage::Role;
    const ChatRequest request {u"qwen3:8b"_s,
        {{Role::User, u"分析 \"x\""_s}, {Role::Assistant, u"答案"_s}, {Role::User, u"为什么？"_s}},
        GenerateOptions {QJsonValue(true), 8192, std::nullopt}};
    const std::unique_ptr<ChunkStream> stream = m_manager->chatStream(request);
    Recorder recorder(*stream);
    QTRY_COMPARE(recorder.ends, 1);
    // Chat answers give the same events as generate ones: thinking, then content as chunks, then
    // statistics.
    QCOMPARE(recorder.events,
        (QStringList {u"thinking:先看风险"_s, u"chunk:最大的风险"_s, u"stats:stop"_s, u"finished"_s}));

    const RecordedRequest sent = m_server->requests().value(0);
    QCOMPARE(sent.method, "POST"_ba);
    QCOMPARE(sent.target, "/api/chat"_ba);
    const auto message = [](const QString& role, const QString& text) {
        return QJsonObject {{u"role"_s, role}, {u"content"_s, text}};
    };
    // Each message goes as a role and content pair with the role in lower case, and think and
    // options sit at the top level as in a generate request.
    const QJsonObject expected {{u"model"_s, u"qwen3:8b"_s},
        {u"messages"_s,
            QJsonArray {message(u"user"_s, u"分析 \"x\""_s), message(u"assistant"_s, u"答案"_s),
                message(u"user"_s, u"为什么？"_s)}},
        {u"stream"_s, true}, {u"think"_s, true}, {u"options"_s, QJsonObject {{u"num_ctx"_s, 8192}}}};
    QCOMPARE(QJsonDocument::fromJson(sent.body).object(), expected);
}

void tst_OllamaManager::ipv6Loopback()
{
    QTcpServer server;
    // Hosts without an IPv6 loopback skip this test rather than fail it.
    if (!server.listen(QHostAddress::LocalHostIPv6))
        QSKIP("no IPv6 loopback here");
    QUrl url(u"http://[::1]"_s);
    url.setPort(server.serverPort());
    m_manager->setBaseUrl(url);

    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* socket = server.nextPendingConnection();
    QByteArray request;
    // The request is read until the blank line ending its head; the body may still be in flight.
    QTRY_VERIFY((request += socket->readAll()).contains("\r\n\r\n"));
    // An IPv6 literal keeps its brackets in the Host header, followed by the port.
    QVERIFY2(
        request.contains(QByteArray("\r\nHost: [::1]:" + QByteArray::number(server.serverPort()) + "\r\n")),
        request.constData());
    // Content-Length 17 is the length of {"response":"v6"}, so the body ends exactly at its
    // closing brace.
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 17\r\n\r\n{\"response\":\"v6\"}");
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events, (QStringList {u"chunk:v6"_s, u"finished"_s}));
}

void tst_OllamaManager::defaultAddressIsTheLocalServer()
{
    QTcpServer server;
    // The test needs the default port itself, so it skips when something already holds it.
    if (!server.listen(QHostAddress::LocalHost, 11434))
        QSKIP("port 11434 is taken here (a model server running?)");
    QNetworkAccessManager network;
    OllamaManager manager(network);
    // A manager left alone waits 60 seconds of silence before failing a stream.
    QCOMPARE(manager.idleTimeout(), 60000ms);

    const std::unique_ptr<ChunkStream> stream = manager.generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* socket = server.nextPendingConnection();
    QByteArray request;
    QTRY_VERIFY((request += socket->readAll()).contains("\r\n\r\n"));
    QVERIFY2(request.startsWith("POST /api/generate HTTP/1.1\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nHost: 127.0.0.1:11434\r\n"), request.constData());
    // 19 is the length of {"response":"here"}.
    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 19\r\n\r\n{\"response\":\"here\"}");
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events, (QStringList {u"chunk:here"_s, u"finished"_s}));
}

void tst_OllamaManager::overlappingStreams()
{
    m_server->setHandler([](const RecordedRequest& request) {
        const QByteArray prompt = QJsonDocument::fromJson(request.body)["prompt"_L1].toString().toUtf8();
        // Each answer echoes its request's prompt, so lines sent to the wrong stream would show in
        // the events.
        return FakeHttpScript::chunked(
            200, {line('"' + prompt + "1\"") + '\n', line('"' + prompt + "2\"") + '\n'}, {}, 20);
    });
    const std::unique_ptr<ChunkStream> first = m_manager->generateStream(u"a"_s, u"m"_s);
    const std::unique_ptr<ChunkStream> second = m_manager->generateStream(u"b"_s, u"m"_s);
    Recorder firstRecorder(*first);
    Recorder secondRecorder(*second);
    // Both streams are open at once, and each hears only its own two lines.
    QTRY_VERIFY(firstRecorder.ends == 1 && secondRecorder.ends == 1);
    QCOMPARE(firstRecorder.events, (QStringList {u"chunk:a1"_s, u"chunk:a2"_s, u"finished"_s}));
    QCOMPARE(secondRecorder.events, (QStringList {u"chunk:b1"_s, u"chunk:b2"_s, u"finished"_s}));
}

// Raw sockets here: the test must see the client drop the connection.
void tst_OllamaManager::droppingTheStreamAbortsTheRequest_data()
{
    QTest::addColumn<bool>("fromInsideTheSlot");
    QTest::newRow("after a chunk") << false;
    QTest::newRow("inside the chunk slot, more lines pending") << true;
}

void tst_OllamaManager::droppingTheStreamAbortsTheRequest()
{
    QFETCH(bool, fromInsideTheSlot);

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QUrl url(u"http://127.0.0.1"_s);
    url.setPort(server.serverPort());
    m_manager->setBaseUrl(url);

    std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    QStringList events;
    // In the second row the stream is destroyed from inside its own signal, while the line "b"
    // from the same read is still pending; "b" must then never arrive.
    connect(stream.get(), &ChunkStream::chunkReceived, this, [&](const QString& chunk) {
        events.append(chunk);
        if (fromInsideTheSlot)
            stream.reset();
    });
    connect(stream.get(), &ChunkStream::finished, this, [&] { events.append(u"finished"_s); });
    connect(
        stream.get(), &ChunkStream::failed, this, [&](const StreamError&) { events.append(u"failed"_s); });

    QTRY_VERIFY(server.hasPendingConnections());
    QTcpSocket* socket = server.nextPendingConnection();
    QSignalSpy closed(socket, &QTcpSocket::disconnected);
    // Waits until the request arrives before answering, so the answer cannot come before the
    // client has asked.
    QTRY_VERIFY(socket->bytesAvailable() > 0);
    socket->write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray body = line(R"("a")") + '\n' + line(R"("b")") + '\n';
    // Both lines go in one chunk, its size written in hex as chunked encoding requires.
    socket->write(QByteArray::number(body.size(), 16) + "\r\n" + body + "\r\n");
    QTRY_VERIFY(!events.isEmpty());
    // In the second row the stream is already gone, and this reset does nothing.
    stream.reset();

    // The client must close the connection once the stream is gone, which the server side sees as
    // a disconnect.
    QTRY_COMPARE(closed.size(), 1);
    // Without the reset in the slot, both lines come from the one read before the test resumes.
    QCOMPARE(events, fromInsideTheSlot ? QStringList {u"a"_s} : (QStringList {u"a"_s, u"b"_s}));
}

void tst_OllamaManager::streamsOutliveTheManager()
{
    // A consumer still listening must hear its stream end, whatever happens to the manager.
    m_server->enqueue(FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}})
                          .chunk(line(R"("a")") + '\n')
                          .wait(50)
                          .chunk(line(R"("b")") + '\n')
                          .endChunks());
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_VERIFY(!recorder.events.isEmpty());
    // The manager and network go after the first line, while the second is still 50 ms away.
    m_manager.reset();
    m_network.reset();
    QTRY_COMPARE(recorder.ends, 1);
    QCOMPARE(recorder.events, (QStringList {u"chunk:a"_s, u"chunk:b"_s, u"finished"_s}));
}

// The https branch against a loopback TLS server whose certificate (tests/analysis/tls, made once
// with openssl) is signed by a test CA that nothing trusts unless the test says so.
void tst_OllamaManager::httpsStream_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("untrusted certificate") << false;
    QTest::newRow("trusted certificate") << true;
}

void tst_OllamaManager::httpsStream()
{
    QFETCH(bool, trusted);
    if (!QSslSocket::supportsSsl())
        QSKIP("no TLS backend here");

    QFile certificateFile(QFINDTESTDATA(u"tls/server.pem"_s));
    QFile keyFile(QFINDTESTDATA(u"tls/server-key.pem"_s));
    QVERIFY(certificateFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
    QSslConfiguration serverConfiguration = QSslConfiguration::defaultConfiguration();
    serverConfiguration.setLocalCertificate(QSslCertificate(&certificateFile, QSsl::Pem));
    // The key file holds an elliptic-curve key in PEM form.
    serverConfiguration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec, QSsl::Pem));
    // The server asks the client for no certificate; only the client's checking of the server is
    // tested.
    serverConfiguration.setPeerVerifyMode(QSslSocket::VerifyNone);
    // A null certificate or key would mean the test data files were not found or not read.
    QVERIFY(!serverConfiguration.localCertificate().isNull() && !serverConfiguration.privateKey().isNull());
    QSslServer server;
    server.setSslConfiguration(serverConfiguration);
    QVERIFY(server.listen(QHostAddress::LocalHost));

    // The request is answered once it is read in full: its JSON body ends the bytes.
    QByteArray request;
    connect(&server, &QTcpServer::pendingConnectionAvailable, this, [&] {
        QTcpSocket* socket = server.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [&request, socket] {
            request += socket->readAll();
            // The head ends at the blank line and the JSON body ends with '}'. Once both are
            // present, the whole request has been read, however many reads it took.
            if (request.contains("\r\n\r\n") && request.endsWith('}')) {
                QByteArray body;
                for (const QByteArray& part : ModelStream::generateLines({u"secure"_s, u" answer"_s}))
                    body += part;
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/x-ndjson\r\nContent-Length: "
                    + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                // The connection closes after the answer, which has a length and so ends cleanly
                // anyway.
                socket->disconnectFromHost();
            }
        });
    });

    // "Trusted" the way a user's system trust store would make it: the test CA joins the
    // process's default configuration.
    const QSslConfiguration systemDefault = QSslConfiguration::defaultConfiguration();
    // The guard puts the process default back however the test ends, so later tests see the
    // system's trust store unchanged.
    const auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(systemDefault); });
    if (trusted) {
        QSslConfiguration withTestCa = systemDefault;
        withTestCa.addCaCertificates(QSslCertificate::fromPath(QFINDTESTDATA(u"tls/ca.pem"_s)));
        // Exactly one more CA shows the CA file was found and parsed.
        QCOMPARE(withTestCa.caCertificates().size(), systemDefault.caCertificates().size() + 1);
        QSslConfiguration::setDefaultConfiguration(withTestCa);
    }

    QUrl url(u"https://127.0.0.1"_s);
    url.setPort(server.serverPort());
    m_manager->setBaseUrl(url);
    const std::unique_ptr<ChunkStream> stream = m_manager->generateStream(u"p"_s, u"m"_s);
    Recorder recorder(*stream);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.ends, 1, 10000);
    if (trusted) {
        QCOMPARE(recorder.events,
            (QStringList {u"chunk:secure"_s, u"chunk: answer"_s, u"stats:stop"_s, u"finished"_s}));
        QVERIFY2(request.startsWith("POST /api/generate HTTP/1.1\r\n"), request.constData());
    } else {
        QCOMPARE(recorder.events.size(), 1);
        // Prints the message the TLS backend produced, for a person reading the log.
        qInfo("untrusted: %s", qPrintable(recorder.events.constFirst()));
        QVERIFY2(recorder.events.constFirst().startsWith(u"failed:The model server's certificate"_s),
            qPrintable(recorder.events.constFirst()));
        QCOMPARE(recorder.error->kind, StreamError::Kind::Certificate);
        QVERIFY(!recorder.error->detail.isEmpty());
        // Nothing reached the server: the request was never sent over a connection whose
        // certificate failed.
        QVERIFY(request.isEmpty());
    }
}

void tst_OllamaManager::modelNames_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<std::optional<QStringList>>("names"); // nullopt: a failure
    QTest::addColumn<FetchError::Kind>("kind");

    const QStringList installed {u"gemma3:4b"_s, u"qwen3:8b"_s, u"llama3.2:latest"_s, u"deepseek-r1:14b"_s};
    // On success rows the kind column goes unread; only failing rows are checked against it.
    QTest::newRow("the server's answer, in its order")
        << Script {FakeHttpScript::json(200, ModelStream::tagsBody(installed))}
        << std::optional<QStringList>(installed) << FetchError::Kind::BadUrl;
    QTest::newRow("no model installed")
        << Script {FakeHttpScript::json(200, ModelStream::tagsBody({}))}
        << std::optional<QStringList>(QStringList {}) << FetchError::Kind::BadUrl;
    // Only objects whose name is a string count. An entry with model instead of name, a numeric or
    // null name, a bare string and a null are all skipped without failing the list.
    QTest::newRow("entries without a text name skipped") << Script {FakeHttpScript::json(200,
        R"({"models":[{"name":"a:1"},{"model":"b:2"},{"name":5},"c",null,{"name":null},{"name":"d:4"}]})")}
                                                         << std::optional<QStringList>(
                                                                QStringList {u"a:1"_s, u"d:4"_s})
                                                         << FetchError::Kind::BadUrl;
    // The answer is split at byte 40 into two chunks, so the list must be read whole before it is
    // parsed.
    QTest::newRow("chunked answer") << Script {FakeHttpScript::chunked(
        200, {ModelStream::tagsBody(installed).first(40), ModelStream::tagsBody(installed).sliced(40)})}
                                    << std::optional<QStringList>(installed) << FetchError::Kind::BadUrl;
    // An error status fails the fetch even when the body holds a valid list.
    QTest::newRow("error status with a list")
        << Script {FakeHttpScript::json(500, ModelStream::tagsBody(installed))}
        << std::optional<QStringList>() << FetchError::Kind::BadStatus;
    QTest::newRow("not found, plain text")
        << Script {FakeHttpScript::response(404, "404 page not found", {{"Content-Type", "text/plain"}})}
        << std::optional<QStringList>() << FetchError::Kind::BadStatus;
    QTest::newRow("garbage") << Script {FakeHttpScript::json(200, "<html>not a model server</html>")}
                             << std::optional<QStringList>() << FetchError::Kind::Decoding;
    QTest::newRow("an object without a list")
        << Script {FakeHttpScript::json(200, R"({"error":"something"})")} << std::optional<QStringList>()
        << FetchError::Kind::Decoding;
    QTest::newRow("a list that is not one")
        << Script {FakeHttpScript::json(200, R"({"models":{"name":"a"}})")} << std::optional<QStringList>()
        << FetchError::Kind::Decoding;
    QTest::newRow("a top-level list") << Script {FakeHttpScript::json(200, R"([{"name":"a"}])")}
                                      << std::optional<QStringList>() << FetchError::Kind::Decoding;
    // The connection is reset after part of the promised 5000 bytes, which is a transport failure
    // rather than a decoding one.
    QTest::newRow("connection dropped mid-answer")
        << Script {FakeHttpScript::head(200, {{"Content-Length", "5000"}}).write(R"({"models":[)").abort()}
        << std::optional<QStringList>() << FetchError::Kind::Transport;
}

void tst_OllamaManager::modelNames()
{
    QFETCH(Script, script);
    QFETCH(std::optional<QStringList>, names);
    QFETCH(FetchError::Kind, kind);

    m_server->enqueue(script.script);
    QObject context;
    const auto outcome = fetchNames(*m_manager, &context);
    // The callback never runs inside fetchModelNames itself.
    QCOMPARE(outcome->calls, 0);
    QTRY_COMPARE(outcome->calls, 1);
    QVERIFY(outcome->result.has_value());
    if (names) {
        QVERIFY2(outcome->result->ok(),
            qPrintable(outcome->result->ok() ? QString() : outcome->result->error().message));
        QCOMPARE(outcome->result->value(), *names);
    } else {
        QVERIFY(!outcome->result->ok());
        QCOMPARE(outcome->result->error().kind, kind);
    }
    // One more event-loop turn gives a stray second callback the chance to show.
    QTest::qWait(0);
    QCOMPARE(outcome->calls, 1);
}

void tst_OllamaManager::modelNamesRequestOnTheWire()
{
    QUrl url = m_server->url();
    url.setPath(u"/ollama/"_s);
    m_manager->setBaseUrl(url);
    m_server->enqueue(FakeHttpScript::json(200, ModelStream::tagsBody({u"gemma3:4b"_s})));
    QObject context;
    const auto outcome = fetchNames(*m_manager, &context);
    QTRY_COMPARE(outcome->calls, 1);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().constFirst().method, "GET"_ba);
    QCOMPARE(m_server->requests().constFirst().target, "/ollama/api/tags"_ba);
    // The list is fetched with a bodyless GET under the base path.
    QVERIFY(m_server->requests().constFirst().body.isEmpty());
}

void tst_OllamaManager::modelNamesWithoutAServer()
{
    QObject context;
    const quint16 port = m_server->port();
    m_server.reset();
    QUrl url(u"http://127.0.0.1"_s);
    url.setPort(port);
    m_manager->setBaseUrl(url);
    const auto refused = fetchNames(*m_manager, &context);
    m_manager->setBaseUrl(QUrl(u"not a url"_s));
    const auto invalid = fetchNames(*m_manager, &context);
    // Even a bad address is answered later, from the event loop.
    QCOMPARE(invalid->calls, 0);
    QTRY_VERIFY(refused->calls == 1 && invalid->calls == 1);
    // A refused connection is a Transport failure; an address that is not a URL is a BadUrl
    // failure.
    QCOMPARE(refused->result->error().kind, FetchError::Kind::Transport);
    QCOMPARE(invalid->result->error().kind, FetchError::Kind::BadUrl);
}

void tst_OllamaManager::modelNamesFromASilentServerTimeOut()
{
    m_server->enqueue(FakeHttpScript().hold());
    QObject context;
    const auto outcome = fetchNames(*m_manager, &context);
    // The server holds the connection silent, so only the fetch's own timeout can end it within
    // the fifteen seconds.
    QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, 15000);
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Timeout);
}

// A widget announces its end from its own destructor, before its guards clear; the call must stay
// silent then too.
class EarlyAnnouncingContext final : public QObject
{
    Q_OBJECT

public:
    // destroyed is emitted here from the subclass destructor, earlier than QObject itself would
    // emit it.
    ~EarlyAnnouncingContext() override { emit destroyed(this); }
};

void tst_OllamaManager::modelNamesDroppedWithTheirContext_data()
{
    QTest::addColumn<bool>("announcesEarly");
    QTest::addColumn<bool>("managerFirst");
    QTest::newRow("plain object") << false << false;
    QTest::newRow("announcing early, like a widget") << true << false;
    QTest::newRow("manager destroyed first, no turn between") << false << true;
}

void tst_OllamaManager::modelNamesDroppedWithTheirContext()
{
    QFETCH(bool, announcesEarly);
    QFETCH(bool, managerFirst);

    // The head promises 1000 bytes that never come, so the request stays open until something ends
    // it.
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    std::unique_ptr<QObject> context
        = announcesEarly ? std::make_unique<EarlyAnnouncingContext>() : std::make_unique<QObject>();
    const auto outcome = fetchNames(*m_manager, context.get());
    QTRY_COMPARE(m_server->openConnectionCount(), 1);
    // Both waits make sure the request is in flight before the context goes.
    QTRY_COMPARE(m_server->requests().size(), 1);
    // In this row the manager goes first, and the context follows with no event-loop turn between
    // them.
    if (managerFirst)
        m_manager.reset();
    context.reset();
    // The request goes with its caller.
    QTRY_COMPARE(m_server->openConnectionCount(), 0);
    QTest::qWait(0);
    // Neither way of ending the context may lead to a callback, not even one reporting
    // cancellation.
    QCOMPARE(outcome->calls, 0);
}

void tst_OllamaManager::modelNamesOutliveTheManager()
{
    // The answer is 50 ms late, so it arrives after the manager has gone.
    m_server->enqueue(
        FakeHttpScript().wait(50).append(FakeHttpScript::json(200, ModelStream::tagsBody({u"m:1"_s}))));
    QObject context;
    const auto outcome = fetchNames(*m_manager, &context);
    m_manager.reset();
    QTRY_COMPARE(outcome->calls, 1);
    QVERIFY(outcome->result->ok());
    QCOMPARE(outcome->result->value(), QStringList {u"m:1"_s});
}

void tst_OllamaManager::modelNamesWhenTheNetworkGoesFirst()
{
    m_server->enqueue(FakeHttpScript::headOnly(200, {{"Content-Length", "1000"}}));
    QObject context;
    const auto outcome = fetchNames(*m_manager, &context);
    QTRY_COMPARE(m_server->requests().size(), 1);
    m_manager.reset();
    m_network.reset();
    // Cancellation is reported later from the event loop, not inside the network manager's
    // destruction.
    QCOMPARE(outcome->calls, 0);
    QTRY_COMPARE(outcome->calls, 1);
    // With the network gone, the open request ends as Cancelled rather than silently.
    QCOMPARE(outcome->result->error().kind, FetchError::Kind::Cancelled);
}

void tst_OllamaManager::modelCapabilities_data()
{
    QTest::addColumn<Script>("script");
    QTest::addColumn<std::optional<ModelCapabilities>>("expected"); // nullopt: a failure
    QTest::addColumn<FetchError::Kind>("kind");

    ModelCapabilities reasoning;
    reasoning.capabilities = {u"completion"_s, u"tools"_s, u"thinking"_s};
    QTest::newRow("a reasoning model")
        << Script {FakeHttpScript::json(200, ModelStream::showBody(reasoning.capabilities))}
        << std::optional(reasoning) << FetchError::Kind::BadUrl;

    ModelCapabilities plain;
    plain.capabilities = {u"completion"_s, u"vision"_s};
    QTest::newRow("a model without reasoning")
        << Script {FakeHttpScript::json(200, ModelStream::showBody(plain.capabilities, {}, u"gemma3"_s))}
        << std::optional(plain) << FetchError::Kind::BadUrl;

    // A server that lists no capabilities gives a default ModelCapabilities, which is a success
    // rather than a failure.
    QTest::newRow("a server too old to list capabilities")
        << Script {FakeHttpScript::json(200, R"({"modelfile":"FROM x","details":{"family":"llama"}})")}
        << std::optional(ModelCapabilities {}) << FetchError::Kind::BadUrl;

    ModelCapabilities levels;
    levels.capabilities = {u"completion"_s, u"thinking"_s};
    // A model that takes levels accepts neither true nor false for think.
    levels.takesThinkTrue = false;
    levels.takesThinkFalse = false;
    levels.thinkLevels = {u"low"_s, u"medium"_s, u"high"_s};
    levels.defaultThinkLevel = u"medium"_s;
    QTest::newRow("levels described by the server") << Script {FakeHttpScript::json(200,
        ModelStream::showBody(levels.capabilities, R"({"values":["low","medium","high"],"default":"medium"})",
            u"gptoss"_s))} << std::optional(levels) << FetchError::Kind::BadUrl;
    // Without the server's description, the same levels are expected from the architecture alone.
    QTest::newRow("levels known by the model's architecture")
        << Script {FakeHttpScript::json(200, ModelStream::showBody(levels.capabilities, {}, u"gptoss"_s))}
        << std::optional(levels) << FetchError::Kind::BadUrl;

    // When the server lists false and true, the model takes think as both on and off.
    ModelCapabilities switchable = reasoning;
    switchable.takesThinkTrue = true;
    switchable.takesThinkFalse = true;
    QTest::newRow("true and false described by the server") << Script {FakeHttpScript::json(
        200, ModelStream::showBody(reasoning.capabilities, R"({"values":[false,true],"default":true})"))}
                                                            << std::optional(switchable)
                                                            << FetchError::Kind::BadUrl;

    QTest::newRow("unknown model") << Script {FakeHttpScript::json(
        404, R"({"error":"model 'nope' not found"})")}
                                   << std::optional<ModelCapabilities>() << FetchError::Kind::BadStatus;
    QTest::newRow("not JSON") << Script {FakeHttpScript::response(200, "<html></html>")}
                              << std::optional<ModelCapabilities>() << FetchError::Kind::Decoding;
    // The promised body is fully sent and then the connection is held. The answer is refused as
    // too large and reported as Decoding, not as a timeout.
    QTest::newRow("an answer too large to be one")
        << Script {FakeHttpScript::head(200, {{"Content-Length", "3000000"}})
                       .write(QByteArray(3000000, ' '))
                       .hold()}
        << std::optional<ModelCapabilities>() << FetchError::Kind::Decoding;
}

void tst_OllamaManager::modelCapabilities()
{
    QFETCH(Script, script);
    QFETCH(std::optional<ModelCapabilities>, expected);
    QFETCH(FetchError::Kind, kind);

    m_server->enqueue(script.script);
    QObject context;
    std::optional<FetchResult<ModelCapabilities>> result;
    m_manager->fetchModelCapabilities(
        u"qwen3:8b"_s, &context, [&result](const FetchResult<ModelCapabilities>& got) { result = got; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 10000);

    const RecordedRequest request = m_server->requests().value(0);
    QCOMPARE(request.method, "POST"_ba);
    QCOMPARE(request.target, "/api/show"_ba);
    QCOMPARE(request.header("Content-Type"), "application/json"_ba);
    // The details are asked for with a POST whose body holds only the model name.
    QCOMPARE(QJsonDocument::fromJson(request.body).object(), (QJsonObject {{u"model"_s, u"qwen3:8b"_s}}));
    if (expected) {
        QVERIFY2(result->ok(), qPrintable(result->ok() ? QString() : result->error().message));
        QCOMPARE(result->value(), *expected);
        // A success is cached for this server and model; a failure leaves nothing cached.
        QCOMPARE(m_manager->cachedCapabilities(u"qwen3:8b"_s), expected);
    } else {
        QVERIFY(!result->ok());
        QCOMPARE(result->error().kind, kind);
        QCOMPARE(m_manager->cachedCapabilities(u"qwen3:8b"_s), std::nullopt);
    }
}

void tst_OllamaManager::endlessModelListIsNotReadPastItsCap()
{
    // The server sends a head with no length, then blocks of 1 << 20 = 1048576 spaces each,
    // without end.
    EndlessHttpServer endless(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n",
        QByteArray(qsizetype(1) << 20, ' '));
    m_manager->setBaseUrl(endless.url());
    endless.blockEventLoopOnceFlowing(this, 500);
    QObject context;
    const auto names = fetchNames(*m_manager, &context);
    QTRY_COMPARE_WITH_TIMEOUT(names->calls, 1, 10000);
    // The list is never complete, so the fetch must fail once its cap is passed.
    QVERIFY(!names->result->ok());
    // The server must come to a stop before its byte count is checked against the bound of 18 <<
    // 20 = 18874368 bytes.
    QTRY_VERIFY(endless.isDone());
    // What the list may hold (2 MB) and the sockets' buffers, however long the server goes on.
    QVERIFY2(endless.bytesSent() < (qint64(18) << 20), QByteArray::number(endless.bytesSent()).constData());
}

void tst_OllamaManager::modelCapabilitiesRememberedPerServerAndModel()
{
    FakeHttpServer other;
    // Each server answers every details request with the same capabilities, whatever model is
    // asked for.
    const auto answer = [](const QStringList& capabilities) {
        return [capabilities](const RecordedRequest&) {
            return FakeHttpScript::json(200, ModelStream::showBody(capabilities));
        };
    };
    m_server->setHandler(answer({u"completion"_s, u"thinking"_s}));
    other.setHandler(answer({u"completion"_s}));
    const auto fetch = [this](const QString& model) {
        bool done = false;
        m_manager->fetchModelCapabilities(
            model, this, [&done](const FetchResult<ModelCapabilities>&) { done = true; });
        // Waits up to ten seconds for the callback and reports whether it came.
        return QTest::qWaitFor([&done] { return done; }, 10000);
    };

    QVERIFY(fetch(u"qwen3:8b"_s));
    QVERIFY(m_manager->cachedCapabilities(u"qwen3:8b"_s)->canThink());
    QCOMPARE(m_manager->cachedCapabilities(u"gemma3:4b"_s), std::nullopt);
    m_manager->setBaseUrl(other.url());
    // The cache is keyed by server too: after the address changes, the first server's answer is
    // not shown.
    QCOMPARE(m_manager->cachedCapabilities(u"qwen3:8b"_s), std::nullopt);
    QVERIFY(fetch(u"qwen3:8b"_s));
    // The other server's answer is cached beside the first, not over it.
    QVERIFY(!m_manager->cachedCapabilities(u"qwen3:8b"_s)->canThink());
    // Each server keeps its own answer; forgetting one leaves the other.
    m_manager->setBaseUrl(m_server->url());
    QVERIFY(m_manager->cachedCapabilities(u"qwen3:8b"_s)->canThink());
    // Forgetting affects only the current server's entry for that model.
    m_manager->forgetCapabilities(u"qwen3:8b"_s);
    QCOMPARE(m_manager->cachedCapabilities(u"qwen3:8b"_s), std::nullopt);
    m_manager->setBaseUrl(other.url());
    QVERIFY(m_manager->cachedCapabilities(u"qwen3:8b"_s).has_value());
}

void tst_OllamaManager::modelCapabilitiesFromATricklingServerGiveUp()
{
    // One byte a second keeps an idle timeout waiting for ever; an analysis waits on this answer.
    FakeHttpScript trickle = FakeHttpScript::head(200, {{"Content-Length", "100"}});
    for (int i = 0; i < 20; ++i) {
        trickle.write(" ").wait(1000);
    }
    m_server->enqueue(trickle);
    std::optional<FetchResult<ModelCapabilities>> result;
    QElapsedTimer elapsed;
    elapsed.start();
    m_manager->fetchModelCapabilities(
        u"qwen3:8b"_s, this, [&result](const FetchResult<ModelCapabilities>& got) { result = got; });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 15000);
    QCOMPARE(result->error().kind, FetchError::Kind::Timeout);
    // Eight seconds is far below the twenty the trickle lasts, so the give-up comes from a limit
    // on the whole answer.
    QVERIFY2(elapsed.elapsed() < 8000, qPrintable(QString::number(elapsed.elapsed())));
}

QTEST_GUILESS_MAIN(tst_OllamaManager)
#include "tst_ollamamanager.moc"
