#include "analysis/OllamaManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// `endpoint` appended to the base URL's own path.
QUrl endpointUrl(const QUrl& base, const QString& endpoint)
{
    QUrl url = base;
    QString path = base.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + endpoint);
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    return url;
}

bool isUsable(const QUrl& url)
{
    return url.isValid() && (url.scheme() == u"http"_s || url.scheme() == u"https"_s)
        && !url.host().isEmpty();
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

OllamaManager::~OllamaManager() = default;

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
    const QUrl url = endpointUrl(m_baseUrl, u"/api/generate"_s);
    if (!isUsable(url)) {
        stream->failLater(u"The model server address is not valid: %1"_s.arg(m_baseUrl.toString()));
        return stream;
    }
    stream->start(url, requestBytes(url, prompt, model), m_network.proxy(),
        std::max(m_idleTimeout, std::chrono::milliseconds(1)));
    return stream;
}
