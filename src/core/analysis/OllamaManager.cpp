#include "analysis/OllamaManager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A model list is small and local: a server that cannot answer quickly is as good as absent.
constexpr std::chrono::milliseconds modelListTimeout {5000};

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

// {"models":[{"name":"gemma3:4b", ...}, ...]}: the names in order; entries without a text name are
// skipped.
FetchResult<QStringList> decodeModelNames(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return FetchResult<QStringList>::failure(FetchError::Kind::Decoding, error.errorString());
    const QJsonValue models = document.object().value(u"models"_s);
    if (!document.isObject() || !models.isArray())
        return FetchResult<QStringList>::failure(FetchError::Kind::Decoding, u"no \"models\" list"_s);
    QStringList names;
    for (const auto& model : models.toArray()) {
        const QJsonValue name = model.toObject().value(u"name"_s);
        if (name.isString())
            names.append(name.toString());
    }
    return FetchResult<QStringList>::success(names);
}

FetchResult<QStringList> modelNamesFrom(QNetworkReply& reply)
{
    using Result = FetchResult<QStringList>;
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return Result::failure(FetchError::Kind::Timeout, reply.errorString());
    if (status.isValid() && status.toInt() != 200)
        return Result::failure(
            FetchError::Kind::BadStatus, u"HTTP status "_s + QString::number(status.toInt()));
    if (reply.error() != QNetworkReply::NoError)
        return Result::failure(FetchError::Kind::Transport, reply.errorString());
    if (!status.isValid())
        return Result::failure(FetchError::Kind::BadStatus, u"not an HTTP response"_s);
    return decodeModelNames(reply.readAll());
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

void OllamaManager::fetchModelNames(
    const QObject* context, std::function<void(const FetchResult<QStringList>&)> onDone)
{
    if (!context)
        context = this;
    const QUrl url = endpointUrl(m_baseUrl, u"/api/tags"_s);
    if (!isUsable(url)) {
        QTimer::singleShot(0, context, [onDone = std::move(onDone), base = m_baseUrl] {
            onDone(FetchResult<QStringList>::failure(
                FetchError::Kind::BadUrl, u"The model server address is not valid: "_s + base.toString()));
        });
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(int(modelListTimeout.count()));
    QNetworkReply* reply = m_network.get(request);

    // Nothing here refers to the manager, so the request may outlive it; the ties to the caller
    // go with the reply. `ended` makes sure the caller hears at most once, and never while it is
    // being destroyed (a widget announces that before its guard clears).
    struct Call
    {
        QPointer<const QObject> context;
        std::function<void(const FetchResult<QStringList>&)> onDone;
        bool ended = false;
    };
    const auto call = std::make_shared<Call>(Call {context, std::move(onDone)});
    connect(reply, &QNetworkReply::finished, reply, [reply, call] {
        reply->deleteLater();
        if (!std::exchange(call->ended, true) && call->context)
            call->onDone(modelNamesFrom(*reply));
    });
    connect(context, &QObject::destroyed, reply, [reply, call] {
        call->ended = true;
        reply->abort();
    });
    // The network manager deletes its replies when it goes first.
    connect(reply, &QObject::destroyed, context, [call] {
        if (std::exchange(call->ended, true) || !call->context)
            return;
        QTimer::singleShot(0, call->context.data(), [call] {
            call->onDone(FetchResult<QStringList>::failure(
                FetchError::Kind::Cancelled, u"the network manager went away before the answer"_s));
        });
    });
}
