#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>

class QTcpServer;
class QTcpSocket;

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

// One request as the server read it off the wire.
struct RecordedRequest
{
    QByteArray method;
    QByteArray target; // path and raw query exactly as received, e.g. "/api/v1/startups?page=1"
    QByteArray version;
    HttpHeaders headers; // in received order, names with their case as sent, values trimmed
    QList<QByteArray> headerLines; // the same lines exactly as received, without their CR LF
    QByteArray body; // Content-Length or de-chunked body
    int connection = 0; // 1-based number of the connection it came in on

    QByteArray path() const; // target up to '?'
    QByteArray query() const; // raw text after '?', empty without one
    bool hasHeader(const QByteArray& name) const; // case-insensitive
    QByteArray header(const QByteArray& name) const; // first value, case-insensitive
    QByteArray headerLine(const QByteArray& name) const; // first raw line, blanks kept
    QList<QByteArray> headerNames() const;
};

Q_DECLARE_METATYPE(RecordedRequest)

// What the server does for one request: a sequence of actions run in order. Every write is flushed
// on its own; put a wait() between two writes when the client must see them as separate reads
// (a UTF-8 character or a CR LF split across writes). When the script ends without close(),
// abort() or hold(), the connection stays open for the next request (keep-alive).
//
//   FakeHttpScript::json(200, body)                                 complete response
//   FakeHttpScript::response(404, body, {{"Content-Type", "text/plain"}})
//   FakeHttpScript::chunked(200, {"a", "b"}, headers, 20)           chunked, 20 ms between chunks
//   FakeHttpScript::headOnly(200, headers)                          status line and headers, then silence
//   FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}})
//       .chunk("{\"x\":\"\xe4").wait(20).chunk("\xb8\xad\"}\r").wait(20).chunk("\n").abort()
//   FakeHttpScript().write("HTTP/1.1 200 OK\r\n...").close()        raw bytes
//   FakeHttpScript().wait(100).append(FakeHttpScript::json(200, body))  a late answer
class FakeHttpScript
{
public:
    struct Action
    {
        enum class Kind { Write, Wait, Close, Abort, Hold } kind;
        QByteArray bytes;
        int milliseconds = 0;
    };

    FakeHttpScript& write(const QByteArray& bytes);
    FakeHttpScript& wait(int milliseconds);
    FakeHttpScript& chunk(const QByteArray& data); // one chunk in chunked framing
    FakeHttpScript& endChunks(); // the terminating zero-size chunk
    FakeHttpScript& close(); // flush, then close the connection normally
    FakeHttpScript& abort(); // drop the connection at once
    FakeHttpScript& hold(); // send nothing more and keep the connection open
    FakeHttpScript& append(const FakeHttpScript& next); // the actions of another script

    const QList<Action>& actions() const { return m_actions; }

    // Status line and headers only (no Content-Length added).
    static FakeHttpScript head(int status, const HttpHeaders& headers = {});
    // A complete response; Content-Length is added.
    static FakeHttpScript response(int status, const QByteArray& body, const HttpHeaders& headers = {});
    static FakeHttpScript json(int status, const QByteArray& body);
    // Transfer-Encoding: chunked, one write per chunk, delayMs between them.
    static FakeHttpScript chunked(
        int status, const QList<QByteArray>& chunks, const HttpHeaders& headers = {}, int delayMs = 0);
    // Status line and headers, then nothing: the client waits for a body that never comes.
    static FakeHttpScript headOnly(int status, const HttpHeaders& headers = {});

private:
    QList<Action> m_actions;
};

// An HTTP/1.1 server on the loopback interface (127.0.0.1, a free port) that answers each request
// with a script and records every request. Answers come from setHandler() if one is set, otherwise
// from the queue filled by enqueue(); with neither it answers 500 "no response scripted".
// Several connections at once, keep-alive and pipelined requests are handled.
class FakeHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeHttpServer)

public:
    using Handler = std::function<FakeHttpScript(const RecordedRequest&)>;

    explicit FakeHttpServer(QObject* parent = nullptr);
    ~FakeHttpServer() override;

    bool isListening() const;
    quint16 port() const; // stays valid after stopListening(), for a closed-port test
    QUrl url() const; // http://127.0.0.1:<port>

    void enqueue(const FakeHttpScript& script);
    void setHandler(Handler handler);

    QList<RecordedRequest> requests() const { return m_requests; }
    int connectionCount() const { return m_connectionCount; } // connections accepted so far
    int openConnectionCount() const { return static_cast<int>(m_connections.size()); }

    void stopListening(); // no new connections; open ones stay
    void closeConnections(); // drops every open connection

signals:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;

    void accept();
    void readFrom(QTcpSocket* socket);
    void process(Connection& connection);
    void run(QTcpSocket* socket);
    Connection* find(QTcpSocket* socket);
    FakeHttpScript scriptFor(const RecordedRequest& request);

    QTcpServer* m_server;
    quint16 m_port = 0;
    Handler m_handler;
    QList<FakeHttpScript> m_queue;
    QList<RecordedRequest> m_requests;
    int m_connectionCount = 0;
    std::unordered_map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
};
