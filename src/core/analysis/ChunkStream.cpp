#include "analysis/ChunkStream.h"

#include "analysis/GenerateLine.h"

#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Qt turns an HTTP error status into a reply error, but the server's body still arrives and is
// read like any other; only a failure to get that body ends the stream as failed.
bool isTransportFailure(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    if (!reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        return true;
    const bool fromStatus
        = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::ProtocolInvalidOperationError && error <= QNetworkReply::ProtocolFailure)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError)
        || error == QNetworkReply::ProxyAuthenticationRequiredError;
    return !fromStatus;
}

QString failureText(const QNetworkReply& reply)
{
    if (reply.error() == QNetworkReply::OperationCanceledError
        || reply.error() == QNetworkReply::TimeoutError)
        return u"The model server sent no data in time."_s;
    return reply.errorString();
}

} // namespace

ChunkStream::~ChunkStream()
{
    releaseReply();
}

void ChunkStream::start(QNetworkReply* reply)
{
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &ChunkStream::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &ChunkStream::replyFinished);
    // Destroyed under us (its network manager went first): nothing more will come.
    connect(reply, &QObject::destroyed, this, [this] {
        if (m_ended)
            return;
        m_reply = nullptr;
        const QString error = u"The request was cancelled."_s;
        end(&error);
    });
}

void ChunkStream::failLater(const QString& error)
{
    QTimer::singleShot(0, this, [this, error] {
        if (!m_ended)
            end(&error);
    });
}

void ChunkStream::cancel()
{
    releaseReply();
    m_ended = true;
}

void ChunkStream::readAvailable()
{
    if (m_ended || !m_reply || !m_reply->isReadable())
        return;
    const QByteArray bytes = m_reply->readAll();
    m_lines.clear();
    m_splitter.feed(bytes, m_lines);
    deliver(m_lines);
}

void ChunkStream::replyFinished()
{
    if (m_ended || !m_reply)
        return;
    QPointer<ChunkStream> self(this);
    readAvailable();
    if (!self || m_ended || !m_reply)
        return;

    if (isTransportFailure(*m_reply)) {
        // A line cut off by the failure is incomplete; it is not delivered.
        const QString error = failureText(*m_reply);
        end(&error);
        return;
    }
    if (const std::optional<QByteArray> last = m_splitter.finish()) {
        if (!deliver({*last}))
            return;
    }
    end(nullptr);
}

bool ChunkStream::deliver(const QList<QByteArray>& lines)
{
    QPointer<ChunkStream> self(this);
    for (const QByteArray& line : lines) {
        const std::optional<GenerateLine> parsed = parseGenerateLine(line);
        if (!parsed)
            continue;
        if (parsed->kind == GenerateLine::Kind::Error) {
            end(&parsed->text);
            return false;
        }
        emit chunkReceived(parsed->text);
        if (!self || m_ended)
            return false;
    }
    return true;
}

void ChunkStream::releaseReply()
{
    if (!m_reply)
        return;
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    disconnect(reply, nullptr, this, nullptr);
    if (reply->isRunning())
        reply->abort();
    // Not deleted at once: we may be inside one of its signals.
    reply->deleteLater();
}

void ChunkStream::end(const QString* error)
{
    m_ended = true;
    const QString text = error ? *error : QString();
    releaseReply();
    if (error)
        emit failed(text);
    else
        emit finished();
}
