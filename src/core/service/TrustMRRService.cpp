/*
 * Sends authenticated GETs to the startup service and turns the replies into decoded results.
 * fetchStartups and fetchStartup build the URL; get() checks it and the key, starts the request
 * and books it in m_replies under its reply, with the caller's context and body handler. Signal
 * handlers feed the body into a capped buffer and stop the request on a foreign redirect, an
 * oversized length or the total deadline; finish() maps the outcome to one callback. take() is the
 * only way out of m_replies, so whichever of finish, context destruction, reply destruction or
 * service destruction comes first handles the request and the others find nothing.
 */
#include "service/TrustMRRService.h"

#include "service/ReplyBody.h"
#include "service/ServiceErrors.h"
#include "service/StartupJson.h"

#include <QDateTime>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// After 60 s without a byte, Qt ends the request; passed on as the transfer timeout.
constexpr std::chrono::milliseconds defaultIdleTimeout {60000};
// The idle timeout starts again with every byte: a server sending one byte now and then would keep a
// request open for ever without this.
constexpr std::chrono::milliseconds defaultTotalDeadline {90000};

FetchResult<QUrl> badUrl(const QString& message)
{
    return FetchResult<QUrl>::failure(FetchError::Kind::BadUrl, message);
}

// The base URL with `path` (already percent-encoded) appended to its own path.
FetchResult<QUrl> endpoint(const QUrl& base, const QString& path)
{
    // Rejects, for example, a relative "api/", a "file:" URL or an https URL with no host.
    if (!base.isValid() || base.isRelative() || base.host().isEmpty()
        || (base.scheme() != u"https" && base.scheme() != u"http")) {
        return badUrl(u"not an http(s) base URL: "_s + base.toDisplayString());
    }
    // The bearer key must not cross a network in clear text.
    if (base.scheme() == u"http" && !TrustMRRService::isThisMachine(base.host())) {
        return FetchResult<QUrl>::failure(FetchError::Kind::InsecureUrl,
            u"the API key is sent in clear text only to this machine; "_s + base.host()
                + u" needs an https address"_s);
    }
    // Trailing slashes are trimmed, so base path "/x/" plus "/api/v1/startups" gives
    // "/x/api/v1/startups", not a doubled slash.
    QString basePath = base.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    QUrl url = base;
    // The base's query and fragment are dropped; the list endpoint adds its own query.
    url.setQuery(QString(), QUrl::StrictMode);
    url.setFragment(QString());
    // StrictMode treats the path as already encoded; bad encoding makes the URL invalid, which the
    // check below reports.
    url.setPath(basePath + path, QUrl::StrictMode);
    if (!url.isValid()) {
        return badUrl(u"invalid URL: "_s + url.errorString());
    }
    return FetchResult<QUrl>::success(url);
}

FetchResult<QUrl> listUrl(const QUrl& base, qint64 minRevenue, qint64 maxRevenue, qint64 page, qint64 limit)
{
    FetchResult<QUrl> url = endpoint(base, u"/api/v1/startups"_s);
    if (!url.ok()) {
        return url;
    }
    // Values go as decimal text in this order: page 2 with limit 20 ends the query with
    // "limit=20&page=2".
    QUrlQuery query;
    query.addQueryItem(u"minRevenue"_s, QString::number(minRevenue));
    query.addQueryItem(u"maxRevenue"_s, QString::number(maxRevenue));
    query.addQueryItem(u"limit"_s, QString::number(limit));
    query.addQueryItem(u"page"_s, QString::number(page));
    QUrl withQuery = url.value();
    withQuery.setQuery(query);
    return FetchResult<QUrl>::success(withQuery);
}

// The slug is one path segment whatever it holds: "/", "?", "#" and "%" are encoded, and the
// dot segments, which every URL parser on the way would resolve, are refused, as is the empty
// slug, which would name the list endpoint.
FetchResult<QUrl> singleUrl(const QUrl& base, const QString& slug)
{
    // Only the exact "." and ".." are refused; "a.b" or "..x" is an ordinary segment.
    if (slug.isEmpty() || slug == u"." || slug == u"..") {
        return FetchResult<QUrl>::failure(
            FetchError::Kind::BadSlug, u"not a usable slug: \""_s + slug + u'"');
    }
    // Every character but the unreserved ones is encoded, so "a/b?c" becomes "a%2Fb%3Fc".
    return endpoint(base, u"/api/v1/startups/"_s + QString::fromLatin1(QUrl::toPercentEncoding(slug)));
}

bool isSafeHeaderValue(const QString& text)
{
    for (const QChar ch : text) {
        // Category Cc covers CR, LF, NUL and the other C0 and C1 controls; every other character
        // passes.
        if (ch.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto defaultPort = [](const QUrl& url) { return url.scheme() == u"https" ? 443 : 80; };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(defaultPort(a)) == b.port(defaultPort(b));
}

template<class T>
FetchResult<T> decodingFailure(const DecodeError& error)
{
    return FetchResult<T>::failure(FetchError::Kind::Decoding, error.toString());
}

} // namespace

bool TrustMRRService::isThisMachine(const QString& host)
{
    // Only the name "localhost" is accepted without parsing; another name is not resolved, parses
    // as a null address and is refused.
    if (host.compare(u"localhost", Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

TrustMRRService::TrustMRRService(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_baseUrl(u"https://trustmrr.com"_s)
    , m_idleTimeout(defaultIdleTimeout)
    , m_totalDeadline(defaultTotalDeadline)
{ }

// The keys are copied first because take() erases entries during the loop. Each request is aborted
// without reading, and a caller still alive other than this service hears Cancelled on a later
// turn.
TrustMRRService::~TrustMRRService()
{
    const QList<QNetworkReply*> replies = m_replies.keys();
    for (QNetworkReply* reply : replies) {
        if (std::optional<Pending> pending = take(reply)) {
            drop(reply);
            abandon(std::move(*pending), u"the client went away before the answer"_s);
        }
    }
}

void TrustMRRService::setBaseUrl(const QUrl& url)
{
    // Read at each fetch, so it affects only later requests and is checked then.
    m_baseUrl = url;
}

QUrl TrustMRRService::baseUrl() const
{
    return m_baseUrl;
}

void TrustMRRService::setIdleTimeout(std::chrono::milliseconds timeout)
{
    m_idleTimeout = timeout;
}

void TrustMRRService::setTotalDeadline(std::chrono::milliseconds deadline)
{
    m_totalDeadline = deadline;
}

void TrustMRRService::fetchStartups(const QString& apiKey, qint64 minRevenue, qint64 maxRevenue, qint64 page,
    qint64 limit, const QObject* context, std::function<void(const FetchResult<TrustMRRResponse>&)> onDone)
{
    get(listUrl(m_baseUrl, minRevenue, maxRevenue, page, limit), apiKey, context,
        [onDone = std::move(onDone)](const FetchResult<QByteArray>& body) {
            if (!body.ok()) {
                onDone(FetchResult<TrustMRRResponse>::failure(body.error()));
                return;
            }
            // A transport or HTTP failure passes through unchanged; a body that fails to decode
            // becomes a Decoding failure.
            const DecodeResult<TrustMRRResponse> decoded = decodeTrustMRRResponse(body.value());
            onDone(decoded.ok() ? FetchResult<TrustMRRResponse>::success(decoded.value())
                                : decodingFailure<TrustMRRResponse>(decoded.error()));
        });
}

void TrustMRRService::fetchStartup(const QString& apiKey, const QString& slug, const QObject* context,
    std::function<void(const FetchResult<Startup>&)> onDone)
{
    get(singleUrl(m_baseUrl, slug), apiKey, context,
        [onDone = std::move(onDone)](const FetchResult<QByteArray>& body) {
            if (!body.ok()) {
                onDone(FetchResult<Startup>::failure(body.error()));
                return;
            }
            // The envelope is tried first; when both forms fail, the bare attempt's error is the
            // one reported.
            const DecodeResult<SingleResponse> enveloped = decodeSingleResponse(body.value());
            if (enveloped.ok()) {
                onDone(FetchResult<Startup>::success(enveloped.value().data));
                return;
            }
            // Some answers carry the startup itself, without the envelope.
            const DecodeResult<Startup> bare = decodeStartup(body.value());
            onDone(bare.ok() ? FetchResult<Startup>::success(bare.value())
                             : decodingFailure<Startup>(bare.error()));
        });
}

void TrustMRRService::get(
    const FetchResult<QUrl>& url, const QString& apiKey, const QObject* context, BodyHandler onBody)
{
    // Without a context the service is the context, so the callback lives as long as the service
    // and abandon() stays silent for it.
    if (!context) {
        context = this;
    }
    // Early failures still arrive on a later turn; the timer lambda holds its own copy of onBody,
    // and a context destroyed before that turn drops the callback.
    const auto failLater = [context, &onBody, host = m_baseUrl.host()](
                               FetchError::Kind kind, const QString& message) {
        FetchError error {kind, message};
        error.host = host;
        QTimer::singleShot(0, context, [onBody, error] { onBody(FetchResult<QByteArray>::failure(error)); });
    };
    if (!url.ok()) {
        failLater(url.error().kind, url.error().message);
        return;
    }
    // A line break in the key would let it add headers or split the request.
    if (!isSafeHeaderValue(apiKey)) {
        failLater(FetchError::Kind::InvalidKey, u"the API key contains a control character"_s);
        return;
    }

    QNetworkRequest request(url.value());
    request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + apiKey.toUtf8());
    // The idle timeout reaches Qt as an int of milliseconds.
    request.setTransferTimeout(static_cast<int>(m_idleTimeout.count()));
    // The bearer key must never reach another host: only same-origin redirects are followed.
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply* reply = m_network.get(request);
    ReplyBody::bound(*reply);
    // operator[] inserts a fresh Pending, whose body buffer is capped at maxResponseBytes.
    Pending& pending = m_replies[reply];
    pending.context = context;
    pending.onBody = std::move(onBody);
    // A request whose caller is gone is dropped at once and never calls back. The connection is
    // cut when the request ends, so it never outlives this service.
    if (context != this) {
        // drop() cuts this service's handlers before aborting, so finished never reaches finish()
        // and no callback runs.
        pending.contextGone = connect(context, &QObject::destroyed, this, [this, reply] {
            if (take(reply)) {
                drop(reply);
            }
        });
    }
    // The manager may be torn down first; it deletes its replies then.
    connect(reply, &QObject::destroyed, this, [this, reply] {
        // If another path has already taken the request, this does nothing.
        if (std::optional<Pending> gone = take(reply)) {
            abandon(std::move(*gone), u"the network manager went away before the answer"_s);
        }
    });
    // reply->url() already names the new target here: compare with the origin of the first request.
    connect(reply, &QNetworkReply::redirected, this, [this, reply, origin = url.value()](const QUrl& target) {
        // A relative target such as "/v2/x" is resolved against the first request's URL.
        const QUrl resolved = origin.resolved(target);
        if (sameOrigin(origin, resolved)) {
            emit reply->redirectAllowed();
            return;
        }
        // No redirectAllowed is emitted, so the redirect is never followed.
        stop(reply,
            {FetchError::Kind::RedirectRefused,
                u"redirect to another origin refused: "_s + resolved.toDisplayString()});
    });
    // Nothing larger than a few pages' worth is kept: an endless body is cut off, not buffered.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // A missing header reads as 0 and passes; a body longer than declared is still cut off by
        // the capped buffer in takeBody.
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxResponseBytes) {
            stop(reply, tooLarge());
        }
    });
    // Taken as it comes, so the network thread reads on only as far as the cap.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { takeBody(reply); });
    // The timer goes with the reply; its connection goes with this service.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    // The limit is captured at request time, so a later setTotalDeadline does not change this
    // request's deadline or message.
    connect(deadline, &QTimer::timeout, this, [this, reply, limit = m_totalDeadline] {
        stop(reply,
            {FetchError::Kind::Timeout,
                u"no complete answer within "_s + QString::number(limit.count()) + u" ms"_s});
    });
    deadline->start(m_totalDeadline);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

FetchError TrustMRRService::tooLarge()
{
    // With the 4 MiB cap this reads "larger than 4194304 bytes".
    return {FetchError::Kind::TooLarge,
        u"the response is larger than "_s + QString::number(maxResponseBytes) + u" bytes"_s};
}

void TrustMRRService::stop(QNetworkReply* reply, FetchError error)
{
    const auto it = m_replies.find(reply);
    // Only the first reason counts: a deadline after a refused redirect is ignored, and so is a
    // reply no longer booked.
    if (it == m_replies.end() || it->stopped) {
        return;
    }
    it->stopped = std::move(error);
    // finish() reports the reason.
    reply->abort();
}

void TrustMRRService::takeBody(QNetworkReply* reply)
{
    const auto it = m_replies.find(reply);
    // Once stopped, no more data is taken; a false result from the capped buffer ends the request
    // as TooLarge.
    if (it != m_replies.end() && !it->stopped && !it->body.take(*reply)) {
        stop(reply, tooLarge());
    }
}

void TrustMRRService::finish(QNetworkReply* reply)
{
    // Drains bytes still unread while the request is still booked, since takeBody looks it up in
    // m_replies.
    takeBody(reply);
    std::optional<Pending> pending = take(reply);
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
    // Already taken by another path, or the caller is gone: no callback.
    if (!pending || !pending->context) {
        return;
    }
    const BodyHandler& onBody = pending->onBody;
    // Every failure is tagged with the host of the reply's own request.
    const auto fail = [&onBody, host = reply->request().url().host()](FetchError error) {
        error.host = host;
        onBody(FetchResult<QByteArray>::failure(std::move(error)));
    };
    // A reason set by stop() wins over the OperationCanceledError that the abort produced.
    if (pending->stopped) {
        fail(*pending->stopped);
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A cancel not caused by stop(), such as Qt's own idle timeout, is reported as Timeout.
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        fail({FetchError::Kind::Timeout, reply->errorString()});
        return;
    }
    // Status is checked before the transport error, so a 404, which Qt also flags as an error,
    // keeps its status and the server's text.
    if (status.isValid() && status.toInt() != 200) {
        FetchError error {FetchError::Kind::BadStatus, u"HTTP status "_s + QString::number(status.toInt())};
        error.status = status.toInt();
        error.serverText = ServiceErrors::serverText(pending->body.bytes(), reply->rawHeader("Content-Type"));
        // Only 429 and 503 carry a retry hint.
        if (error.status == 429 || error.status == 503) {
            error.retryAfter
                = ServiceErrors::retryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc());
        }
        fail(std::move(error));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail({ServiceErrors::transportKind(reply->error()), reply->errorString()});
        return;
    }
    // A reply without an error but also without a status, such as one not over HTTP, is refused.
    if (!status.isValid()) {
        fail({FetchError::Kind::BadStatus, u"not an HTTP response"_s});
        return;
    }
    onBody(FetchResult<QByteArray>::success(pending->body.bytes()));
}

std::optional<TrustMRRService::Pending> TrustMRRService::take(QNetworkReply* reply)
{
    const auto it = m_replies.find(reply);
    if (it == m_replies.end()) {
        return std::nullopt;
    }
    // Moved out before erasing; cutting contextGone here means a later destroyed signal from the
    // context cannot reach this request.
    Pending pending = std::move(*it);
    m_replies.erase(it);
    disconnect(pending.contextGone);
    return pending;
}

void TrustMRRService::abandon(Pending pending, const QString& cancelled)
{
    // A caller that is this service itself is going away with it.
    if (!pending.context || pending.context == this) {
        return;
    }
    // The timer is bound to the context, so nothing runs if the context dies before the next turn.
    QTimer::singleShot(0, pending.context.data(), [onBody = std::move(pending.onBody), cancelled] {
        onBody(FetchResult<QByteArray>::failure(FetchError::Kind::Cancelled, cancelled));
    });
}

void TrustMRRService::drop(QNetworkReply* reply)
{
    // Handlers are cut before aborting, so the finished signal from abort() never reaches
    // finish().
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}
