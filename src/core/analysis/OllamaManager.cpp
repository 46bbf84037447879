#include "analysis/OllamaManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QUrl generateUrl(const QUrl& base)
{
    QUrl url = base;
    QString path = base.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/api/generate"_s);
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

QByteArray requestBytes(const QUrl& url, const QString& prompt, const QString& model)
{
    const QJsonObject object {
        {u"model"_s, model},
        {u"prompt"_s, prompt},
        {u"stream"_s, true},
    };
    const QByteArray body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return "POST " + url.path(QUrl::FullyEncoded).toLatin1()
        + " HTTP/1.1\r\nHost: " + url.authority(QUrl::FullyEncoded).toLatin1()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

OllamaManager::OllamaManager(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_baseUrl(u"http://127.0.0.1:11434"_s)
{ }

OllamaManager::~OllamaManager()
{
    for (const QPointer<ChunkStream>& stream : std::as_const(m_streams)) {
        if (stream)
            stream->cancel();
    }
}

void OllamaManager::setBaseUrl(const QUrl& url)
{
    m_baseUrl = url;
}

void OllamaManager::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimeout = timeout;
}

std::unique_ptr<ChunkStream> OllamaManager::generateStream(const QString& prompt, const QString& model)
{
    std::unique_ptr<ChunkStream> stream(new ChunkStream);
    m_streams.removeIf([](const QPointer<ChunkStream>& s) { return s.isNull(); });
    m_streams.append(stream.get());

    const QUrl url = generateUrl(m_baseUrl);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http"_s && scheme != u"https"_s) || url.host().isEmpty()) {
        stream->failLater(u"The model server address is not valid: %1"_s.arg(m_baseUrl.toString()));
        return stream;
    }
    stream->start(url, requestBytes(url, prompt, model), m_network.proxy(),
        std::max(m_idleTimeout, std::chrono::milliseconds(1)));
    return stream;
}
