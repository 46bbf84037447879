#include "sidebar/rows/LogoCache.h"

#include "common/WebLink.h"
#include "service/ReplyBody.h"

#include <QBuffer>
#include <QDateTime>
#include <QFutureWatcher>
#include <QImage>
#include <QImageReader>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 diskCacheBytes = qint64(64) * 1024 * 1024;
constexpr int memoryCacheKiB = 48 * 1024;
constexpr int idleTimeoutMs = 10000;
constexpr int maxRedirects = 5;
constexpr int keptYears = 10;

bool isWebScheme(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme == "http"_L1 || scheme == "https"_L1;
}

// Formats a logo may come in. Compressed SVG is left out: its inflated size is not bounded by the
// response cap.
bool isAllowedFormat(const QByteArray& format)
{
    static constexpr std::array allowed {"png", "jpeg", "jpg", "gif", "ico", "cur", "svg", "webp", "bmp"};
    return std::any_of(
        allowed.begin(), allowed.end(), [&format](const char* name) { return format == name; });
}

// What the network manager shares connections by.
QString hostKey(const QUrl& url)
{
    return url.scheme() + u"://"_s + url.host().toLower() + u':' + QString::number(url.port(-1));
}

bool isVectorFormat(const QByteArray& format)
{
    return format == "svg";
}

// Reads the image's declared size first and refuses a huge one without decoding it. Raster images
// smaller than the kept size stay as they are; larger ones and vector images come out scaled to it.
std::optional<QImage> decodeLogo(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (!isAllowedFormat(format)) {
        return std::nullopt;
    }

    // An icon file holds several sizes: take the largest allowed one.
    if (reader.imageCount() > 1) {
        int best = -1;
        int bestWidth = 0;
        for (int i = 0; i < reader.imageCount(); ++i) {
            if (!reader.jumpToImage(i)) {
                break;
            }
            const QSize size = reader.size();
            if (size.isValid() && size.width() <= LogoCache::maxImageSide
                && size.height() <= LogoCache::maxImageSide && size.width() > bestWidth) {
                best = i;
                bestWidth = size.width();
            }
        }
        if (best < 0 || !reader.jumpToImage(best)) {
            return std::nullopt;
        }
    }

    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > LogoCache::maxImageSide
        || size.height() > LogoCache::maxImageSide) {
        return std::nullopt;
    }
    if (isVectorFormat(format) || size.width() > LogoCache::keptSide || size.height() > LogoCache::keptSide) {
        reader.setScaledSize(size.scaled(LogoCache::keptSide, LogoCache::keptSide, Qt::KeepAspectRatio)
                                 .expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // The format a pixmap is made from without another conversion on the GUI thread.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

LogoCache::LogoCache(QObject* parent)
    : LogoCache(defaultDiskFolder(), parent)
{ }

LogoCache::LogoCache(const QString& diskFolder, QObject* parent)
    : QObject(parent)
    , m_diskFolder(diskFolder)
    , m_images(memoryCacheKiB)
{
    auto* disk = new QNetworkDiskCache(&m_network);
    disk->setCacheDirectory(m_diskFolder);
    disk->setMaximumCacheSize(diskCacheBytes);
    m_network.setCache(disk);
    m_network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

LogoCache::~LogoCache()
{
    // Replies go with the manager; their finished() must not reach a half-destroyed cache. A
    // decode still running finishes on its own; its watcher goes with this object.
    for (QNetworkReply* reply : std::as_const(m_replies)) {
        reply->disconnect(this);
        reply->abort();
    }
}

QString LogoCache::defaultDiskFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/logos"_s;
}

std::optional<QUrl> LogoCache::fetchableUrl(const std::optional<QString>& iconText)
{
    return WebLink::httpUrl(iconText);
}

LogoCache::Logo LogoCache::logo(const QUrl& url)
{
    if (const QPixmap* image = m_images.object(url)) {
        return {State::Ready, *image};
    }
    if (m_failed.contains(url)) {
        return {State::Failed, {}};
    }
    if (!m_pending.contains(url)) {
        if (!isWebScheme(url)) {
            m_failed.insert(url);
            return {State::Failed, {}};
        }
        request(url);
    }
    return {State::Loading, {}};
}

void LogoCache::request(const QUrl& url)
{
    m_pending.insert(url);
    const QString host = hostKey(url);
    if (m_running.value(host) < maxDownloadsPerHost) {
        start(url);
    } else {
        m_waiting[host].append(url);
    }
}

void LogoCache::start(const QUrl& url)
{
    ++m_running[hostKey(url)];
    QNetworkRequest request(url);
    // A logo stored in an earlier run is used as it is, without asking the host again.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false); // keepOnDisk() stores it
    request.setMaximumRedirectsAllowed(maxRedirects);
    request.setTransferTimeout(idleTimeoutMs);
    QNetworkReply* reply = m_network.get(request);
    m_replies.insert(url, reply);

    // The timer goes with the reply.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(m_downloadDeadline);

    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl& target) {
        if (isWebScheme(target)) {
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    // Stop as soon as the response is known to be too large: by its declared length, or by what
    // has arrived.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply] {
        if (reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxResponseBytes) {
            reply->abort();
        }
    });
    // Taken as it comes, so the network thread reads on only as far as the cap.
    auto body = std::make_shared<ReplyBody>(maxResponseBytes);
    ReplyBody::bound(*reply);
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        if (!body->take(*reply)) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, body] {
        body->take(*reply);
        finish(reply, url, *body);
    });
}

void LogoCache::finish(QNetworkReply* reply, const QUrl& url, const ReplyBody& body)
{
    reply->deleteLater();
    m_replies.remove(url);
    // Its host's next logo takes the place.
    const QString host = hostKey(url);
    --m_running[host];
    if (const auto waiting = m_waiting.find(host); waiting != m_waiting.end()) {
        const QUrl next = waiting->takeFirst();
        if (waiting->isEmpty()) {
            m_waiting.erase(waiting);
        }
        start(next);
    } else if (m_running.value(host) <= 0) {
        m_running.remove(host);
    }

    const QByteArray bytes = reply->error() == QNetworkReply::NoError ? body.bytes() : QByteArray();
    if (bytes.isEmpty() || body.isTooLarge()) {
        settle(url, std::nullopt);
        return;
    }

    // Only a logo that decodes is stored; a host that forbids storing gets its way.
    const bool store = !reply->attribute(QNetworkRequest::SourceIsFromCacheAttribute).toBool()
        && !reply->rawHeader("Cache-Control").toLower().contains("no-store");
    QNetworkCacheMetaData::RawHeaderList headers;
    for (const QNetworkReply::RawHeaderPair& header : reply->rawHeaderPairs()) {
        const QByteArray name = header.first.toLower();
        if (name == "content-type" || name == "last-modified" || name == "etag") {
            headers.append(header);
        }
    }

    // Fifty logos arriving together would hold the window for a noticeable time if decoded
    // here; the decoder is a pure function of the bytes, so it runs on the thread pool.
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [=, this] {
        watcher->deleteLater();
        const std::optional<QImage> image = watcher->result();
        if (image && store) {
            keepOnDisk(url, headers, bytes);
        }
        settle(url, image);
    });
    watcher->setFuture(QtConcurrent::run(decodeLogo, bytes));
}

void LogoCache::settle(const QUrl& url, const std::optional<QImage>& image)
{
    m_pending.remove(url);
    if (image) {
        auto* pixmap = new QPixmap(QPixmap::fromImage(*image));
        const qint64 kib = std::max<qint64>(1, qint64(pixmap->width()) * pixmap->height() * 4 / 1024);
        m_images.insert(url, pixmap, static_cast<int>(kib));
    } else {
        m_failed.insert(url);
    }
    emit logoSettled(url);
}

void LogoCache::keepOnDisk(
    const QUrl& url, const QNetworkCacheMetaData::RawHeaderList& headers, const QByteArray& bytes)
{
    // Stored here rather than by Qt's HTTP cache, which keeps a response only as long as its
    // headers allow and never serves one without a lifetime or validator again. A logo stays
    // until the disk cache needs the room, so the next run shows it without a download.
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setRawHeaders(headers);
    meta.setAttributes({{QNetworkRequest::HttpStatusCodeAttribute, 200},
        {QNetworkRequest::HttpReasonPhraseAttribute, QByteArrayLiteral("OK")}});
    meta.setExpirationDate(QDateTime::currentDateTimeUtc().addYears(keptYears));
    meta.setSaveToDisk(true);
    QAbstractNetworkCache* disk = m_network.cache();
    if (QIODevice* device = disk->prepare(meta)) {
        device->write(bytes);
        disk->insert(device);
    }
}
