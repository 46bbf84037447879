#include "analysis/OllamaManager.h"

#include "service/ReplyBody.h"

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

// Model lists and model details are small and local: a server that cannot answer them quickly is
// as good as absent, and an analysis may be waiting on the details.
constexpr std::chrono::milliseconds modelInfoDeadline {5000};
constexpr qint64 maxModelInfoSize = qint64(2) * 1024 * 1024;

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

QString invalidAddress(const QUrl& base)
{
    return u"The model server address is not valid: "_s + base.toString();
}

// {"models":[{"name":"gemma3:4b","size":3338801804, ...}, ...]}: the models in order; entries
// without a text name are skipped, a size that is not a whole number of bytes is left unknown.
FetchResult<InstalledModels> decodeModels(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return FetchResult<InstalledModels>::failure(FetchError::Kind::Decoding, error.errorString());
    const QJsonValue models = document.object().value(u"models"_s);
    if (!document.isObject() || !models.isArray())
        return FetchResult<InstalledModels>::failure(FetchError::Kind::Decoding, u"no \"models\" list"_s);
    InstalledModels installed;
    for (const auto& model : models.toArray()) {
        const QJsonObject entry = model.toObject();
        const QJsonValue name = entry.value(u"name"_s);
        if (!name.isString())
            continue;
        const QJsonValue size = entry.value(u"size"_s);
        const qint64 bytes = size.toInteger(-1);
        installed.append({name.toString(), bytes >= 0 ? std::optional(bytes) : std::nullopt});
    }
    return FetchResult<InstalledModels>::success(installed);
}

FetchResult<QStringList> decodeModelNames(const QByteArray& body)
{
    const FetchResult<InstalledModels> models = decodeModels(body);
    if (!models.ok())
        return FetchResult<QStringList>::failure(models.error());
    QStringList names;
    for (const InstalledModel& model : models.value())
        names.append(model.name);
    return FetchResult<QStringList>::success(names);
}

template<class T>
FetchResult<T> resultFrom(
    QNetworkReply& reply, const ReplyBody& body, FetchResult<T> (*decode)(const QByteArray&))
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (body.isTooLarge())
        return FetchResult<T>::failure(FetchError::Kind::Decoding, u"the answer is too large"_s);
    if (reply.error() == QNetworkReply::OperationCanceledError)
        return FetchResult<T>::failure(FetchError::Kind::Timeout, reply.errorString());
    if (status.isValid() && status.toInt() != 200)
        return FetchResult<T>::failure(
            FetchError::Kind::BadStatus, u"HTTP status "_s + QString::number(status.toInt()));
    if (reply.error() != QNetworkReply::NoError)
        return FetchResult<T>::failure(FetchError::Kind::Transport, reply.errorString());
    if (!status.isValid())
        return FetchResult<T>::failure(FetchError::Kind::BadStatus, u"not an HTTP response"_s);
    return decode(body.bytes());
}

// Reports the reply's result exactly once, never to a destroyed context. Nothing here refers to
// the manager, so the request may outlive it; the ties to the caller go with the reply. `ended`
// makes sure the caller hears at most once, and never while it is being destroyed (a widget
// announces that before its guard clears).
template<class T>
void reportReply(QNetworkReply* reply, const QObject* context,
    std::function<void(const FetchResult<T>&)> onDone, FetchResult<T> (*decode)(const QByteArray&))
{
    struct Call
    {
        QPointer<const QObject> context;
        std::function<void(const FetchResult<T>&)> onDone;
        bool ended = false;
        ReplyBody body {maxModelInfoSize};
    };
    const auto call = std::make_shared<Call>(Call {context, std::move(onDone)});
    // A total deadline, not only an idle one: a server that trickles must not hold a run back.
    QTimer::singleShot(modelInfoDeadline, reply, [reply] { reply->abort(); });
    ReplyBody::bound(*reply);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, call] {
        if (!call->body.take(*reply)) {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, call, decode] {
        reply->deleteLater();
        call->body.take(*reply);
        if (!std::exchange(call->ended, true) && call->context)
            call->onDone(resultFrom<T>(*reply, call->body, decode));
    });
    QObject::connect(context, &QObject::destroyed, reply, [reply, call] {
        call->ended = true;
        reply->abort();
    });
    // The network manager deletes its replies when it goes first.
    QObject::connect(reply, &QObject::destroyed, context, [call] {
        if (std::exchange(call->ended, true) || !call->context)
            return;
        QTimer::singleShot(0, call->context.data(), [call] {
            call->onDone(FetchResult<T>::failure(
                FetchError::Kind::Cancelled, u"the network manager went away before the answer"_s));
        });
    });
}

template<class T>
void failLater(const QObject* context, std::function<void(const FetchResult<T>&)> onDone, const QUrl& base)
{
    QTimer::singleShot(0, context, [onDone = std::move(onDone), base] {
        onDone(FetchResult<T>::failure(FetchError::Kind::BadUrl, invalidAddress(base)));
    });
}

// The options every streamed request carries, generate or chat.
void insertOptions(QJsonObject& object, const GenerateOptions& options)
{
    if (options.think)
        object.insert(u"think"_s, *options.think);
    QJsonObject modelOptions;
    if (options.contextLength)
        modelOptions.insert(u"num_ctx"_s, *options.contextLength);
    if (options.temperature)
        modelOptions.insert(u"temperature"_s, *options.temperature);
    if (options.maxAnswerTokens)
        modelOptions.insert(u"num_predict"_s, *options.maxAnswerTokens);
    if (!modelOptions.isEmpty())
        object.insert(u"options"_s, modelOptions);
}

QByteArray requestBody(const GenerateRequest& request)
{
    QJsonObject object {
        {u"model"_s, request.model},
        {u"prompt"_s, request.prompt},
        {u"stream"_s, true},
    };
    insertOptions(object, request.options);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray requestBody(const ChatRequest& request)
{
    QJsonArray messages;
    for (const ChatMessage& message : request.messages) {
        messages.append(QJsonObject {
            {u"role"_s, message.role == ChatMessage::Role::User ? u"user"_s : u"assistant"_s},
            {u"content"_s, message.content},
        });
    }
    QJsonObject object {
        {u"model"_s, request.model},
        {u"messages"_s, messages},
        {u"stream"_s, true},
    };
    insertOptions(object, request.options);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// GET /api/tags, read by `decode`.
template<class T>
void getModelList(QNetworkAccessManager& network, const QUrl& base, const QObject* context,
    std::function<void(const FetchResult<T>&)> onDone, FetchResult<T> (*decode)(const QByteArray&))
{
    const QUrl url = endpointUrl(base, u"/api/tags"_s);
    if (!isUsable(url)) {
        failLater(context, std::move(onDone), base);
        return;
    }
    reportReply(network.get(QNetworkRequest(url)), context, std::move(onDone), decode);
}

QByteArray requestBytes(const QUrl& url, const QByteArray& body)
{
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

std::unique_ptr<ChunkStream> OllamaManager::generateStream(const GenerateRequest& request)
{
    return openStream(u"/api/generate"_s, requestBody(request));
}

std::unique_ptr<ChunkStream> OllamaManager::chatStream(const ChatRequest& request)
{
    return openStream(u"/api/chat"_s, requestBody(request));
}

std::unique_ptr<ChunkStream> OllamaManager::openStream(const QString& path, const QByteArray& body) const
{
    const QUrl url = endpointUrl(m_baseUrl, path);
    if (!isUsable(url)) {
        return ChunkStream::failing({StreamError::Kind::BadAddress, invalidAddress(m_baseUrl), {}, 0});
    }
    return ChunkStream::open(url, requestBytes(url, body), m_network.proxy(),
        std::max(m_idleTimeout, std::chrono::milliseconds(1)));
}

std::unique_ptr<ChunkStream> OllamaManager::generateStream(const QString& prompt, const QString& model)
{
    return generateStream(GenerateRequest {model, prompt, {}});
}

void OllamaManager::fetchModelNames(
    const QObject* context, std::function<void(const FetchResult<QStringList>&)> onDone)
{
    if (!context)
        context = this;
    getModelList(m_network, m_baseUrl, context, std::move(onDone), &decodeModelNames);
}

void OllamaManager::fetchModels(
    const QObject* context, std::function<void(const FetchResult<InstalledModels>&)> onDone)
{
    if (!context)
        context = this;
    getModelList(m_network, m_baseUrl, context, std::move(onDone), &decodeModels);
}

void OllamaManager::fetchModelCapabilities(const QString& model, const QObject* context,
    std::function<void(const FetchResult<ModelCapabilities>&)> onDone)
{
    if (!context)
        context = this;
    const QUrl url = endpointUrl(m_baseUrl, u"/api/show"_s);
    if (!isUsable(url)) {
        failLater(context, std::move(onDone), m_baseUrl);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    const QByteArray body = QJsonDocument(QJsonObject {{u"model"_s, model}}).toJson(QJsonDocument::Compact);
    // The answer is remembered while the manager lives, under the server it was asked of.
    const QString key = cacheKey(model);
    auto remember = [self = QPointer<OllamaManager>(this), key, onDone = std::move(onDone)](
                        const FetchResult<ModelCapabilities>& result) {
        if (self && result.ok())
            self->m_capabilities.insert(key, result.value());
        onDone(result);
    };
    reportReply<ModelCapabilities>(
        m_network.post(request, body), context, std::move(remember), &decodeModelCapabilities);
}

std::optional<ModelCapabilities> OllamaManager::cachedCapabilities(const QString& model) const
{
    const auto it = m_capabilities.constFind(cacheKey(model));
    return it == m_capabilities.cend() ? std::nullopt : std::optional(*it);
}

void OllamaManager::forgetCapabilities(const QString& model)
{
    m_capabilities.remove(cacheKey(model));
}

QString OllamaManager::cacheKey(const QString& model) const
{
    return endpointUrl(m_baseUrl, QString()).toString() + u'\n' + model;
}
