#pragma once

#include "service/FetchResult.h"
#include "service/ReplyBody.h"
#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Client of the startup service's REST API. Each call sends one authenticated GET and reports
// through onDone exactly once, always on a later event-loop turn, and never after `context` has
// been destroyed: a request whose context goes away is aborted without a callback. Destroying the
// service (or the network manager) aborts its requests in flight; a context that is still alive
// then hears a Cancelled failure on a later turn.
//
// Every request has two time limits: the idle timeout (no byte for that long) and a total deadline
// for the whole answer, so a server that trickles its answer cannot hold a request open for ever.
// No more than maxResponseBytes of an answer are kept: a longer one fails with TooLarge.
//
// The key is sent only over https, or over plain http to this machine itself (127.0.0.0/8, ::1,
// localhost), which is what stand-ins and tests use; any other http base URL fails with
// InsecureUrl before anything is sent.
class TrustMRRService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrustMRRService)

public:
    explicit TrustMRRService(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~TrustMRRService() override;

    // Plain http carries the key only to these hosts ("localhost", 127.0.0.0/8, ::1): stand-ins and
    // tests run there. Any other host needs https.
    static bool isThisMachine(const QString& host);

    // Far above any real page or record.
    static constexpr qint64 maxResponseBytes = qint64(4) * 1024 * 1024;

    void setBaseUrl(const QUrl& url);
    QUrl baseUrl() const;
    void setIdleTimeout(std::chrono::milliseconds timeout);
    void setTotalDeadline(std::chrono::milliseconds deadline);

    // Bounds are in cents; page is 1-based.
    void fetchStartups(const QString& apiKey, qint64 minRevenue, qint64 maxRevenue, qint64 page, qint64 limit,
        const QObject* context, std::function<void(const FetchResult<TrustMRRResponse>&)> onDone);
    void fetchStartup(const QString& apiKey, const QString& slug, const QObject* context,
        std::function<void(const FetchResult<Startup>&)> onDone);

private:
    using BodyHandler = std::function<void(const FetchResult<QByteArray>&)>;

    // One request in flight and who waits for it.
    struct Pending
    {
        QPointer<const QObject> context;
        BodyHandler onBody;
        // The caller's `destroyed`; cut as soon as the request ends, whichever way.
        QMetaObject::Connection contextGone;
        // Why this service ended the request itself (redirect refused, too large, deadline).
        std::optional<FetchError> stopped;
        ReplyBody body {maxResponseBytes};
    };

    void get(const FetchResult<QUrl>& url, const QString& apiKey, const QObject* context, BodyHandler onBody);
    void takeBody(QNetworkReply* reply);
    void finish(QNetworkReply* reply);
    // Aborts the request; finish() then reports `error`.
    void stop(QNetworkReply* reply, FetchError error);
    static FetchError tooLarge();
    // Takes the request out of the books and cuts every tie to it.
    std::optional<Pending> take(QNetworkReply* reply);
    // Ends the request without reading it; a caller still alive hears `cancelled` on a later turn.
    void abandon(Pending pending, const QString& cancelled);
    void drop(QNetworkReply* reply);

    QNetworkAccessManager& m_network;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_idleTimeout;
    std::chrono::milliseconds m_totalDeadline;
    QHash<QNetworkReply*, Pending> m_replies;
};
