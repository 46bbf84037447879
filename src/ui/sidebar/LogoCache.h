#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkCacheMetaData>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

class QNetworkReply;

// Downloads the startups' logos and keeps them: decoded images in memory, responses in a disk
// cache that outlives the run, so a logo seen before shows without a new download. It has its
// own network manager: nothing of the API client (its key, its responses) ever passes through it.
// Every URL is downloaded at most once at a time however often it is asked for; a URL that
// failed is not tried again during the run.
class LogoCache final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LogoCache)

public:
    enum class State {
        Loading, // being downloaded or read from the disk cache
        Ready,
        Failed, // refused, unreachable, too large or not an image
    };

    struct Logo
    {
        State state = State::Loading;
        QPixmap image; // only when Ready
    };

    // A response larger than this is dropped unread.
    static constexpr qint64 maxResponseBytes = qint64(2) * 1024 * 1024;
    // An image declaring a larger width or height is refused before it is decoded.
    static constexpr int maxImageSide = 2048;
    // Logos are kept at most this large in memory; a logo is drawn at 26 points.
    static constexpr int keptSide = 96;

    // The disk cache lives in the application's cache folder.
    explicit LogoCache(QObject* parent = nullptr);
    explicit LogoCache(const QString& diskFolder, QObject* parent = nullptr);
    ~LogoCache() override;

    static QString defaultDiskFolder();

    // The address a logo may be fetched from: an absolute http or https URL with a host. Any other
    // text, scheme or a relative reference gives nothing, and nothing is fetched for it.
    static std::optional<QUrl> fetchableUrl(const std::optional<QString>& iconText);

    // The logo as far as it is known. The first call for a URL starts its download.
    Logo logo(const QUrl& url);

    QString diskFolder() const { return m_diskFolder; }
    // Logos being downloaded or decoded.
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

signals:
    // The logo of `url` became Ready or Failed.
    void logoSettled(const QUrl& url);

private:
    void start(const QUrl& url);
    void finish(QNetworkReply* reply);
    void settle(const QUrl& url, const std::optional<QImage>& image);
    void keepOnDisk(
        const QUrl& url, const QNetworkCacheMetaData::RawHeaderList& headers, const QByteArray& bytes);

    QString m_diskFolder;
    QNetworkAccessManager m_network;
    QCache<QUrl, QPixmap> m_images; // cost in KiB
    QSet<QUrl> m_pending;
    QHash<QUrl, QNetworkReply*> m_replies;
    QSet<QUrl> m_failed;
};
