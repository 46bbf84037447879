#include "analysis/ChunkStream.h"

#include "analysis/GenerateLine.h"

#include <QPointer>
#include <QTcpSocket>
#if QT_CONFIG(ssl)
#include <QSslSocket>
#endif

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

std::unique_ptr<ChunkStream> ChunkStream::open(const QUrl& url, const QByteArray& request,
    const QNetworkProxy& proxy, std::chrono::milliseconds idleTimeout)
{
    std::unique_ptr<ChunkStream> stream(new ChunkStream);
    stream->start(url, request, proxy, idleTimeout);
    return stream;
}

std::unique_ptr<ChunkStream> ChunkStream::failing(const StreamError& error)
{
    std::unique_ptr<ChunkStream> stream(new ChunkStream);
    stream->failLater(error);
    return stream;
}

ChunkStream::~ChunkStream()
{
    releaseSocket();
}

namespace {

StreamError::Kind kindOf(QAbstractSocket::SocketError error, bool requestSent)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return StreamError::Kind::ConnectionRefused;
    case QAbstractSocket::HostNotFoundError:
        return StreamError::Kind::HostNotFound;
    case QAbstractSocket::SocketTimeoutError:
        return StreamError::Kind::Timeout;
    default:
        return requestSent ? StreamError::Kind::ConnectionLost : StreamError::Kind::Network;
    }
}

} // namespace

void ChunkStream::start(const QUrl& url, const QByteArray& request, const QNetworkProxy& proxy,
    std::chrono::milliseconds idleTimeout)
{
    m_request = request;
    const bool secure = url.scheme() == u"https"_s;
#if QT_CONFIG(ssl)
    m_socket = secure ? new QSslSocket : new QTcpSocket;
#else
    m_socket = new QTcpSocket;
#endif
    m_socket->setProxy(proxy);
    // A server writing faster than the answer is shown would otherwise have all of its lines
    // delivered in one turn of the event loop, freezing the window: each turn reads this much.
    m_socket->setReadBufferSize(qint64(64) * 1024);
    connect(m_socket, &QTcpSocket::readyRead, this, &ChunkStream::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &ChunkStream::connectionClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ChunkStream::socketFailed);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this] { m_idleTimer.start(); });

    // Progress is a line of the answer (or the answer's head, or the request going out), not any
    // byte: a server that trickles blanks or one endless line still runs out of time.
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(idleTimeout);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] {
        // An error status read so far says more than the time it took.
        if (isErrorStatus())
            failWithStatus();
        else
            fail(StreamError::Kind::Timeout, u"The model server sent no data in time."_s);
    });
    m_idleTimer.start();

    // A socket may report a failure from inside connectToHost(); the consumer is not listening yet.
    m_starting = true;
    const quint16 port = quint16(url.port(secure ? 443 : 80));
#if QT_CONFIG(ssl)
    if (auto* ssl = qobject_cast<QSslSocket*>(m_socket)) {
        connect(ssl, &QSslSocket::encrypted, this, &ChunkStream::sendRequest);
        // The handshake then fails with a generic text; these say what was wrong.
        connect(ssl, &QSslSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                m_certificateProblems.append(error.errorString());
        });
        ssl->connectToHostEncrypted(url.host(), port);
        m_starting = false;
        return;
    }
#endif
    connect(m_socket, &QTcpSocket::connected, this, &ChunkStream::sendRequest);
    m_socket->connectToHost(url.host(), port);
    m_starting = false;
}

void ChunkStream::failLater(const StreamError& error)
{
    QTimer::singleShot(0, this, [this, error] {
        if (!m_ended)
            end(&error);
    });
}

void ChunkStream::sendRequest()
{
    m_socket->write(m_request);
    m_request.clear();
    m_requestSent = true;
    emit requestSent();
}

void ChunkStream::readAvailable()
{
    if (m_ended)
        return;
    const QByteArray bytes = m_socket->readAll();
    m_body.clear();
    const int status = m_response.statusCode();
    m_response.feed(bytes, m_body);
    if (m_response.statusCode() != status)
        m_idleTimer.start();
    if (isErrorStatus()) {
        // Read to its end for the server's own message; none of it is a chunk.
        m_errorBody.append(m_body.first(std::min(m_body.size(), maxErrorBody - m_errorBody.size())));
        if (m_response.hasFailed() || m_response.isComplete() || m_errorBody.size() >= maxErrorBody)
            failWithStatus();
        return;
    }
    m_parsed.clear();
    m_splitter.feed(m_body, [this](QByteArrayView line) {
        if (std::optional<GenerateLine> parsed = parseGenerateLine(line))
            m_parsed.append(std::move(*parsed));
    });
    if (!m_parsed.isEmpty())
        m_idleTimer.start();
    if (!deliver())
        return;

    if (m_splitter.hasOverflowed()) {
        fail(StreamError::Kind::TooLarge,
            u"The model server sent a line of more than %1 bytes."_s.arg(maxLineSize));
    } else if (m_response.hasFailed()) {
        fail(StreamError::Kind::NotHttp, m_response.errorString());
    } else if (m_response.isComplete()) {
        deliverLastLine();
    }
}

void ChunkStream::deliverLastLine()
{
    m_parsed.clear();
    if (const std::optional<QByteArray> last = m_splitter.finish()) {
        if (std::optional<GenerateLine> parsed = parseGenerateLine(*last))
            m_parsed.append(std::move(*parsed));
    }
    if (deliver())
        end(nullptr);
}

void ChunkStream::connectionClosed()
{
    if (m_ended)
        return;
    QPointer<ChunkStream> self(this);
    if (m_socket->bytesAvailable() > 0)
        readAvailable();
    if (!self || m_ended)
        return;

    if (isErrorStatus()) {
        failWithStatus();
        return;
    }
    if (!m_response.closeEndsBody()) {
        // A line cut off here is incomplete; it is not delivered.
        fail(StreamError::Kind::ConnectionLost,
            u"The connection to the model server closed before the answer was complete."_s);
        return;
    }
    deliverLastLine();
}

void ChunkStream::socketFailed()
{
    if (m_ended)
        return;
    // The server ending the connection is judged by what it had sent by then.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return connectionClosed();
    if (!m_certificateProblems.isEmpty()) {
        const QString problems = m_certificateProblems.join(u"; "_s);
        const StreamError error {StreamError::Kind::Certificate,
            u"The model server's certificate was refused: "_s + problems, problems, 0};
        end(&error);
        return;
    }
    fail(kindOf(m_socket->error(), m_requestSent), m_socket->errorString());
}

bool ChunkStream::isErrorStatus() const
{
    return m_response.statusCode() >= 300;
}

void ChunkStream::failWithStatus()
{
    // Ollama reports its errors as {"error": "..."}; a proxy or a wrong path gives a page instead.
    QString message;
    const auto findMessage = [&message](QByteArrayView line) {
        if (!message.isEmpty())
            return;
        const std::optional<GenerateLine> parsed = parseGenerateLine(line);
        if (parsed && parsed->kind == GenerateLine::Kind::Error)
            message = parsed->text.trimmed();
    };
    LineSplitter splitter;
    splitter.feed(m_errorBody, findMessage);
    if (const std::optional<QByteArray> last = splitter.finish())
        findMessage(*last);

    StreamError error {StreamError::Kind::HttpStatus,
        u"The model server answered HTTP "_s + QString::number(m_response.statusCode()), message,
        m_response.statusCode()};
    error.message += message.isEmpty() ? u"."_s : u": "_s + message;
    end(&error);
}

void ChunkStream::fail(StreamError::Kind kind, const QString& message)
{
    const StreamError error {kind, message, {}, 0};
    end(&error);
}

bool ChunkStream::deliver()
{
    for (const GenerateLine& line : std::as_const(m_parsed)) {
        if (line.kind == GenerateLine::Kind::Error) {
            const StreamError error {StreamError::Kind::ServerError, line.text, line.text.trimmed(), 0};
            end(&error);
            return false;
        }
        const ThinkTagSplitter::Split split = m_thinkTags.feed(line.text);
        // The line's own reasoning comes before its answer text.
        m_textSize += line.thinking.size() + split.reasoning.size() + split.answer.size();
        if (m_textSize > maxTextSize) {
            fail(StreamError::Kind::TooLarge,
                u"The model's answer grew beyond %1 characters."_s.arg(maxTextSize));
            return false;
        }
        const QString reasoning
            = split.reasoning.isEmpty() ? line.thinking : QString(line.thinking + split.reasoning);
        if (!deliverText(split.answer, reasoning))
            return false;
        if (line.statistics) {
            QPointer<ChunkStream> self(this);
            emit statisticsReceived(*line.statistics);
            if (!self || m_ended)
                return false;
        }
    }
    return true;
}

bool ChunkStream::deliverText(const QString& answer, const QString& reasoning)
{
    QPointer<ChunkStream> self(this);
    if (!reasoning.isEmpty()) {
        emit thinkingReceived(reasoning);
        if (!self || m_ended)
            return false;
    }
    if (!answer.isEmpty()) {
        emit chunkReceived(answer);
        if (!self || m_ended)
            return false;
    }
    return true;
}

void ChunkStream::releaseSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = std::exchange(m_socket, nullptr);
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    // Not deleted at once: we may be inside one of its signals.
    socket->deleteLater();
}

void ChunkStream::end(const StreamError* error)
{
    // Nothing can follow a tag's held-back start now: it is text like any other.
    if (!m_starting) {
        const ThinkTagSplitter::Split held = m_thinkTags.finish();
        if (!deliverText(held.answer, held.reasoning))
            return;
    }
    m_ended = true;
    const std::optional<StreamError> failure = error ? std::optional(*error) : std::nullopt;
    m_idleTimer.stop();
    releaseSocket();
    if (m_starting) {
        QTimer::singleShot(0, this, [this, failure] { emit failed(failure.value_or(StreamError {})); });
        return;
    }
    if (failure)
        emit failed(*failure);
    else
        emit finished();
}
