#include "FakeHttpServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

QByteArray RecordedRequest::path() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QByteArray RecordedRequest::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

QByteArray RecordedRequest::headerLine(const QByteArray& name) const
{
    for (const QByteArray& line : headerLines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).compare(name, Qt::CaseInsensitive) == 0) {
            return line;
        }
    }
    return {};
}

QList<QByteArray> RecordedRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers) {
        names.append(header.first);
    }
    return names;
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

bool hasHeaderNamed(const HttpHeaders& headers, const QByteArray& name)
{
    for (const auto& header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QByteArray headBytes(int status, const HttpHeaders& headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : headers) {
        head += name + ": " + value + "\r\n";
    }
    return head + "\r\n";
}

enum class Parse { Incomplete, Complete, Malformed };

// Parses one request at the start of buffer; on Complete, consumed is its length in bytes.
Parse parseRequest(const QByteArray& buffer, RecordedRequest& request, qsizetype& consumed)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return buffer.size() > qsizetype(1024) * 1024 ? Parse::Malformed : Parse::Incomplete;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3) {
        return Parse::Malformed;
    }
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.version = requestLine.at(2);
    request.headers.clear();
    request.headerLines.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            return Parse::Malformed;
        }
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        request.headerLines.append(line);
    }

    qsizetype position = headEnd + 4;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", position);
            if (lineEnd < 0) {
                return Parse::Incomplete;
            }
            QByteArray sizeText = buffer.mid(position, lineEnd - position);
            sizeText = sizeText.left(sizeText.indexOf(';') < 0 ? sizeText.size() : sizeText.indexOf(';'));
            bool ok = false;
            const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                return Parse::Malformed;
            }
            position = lineEnd + 2;
            if (size == 0) {
                // Trailers end with an empty line.
                for (;;) {
                    const qsizetype trailerEnd = buffer.indexOf("\r\n", position);
                    if (trailerEnd < 0) {
                        return Parse::Incomplete;
                    }
                    const bool empty = trailerEnd == position;
                    position = trailerEnd + 2;
                    if (empty) {
                        break;
                    }
                }
                break;
            }
            if (buffer.size() < position + size + 2) {
                return Parse::Incomplete;
            }
            body += buffer.mid(position, size);
            position += size + 2;
        }
        request.body = body;
    } else if (request.hasHeader("Content-Length")) {
        bool ok = false;
        const qsizetype length = request.header("Content-Length").toLongLong(&ok);
        if (!ok || length < 0) {
            return Parse::Malformed;
        }
        if (buffer.size() < position + length) {
            return Parse::Incomplete;
        }
        request.body = buffer.mid(position, length);
        position += length;
    } else {
        request.body.clear();
    }
    consumed = position;
    return Parse::Complete;
}

} // namespace

FakeHttpScript& FakeHttpScript::write(const QByteArray& bytes)
{
    m_actions.append({Action::Kind::Write, bytes, 0});
    return *this;
}

FakeHttpScript& FakeHttpScript::wait(int milliseconds)
{
    m_actions.append({Action::Kind::Wait, {}, milliseconds});
    return *this;
}

FakeHttpScript& FakeHttpScript::chunk(const QByteArray& data)
{
    return write(QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n");
}

FakeHttpScript& FakeHttpScript::endChunks()
{
    return write(QByteArrayLiteral("0\r\n\r\n"));
}

FakeHttpScript& FakeHttpScript::close()
{
    m_actions.append({Action::Kind::Close, {}, 0});
    return *this;
}

FakeHttpScript& FakeHttpScript::abort()
{
    m_actions.append({Action::Kind::Abort, {}, 0});
    return *this;
}

FakeHttpScript& FakeHttpScript::hold()
{
    m_actions.append({Action::Kind::Hold, {}, 0});
    return *this;
}

FakeHttpScript& FakeHttpScript::append(const FakeHttpScript& next)
{
    m_actions.append(next.m_actions);
    return *this;
}

FakeHttpScript FakeHttpScript::head(int status, const HttpHeaders& headers)
{
    FakeHttpScript script;
    script.write(headBytes(status, headers));
    return script;
}

FakeHttpScript FakeHttpScript::response(int status, const QByteArray& body, const HttpHeaders& headers)
{
    HttpHeaders all = headers;
    if (!hasHeaderNamed(all, "Content-Length")) {
        all.append({QByteArrayLiteral("Content-Length"), QByteArray::number(body.size())});
    }
    FakeHttpScript script;
    script.write(headBytes(status, all) + body);
    return script;
}

FakeHttpScript FakeHttpScript::json(int status, const QByteArray& body)
{
    return response(status, body, {{"Content-Type", "application/json"}});
}

FakeHttpScript FakeHttpScript::chunked(
    int status, const QList<QByteArray>& chunks, const HttpHeaders& headers, int delayMs)
{
    HttpHeaders all = headers;
    all.append({QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked")});
    FakeHttpScript script = head(status, all);
    for (const QByteArray& data : chunks) {
        if (delayMs > 0) {
            script.wait(delayMs);
        }
        script.chunk(data);
    }
    if (delayMs > 0) {
        script.wait(delayMs);
    }
    return script.endChunks();
}

FakeHttpScript FakeHttpScript::headOnly(int status, const HttpHeaders& headers)
{
    return head(status, headers).hold();
}

struct FakeHttpServer::Connection
{
    QTcpSocket* socket = nullptr;
    int number = 0;
    QByteArray buffer;
    QList<FakeHttpScript::Action> pending; // rest of the running script
    bool running = false;
    bool done = false; // closed or holding: no more requests are answered
};

FakeHttpServer::FakeHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FakeHttpServer::accept);
    if (m_server->listen(QHostAddress::LocalHost, 0)) {
        m_port = m_server->serverPort();
    }
}

FakeHttpServer::~FakeHttpServer()
{
    closeConnections();
}

bool FakeHttpServer::isListening() const
{
    return m_server->isListening();
}

quint16 FakeHttpServer::port() const
{
    return m_port;
}

QUrl FakeHttpServer::url() const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    return url;
}

void FakeHttpServer::enqueue(const FakeHttpScript& script)
{
    m_queue.append(script);
}

void FakeHttpServer::setHandler(Handler handler)
{
    m_handler = std::move(handler);
}

void FakeHttpServer::stopListening()
{
    m_server->close();
}

void FakeHttpServer::closeConnections()
{
    auto connections = std::move(m_connections);
    m_connections.clear();
    for (auto& [socket, connection] : connections) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

void FakeHttpServer::accept()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->number = ++m_connectionCount;
        m_connections.emplace(socket, std::move(connection));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_connections.erase(socket) > 0) {
                socket->deleteLater();
            }
        });
        if (socket->bytesAvailable() > 0) {
            readFrom(socket);
        }
    }
}

FakeHttpServer::Connection* FakeHttpServer::find(QTcpSocket* socket)
{
    const auto it = m_connections.find(socket);
    return it == m_connections.end() ? nullptr : it->second.get();
}

void FakeHttpServer::readFrom(QTcpSocket* socket)
{
    Connection* connection = find(socket);
    if (!connection) {
        return;
    }
    connection->buffer += socket->readAll();
    process(*connection);
}

void FakeHttpServer::process(Connection& connection)
{
    if (connection.running || connection.done) {
        return;
    }
    RecordedRequest request;
    qsizetype consumed = 0;
    switch (parseRequest(connection.buffer, request, consumed)) {
    case Parse::Incomplete:
        return;
    case Parse::Malformed:
        qWarning("FakeHttpServer: malformed request, dropping the connection");
        connection.done = true;
        connection.socket->abort();
        return;
    case Parse::Complete:
        break;
    }
    connection.buffer.remove(0, consumed);
    request.connection = connection.number;
    m_requests.append(request);
    connection.pending = scriptFor(request).actions();
    connection.running = true;
    QTcpSocket* socket = connection.socket;
    emit requestReceived(request);
    // The script starts on the next turn so a test reacting to requestReceived sees a quiet socket.
    QTimer::singleShot(0, socket, [this, socket] { run(socket); });
}

FakeHttpScript FakeHttpServer::scriptFor(const RecordedRequest& request)
{
    if (m_handler) {
        return m_handler(request);
    }
    if (!m_queue.isEmpty()) {
        return m_queue.takeFirst();
    }
    return FakeHttpScript::response(500, "no response scripted", {{"Content-Type", "text/plain"}});
}

void FakeHttpServer::run(QTcpSocket* socket)
{
    Connection* connection = find(socket);
    if (!connection) {
        return;
    }
    while (!connection->pending.isEmpty()) {
        const FakeHttpScript::Action action = connection->pending.takeFirst();
        switch (action.kind) {
        case FakeHttpScript::Action::Kind::Write:
            socket->write(action.bytes);
            socket->flush();
            // A client that has hung up is noticed in the flush, which drops the connection record.
            connection = find(socket);
            if (!connection) {
                return;
            }
            break;
        case FakeHttpScript::Action::Kind::Wait:
            QTimer::singleShot(action.milliseconds, socket, [this, socket] { run(socket); });
            return;
        case FakeHttpScript::Action::Kind::Close:
            connection->done = true;
            socket->disconnectFromHost();
            return;
        case FakeHttpScript::Action::Kind::Abort:
            connection->done = true;
            socket->abort(); // may drop the connection record: touch nothing after this
            return;
        case FakeHttpScript::Action::Kind::Hold:
            connection->done = true;
            return;
        }
    }
    connection->running = false;
    process(*connection);
}
