#pragma once

#include "service/FetchResult.h"
#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// Client of the startup service's REST API. Each call sends one authenticated GET and reports
// through onDone exactly once, always on a later event-loop turn, and never after `context` has
// been destroyed: a request whose context goes away is aborted without a callback. Destroying the
// service aborts its requests in flight, also without callbacks.
class TrustMRRService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrustMRRService)

public:
    explicit TrustMRRService(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~TrustMRRService() override;

    void setBaseUrl(const QUrl& url);
    QUrl baseUrl() const;
    void setIdleTimeout(std::chrono::milliseconds timeout);

    // Bounds are in cents; page is 1-based.
    void fetchStartups(const QString& apiKey, qint64 minRevenue, qint64 maxRevenue, qint64 page, qint64 limit,
        const QObject* context, std::function<void(const FetchResult<TrustMRRResponse>&)> onDone);
    void fetchStartup(const QString& apiKey, const QString& slug, const QObject* context,
        std::function<void(const FetchResult<Startup>&)> onDone);

private:
    using BodyHandler = std::function<void(const FetchResult<QByteArray>&)>;

    void get(const FetchResult<QUrl>& url, const QString& apiKey, const QObject* context, BodyHandler onBody);
    void drop(QNetworkReply* reply);

    QNetworkAccessManager& m_network;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_idleTimeout;
    QSet<QNetworkReply*> m_replies;
};
