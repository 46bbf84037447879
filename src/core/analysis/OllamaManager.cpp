#include "analysis/OllamaManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>
#include <limits>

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
    return url;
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
    if (!m_baseUrl.isValid() || m_baseUrl.isRelative() || m_baseUrl.host().isEmpty()) {
        stream->failLater(u"The model server address is not valid: %1"_s.arg(m_baseUrl.toString()));
        return stream;
    }

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    // Stricter than Qt's default: the prompt never follows a redirect to another server.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    const auto timeout = std::clamp<std::chrono::milliseconds::rep>(
        m_idleTimeout.count(), 1, std::numeric_limits<int>::max());
    request.setTransferTimeout(static_cast<int>(timeout));

    const QJsonObject body {
        {u"model"_s, model},
        {u"prompt"_s, prompt},
        {u"stream"_s, true},
    };
    stream->start(m_network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact)));
    return stream;
}
