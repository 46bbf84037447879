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

#include <chrono>
#include <optional>

class QNetworkReply;
class ReplyBody;

// Downloads the startups' logos and keeps them: decoded images in memory, responses in a disk
// cache that outlives the run, so a logo seen before shows without a new download. It has its
// own network manager: nothing of the API client (its key, its responses) ever passes through it.
// Every URL is downloaded at most once at a time however often it is asked for; a URL that
// failed is not tried again during the run. Each host gets a few downloads at a time and each
// download a deadline, so a host that drips its answers slows only its own logos, and a logo
// waiting for its turn stays Loading: only a download that was tried can fail.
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
    // Below the network manager's six connections to a host: a download handed over starts at
    // once, rather than waiting in its queue with its timers running.
    static constexpr int maxDownloadsPerHost = 4;
    // A download not finished by then fails: the idle timeout alone restarts with every byte.
    static constexpr std::chrono::milliseconds defaultDownloadDeadline {20000};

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

    void setDownloadDeadline(std::chrono::milliseconds deadline) { m_downloadDeadline = deadline; }

    QString diskFolder() const { return m_diskFolder; }
    // Logos waiting for their turn, being downloaded or decoded.
    int pendingCount() const { return static_cast<int>(m_pending.size()); }

signals:
    // The logo of `url` became Ready or Failed.
    void logoSettled(const QUrl& url);

private:
    // Starts the download now or queues it behind its host's running ones.
    void request(const QUrl& url);
    void start(const QUrl& url);
    void finish(QNetworkReply* reply, const QUrl& url, const ReplyBody& body);
    void settle(const QUrl& url, const std::optional<QImage>& image);
    void keepOnDisk(
        const QUrl& url, const QNetworkCacheMetaData::RawHeaderList& headers, const QByteArray& bytes);

    QString m_diskFolder;
    QNetworkAccessManager m_network;
    QCache<QUrl, QPixmap> m_images; // cost in KiB
    QSet<QUrl> m_pending;
    QHash<QUrl, QNetworkReply*> m_replies;
    QSet<QUrl> m_failed;
    // Per host (scheme, name and port): downloads running, and those waiting for their turn.
    QHash<QString, int> m_running;
    QHash<QString, QList<QUrl>> m_waiting;
    std::chrono::milliseconds m_downloadDeadline = defaultDownloadDeadline;
};
