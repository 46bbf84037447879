/*
 * Exercises LogoCache against a FakeHttpServer on loopback, with a fresh temporary cache folder
 * and server for each test from init and cleanup. Two helpers let each test check both the outcome
 * and how many downloads reached the server. settle polls logo() until the state leaves Loading,
 * and requestsFor counts recorded requests by path. The tests cover one download shared by many
 * callers, the disk cache across instances, decoding and sizing, and refused answers that end as
 * Failed and are not retried. They also cover refused addresses, redirects, destruction
 * mid-download, the per-host connection limit with a deadline, and a byte cap against a host that
 * never stops sending.
 */
#include "EndlessHttpServer.h"
#include "FakeHttpServer.h"
#include "SampleLogos.h"
#include "UiTestMain.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/LogoPainter.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

// Lets scripts be passed as a test data column.
Q_DECLARE_METATYPE(FakeHttpScript)

namespace {

// A day-long public max-age; used as a cacheable case and as the headers of an answer that never
// sends a body.
const HttpHeaders pngHeaders {{"Content-Type", "image/png"}, {"Cache-Control", "public, max-age=86400"}};

// A plain 200 answer with the given body and type, cacheable for a day.
FakeHttpScript image(const QByteArray& bytes, const QByteArray& type = "image/png")
{
    return FakeHttpScript::response(200, bytes, {{"Content-Type", type}, {"Cache-Control", "max-age=86400"}});
}

} // namespace

// The logo downloader against a logo host on loopback: one download per address, a disk cache
// that serves the next run, and nothing fetched or decoded that could hurt.
class TestLogoCache final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void oneDownloadPerUrl();
    void diskCacheServesTheNextRun_data();
    void diskCacheServesTheNextRun();
    void decodesLogoFormats_data();
    void decodesLogoFormats();
    void refusedLogosShowTheSymbol_data();
    void refusedLogosShowTheSymbol();
    void otherAddressesAreNeverFetched_data();
    void otherAddressesAreNeverFetched();
    void redirectWithinTheWebIsFollowed();
    void destroyedWhileDownloading();
    void drippingHostSlowsOnlyItsOwnLogos();
    void endlessLogoIsNotReadPastItsCap();

private:
    // Resolved against the current server, so each test's URLs point at the fresh one from init.
    QUrl logoUrl(const QString& path) const { return m_server->url().resolved(QUrl(path)); }
    // Waits until the cache has settled the URL; returns its state.
    LogoCache::State settle(LogoCache& cache, const QUrl& url);
    int requestsFor(const QByteArray& path) const;

    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<FakeHttpServer> m_server;
};

void TestLogoCache::init()
{
    // A new folder per test, so no test finds logos cached by an earlier one.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_server = std::make_unique<FakeHttpServer>();
}

void TestLogoCache::cleanup()
{
    m_server.reset();
    m_folder.reset();
}

LogoCache::State TestLogoCache::settle(LogoCache& cache, const QUrl& url)
{
    // The first call to logo() also starts the download; the predicate then re-reads the state
    // until it is no longer Loading, for up to 10 s.
    LogoCache::State state = cache.logo(url).state;
    if (!QTest::qWaitFor(
            [&] { return (state = cache.logo(url).state) != LogoCache::State::Loading; }, 10000)) {
        // A timeout only warns and returns Loading, and the caller's comparison reports it.
        qWarning("logo %s never settled", qPrintable(url.toString()));
    }
    return state;
}

int TestLogoCache::requestsFor(const QByteArray& path) const
{
    int count = 0;
    for (const RecordedRequest& request : m_server->requests()) {
        // Whole paths are compared, so drip-1 does not count requests for drip-10.
        count += request.path() == path ? 1 : 0;
    }
    return count;
}

void TestLogoCache::oneDownloadPerUrl()
{
    // Slow enough that every row asks while the first download is still running.
    m_server->setHandler([](const RecordedRequest&) {
        // A 50 ms pause before the body keeps the download open while all 40 calls are made.
        return FakeHttpScript().wait(50).append(image(SampleLogos::png(128)));
    });
    LogoCache cache(m_folder->path());
    QSignalSpy settled(&cache, &LogoCache::logoSettled);
    const QUrl url = logoUrl(u"/icons/nimbus.png"_s);
    for (int row = 0; row < 40; ++row) {
        QCOMPARE(cache.logo(url).state, LogoCache::State::Loading);
        // A painter given a loading logo draws the placeholder.
        QCOMPARE(LogoPainter(url.toString(), false).content(cache), LogoPainter::Content::Placeholder);
    }
    // Forty calls for the same URL leave a single download in flight.
    QCOMPARE(cache.pendingCount(), 1);

    QTRY_COMPARE(settled.count(), 1);
    const LogoCache::Logo logo = cache.logo(url);
    QCOMPARE(logo.state, LogoCache::State::Ready);
    QCOMPARE(logo.image.size(), QSize(LogoCache::keptSide, LogoCache::keptSide));
    QCOMPARE(LogoPainter(url.toString(), true).content(cache), LogoPainter::Content::Image);
    // Only one request reached the server for the forty callers.
    QCOMPARE(requestsFor("/icons/nimbus.png"), 1);
    QCOMPARE(cache.pendingCount(), 0);
}

void TestLogoCache::diskCacheServesTheNextRun_data()
{
    QTest::addColumn<HttpHeaders>("headers");
    QTest::addColumn<int>("requestsInSecondRun");

    // No request in the second run: the file kept on disk serves it.
    QTest::newRow("max-age") << pngHeaders << 0;
    QTest::newRow("no caching headers") << HttpHeaders {{"Content-Type", "image/png"}} << 0;
    // Even an answer that is already stale is served from disk by the next run, with no new
    // request.
    QTest::newRow("expired") << HttpHeaders {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=0"},
        {"Last-Modified", "Wed, 01 Jan 2020 00:00:00 GMT"}}
                             << 0;
    // The host forbids storing it: the next run downloads it again.
    QTest::newRow("no-store") << HttpHeaders {{"Content-Type", "image/png"}, {"Cache-Control", "no-store"}}
                              << 1;
}

void TestLogoCache::diskCacheServesTheNextRun()
{
    QFETCH(HttpHeaders, headers);
    QFETCH(int, requestsInSecondRun);
    const QByteArray body = SampleLogos::png(200, 3);
    m_server->setHandler(
        [&](const RecordedRequest&) { return FakeHttpScript::response(200, body, headers); });
    const QUrl url = logoUrl(u"/icons/quillstack.png"_s);

    {
        LogoCache firstRun(m_folder->path());
        QCOMPARE(settle(firstRun, url), LogoCache::State::Ready);
    }
    QCOMPARE(requestsFor("/icons/quillstack.png"), 1);

    LogoCache secondRun(m_folder->path());
    QCOMPARE(settle(secondRun, url), LogoCache::State::Ready);
    QCOMPARE(secondRun.logo(url).image.size(), QSize(LogoCache::keptSide, LogoCache::keptSide));
    // One request from the first run plus those expected from the second.
    QCOMPARE(requestsFor("/icons/quillstack.png"), 1 + requestsInSecondRun);

    // Another folder is another cache.
    QTemporaryDir elsewhere;
    LogoCache thirdRun(elsewhere.path());
    QCOMPARE(settle(thirdRun, url), LogoCache::State::Ready);
    // The third run downloads once more, whatever the headers, because its folder is empty.
    QCOMPARE(requestsFor("/icons/quillstack.png"), 2 + requestsInSecondRun);
}

void TestLogoCache::decodesLogoFormats_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QSize>("kept");

    const int kept = LogoCache::keptSide;
    QTest::newRow("large png is scaled down")
        << SampleLogos::png(512) << QByteArray("image/png") << QSize(kept, kept);
    QTest::newRow("small png keeps its size")
        << SampleLogos::png(40) << QByteArray("image/png") << QSize(40, 40);
    QTest::newRow("jpeg") << SampleLogos::jpeg(256) << QByteArray("image/jpeg") << QSize(kept, kept);
    // A favicon holding 16, 32 and 48 px images yields its largest, 48 px.
    QTest::newRow("favicon takes its largest image")
        << SampleLogos::ico({16, 32, 48}) << QByteArray("image/x-icon") << QSize(48, 48);
    QTest::newRow("svg is drawn at the kept size")
        << SampleLogos::svg(1, 24, 24) << QByteArray("image/svg+xml") << QSize(kept, kept);
    // A 400 by 200 SVG has its width fitted to keptSide and its height halved, keeping the 2:1
    // shape.
    QTest::newRow("wide svg keeps its shape")
        << SampleLogos::svg(2, 400, 200) << QByteArray("image/svg+xml") << QSize(kept, kept / 2);
    // The content decides, not the declared type.
    QTest::newRow("png sent as octet-stream")
        << SampleLogos::png(64) << QByteArray("application/octet-stream") << QSize(64, 64);
}

void TestLogoCache::decodesLogoFormats()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, type);
    QFETCH(QSize, kept);
    // Queued answers go to requests in order; this test makes only one.
    m_server->enqueue(image(bytes, type));
    LogoCache cache(m_folder->path());
    const QUrl url = logoUrl(u"/icons/logo"_s);
    QCOMPARE(settle(cache, url), LogoCache::State::Ready);
    // The cached image is turned back into a QImage to read its size and pixels.
    const QImage decoded = cache.logo(url).image.toImage();
    QCOMPARE(decoded.size(), kept);
    // Drawn, not blank: the mark's middle is opaque.
    QCOMPARE(decoded.pixelColor(decoded.width() / 2, decoded.height() / 2).alpha(), 255);
}

void TestLogoCache::refusedLogosShowTheSymbol_data()
{
    QTest::addColumn<FakeHttpScript>("answer");

    QTest::newRow("not found") << FakeHttpScript::response(
        404, "no such icon", {{"Content-Type", "text/plain"}});
    QTest::newRow("server error") << FakeHttpScript::response(500, "");
    QTest::newRow("html page") << image("<!doctype html><title>Logo</title>", "text/html");
    // Only the first 300 bytes are sent, so the image cannot be decoded.
    QTest::newRow("truncated png") << image(SampleLogos::png(128).left(300));
    QByteArray large = SampleLogos::png(64);
    constexpr qsizetype mebibyte = qsizetype(1024) * 1024;
    // A 64 px PNG followed by 3 MiB of filler, over the limit the next rows name.
    large.append(QByteArray(3 * mebibyte, 'x'));
    QTest::newRow("over 2 MB with its length") << image(large);
    // The same body in three chunks with no length, so the size is only known while reading.
    QTest::newRow("over 2 MB without a length") << FakeHttpScript::chunked(200,
        {large.left(mebibyte), large.mid(mebibyte, mebibyte), large.mid(2 * mebibyte)},
        {{"Content-Type", "image/png"}});
    // Sends past the limit and then holds the connection, so the download can only end on size,
    // not on the end of the body.
    QTest::newRow("endless body without a length")
        << FakeHttpScript::head(200, {{"Content-Type", "image/png"}, {"Transfer-Encoding", "chunked"}})
               .chunk(large.left(mebibyte))
               .chunk(large.mid(mebibyte, mebibyte))
               .chunk(large.mid(2 * mebibyte))
               .hold();
    // A small file whose header declares a 60000 by 60000 image, refused for its declared size.
    QTest::newRow("huge declared png") << image(SampleLogos::pngDeclaring(60000, 60000));
    // One pixel wider than maxImageSide is enough to be refused.
    QTest::newRow("png wider than allowed")
        << image(SampleLogos::pngDeclaring(LogoCache::maxImageSide + 1, 16));
    QTest::newRow("huge declared svg") << image(SampleLogos::svg(0, 100000, 100000), "image/svg+xml");
    // qCompress output with its four-byte length prefix cut off, leaving a zlib stream served as
    // SVG.
    QTest::newRow("compressed svg") << image(qCompress(SampleLogos::svg()).mid(4), "image/svg+xml");
    // A redirect to a scheme other than http(s) is not followed.
    QTest::newRow("redirect to a file")
        << FakeHttpScript::response(302, "", {{"Location", "file:///etc/passwd"}});
    QTest::newRow("redirect to ftp") << FakeHttpScript::response(
        302, "", {{"Location", "ftp://127.0.0.1/a.png"}});
    // The connection closes without any answer.
    QTest::newRow("connection dropped") << FakeHttpScript().abort();
}

void TestLogoCache::refusedLogosShowTheSymbol()
{
    QFETCH(FakeHttpScript, answer);
    m_server->enqueue(answer);
    LogoCache cache(m_folder->path());
    const QUrl url = logoUrl(u"/icons/broken.png"_s);
    // While loading, the painter shows the placeholder; once the download fails, it shows the
    // symbol.
    QCOMPARE(LogoPainter(url.toString(), false).content(cache), LogoPainter::Content::Placeholder);
    QCOMPARE(settle(cache, url), LogoCache::State::Failed);
    QCOMPARE(LogoPainter(url.toString(), false).content(cache), LogoPainter::Content::Symbol);
    QVERIFY(cache.logo(url).image.isNull());
    // Qt's HTTP client sends a request once more itself when the connection drops before an answer.
    const int requests = requestsFor("/icons/broken.png");
    QVERIFY(requests >= 1);

    // Not tried again during the run: ask once more, then let a good logo through as a marker.
    m_server->enqueue(image(SampleLogos::png(32)));
    // If this call started a download, that download would take the queued good logo and the
    // request count below would grow.
    QCOMPARE(cache.logo(url).state, LogoCache::State::Failed);
    QCOMPARE(settle(cache, logoUrl(u"/icons/marker.png"_s)), LogoCache::State::Ready);
    QCOMPARE(requestsFor("/icons/broken.png"), requests);
}

void TestLogoCache::otherAddressesAreNeverFetched_data()
{
    QTest::addColumn<QString>("icon");

    // m_server may be null when this data function runs, hence the check.
    const QString port = QString::number(m_server ? m_server->port() : 0);
    QTest::newRow("empty") << QString();
    QTest::newRow("words") << u"not a url"_s;
    QTest::newRow("javascript") << u"javascript:fetch('http://127.0.0.1/')"_s;
    QTest::newRow("file") << u"file:///etc/hosts"_s;
    QTest::newRow("data") << u"data:image/png;base64,iVBORw0KGgo="_s;
    QTest::newRow("ftp") << u"ftp://127.0.0.1/icons/a.png"_s;
    QTest::newRow("relative path") << u"/icons/broken.png"_s;
    QTest::newRow("scheme-relative") << u"//127.0.0.1/icons/broken.png"_s;
    QTest::newRow("http without host") << u"http:///icons/broken.png"_s;
    QTest::newRow("space in host") << u"http://127.0.0 .1/icons/broken.png"_s;
}

void TestLogoCache::otherAddressesAreNeverFetched()
{
    QFETCH(QString, icon);
    LogoCache cache(m_folder->path());
    // Every row is rejected before it can become a URL for the cache.
    QCOMPARE(LogoCache::fetchableUrl(icon), std::nullopt);
    QCOMPARE(LogoPainter(icon, false).content(cache), LogoPainter::Content::Symbol);
    // A row with no icon at all draws the symbol too.
    QCOMPARE(LogoPainter(std::nullopt, true).content(cache), LogoPainter::Content::Symbol);
    // A URL that is not http(s) handed to the cache directly is refused too.
    const QUrl direct(icon);
    // Rows that parse with some other scheme are handed straight to logo() to test the cache's own
    // refusal; empty and http rows are left to fetchableUrl.
    if (!direct.isEmpty() && direct.scheme() != "http"_L1 && direct.scheme() != "https"_L1) {
        QCOMPARE(cache.logo(direct).state, LogoCache::State::Failed);
    }
    QCOMPARE(cache.pendingCount(), 0);

    m_server->enqueue(image(SampleLogos::png(32)));
    QCOMPARE(settle(cache, logoUrl(u"/icons/marker.png"_s)), LogoCache::State::Ready);
    // The marker is the only request the server saw, so none of the rows reached it.
    QCOMPARE(m_server->requests().size(), 1);
}

void TestLogoCache::redirectWithinTheWebIsFollowed()
{
    m_server->setHandler([this](const RecordedRequest& request) {
        if (request.path() == "/icons/old.png") {
            // A permanent redirect to another path on the same loopback host.
            return FakeHttpScript::response(
                301, "", {{"Location", logoUrl(u"/icons/new.png"_s).toEncoded()}});
        }
        return image(SampleLogos::png(64));
    });
    LogoCache cache(m_folder->path());
    QCOMPARE(settle(cache, logoUrl(u"/icons/old.png"_s)), LogoCache::State::Ready);
    // The cache followed the redirect and fetched the new path once.
    QCOMPARE(requestsFor("/icons/new.png"), 1);
}

void TestLogoCache::destroyedWhileDownloading()
{
    // Headers only and no body, so the download stays open until the cache is destroyed.
    m_server->setHandler([](const RecordedRequest&) { return FakeHttpScript::headOnly(200, pngHeaders); });
    auto cache = std::make_unique<LogoCache>(m_folder->path());
    QSignalSpy settled(cache.get(), &LogoCache::logoSettled);
    QCOMPARE(cache->logo(logoUrl(u"/icons/slow.png"_s)).state, LogoCache::State::Loading);
    // Waits for the request to reach the server, so destruction happens mid-download.
    QTRY_COMPARE(m_server->requests().size(), 1);
    cache.reset();
    // Destroying the cache ends the download without emitting logoSettled.
    QCOMPARE(settled.count(), 0);
}

void TestLogoCache::drippingHostSlowsOnlyItsOwnLogos()
{
    // One byte every 200 ms: each download of this host stays alive until its deadline.
    m_server->setHandler([](const RecordedRequest&) {
        // Claims 5000 bytes but sends one every 200 ms, 100 bytes over 20 s, so each download runs
        // into its 800 ms deadline.
        FakeHttpScript drip
            = FakeHttpScript::head(200, {{"Content-Type", "image/png"}, {"Content-Length", "5000"}});
        for (int i = 0; i < 100; ++i) {
            drip.write("x").wait(200);
        }
        return drip;
    });
    FakeHttpServer quickHost; // another port: another host to the network manager
    quickHost.setHandler([](const RecordedRequest&) { return image(SampleLogos::png(32)); });

    LogoCache cache(m_folder->path());
    // 800 ms per download, so three waves of drips fit inside the 10 s wait below.
    cache.setDownloadDeadline(std::chrono::milliseconds(800));
    // Every logo marked failed must have been asked for first.
    QStringList failedUntried;
    int settledDrips = 0;
    // A drip that fails with no recorded request was failed while still queued, before it was ever
    // asked for.
    connect(&cache, &LogoCache::logoSettled, this, [&](const QUrl& url) {
        if (url.port() == m_server->port()) {
            ++settledDrips;
            if (cache.logo(url).state == LogoCache::State::Failed && requestsFor(url.path().toUtf8()) == 0) {
                failedUntried.append(url.path());
            }
        }
    });

    // Three times the per-host limit, so the drips run in at least three waves.
    constexpr int dripCount = 3 * LogoCache::maxDownloadsPerHost;
    QList<QUrl> drips;
    for (int i = 0; i < dripCount; ++i) {
        drips.append(logoUrl(u"/icons/drip-%1.png"_s.arg(i)));
        QCOMPARE(cache.logo(drips.last()).state, LogoCache::State::Loading);
    }
    const QUrl quick = quickHost.url().resolved(QUrl(u"/icons/quick.png"_s));
    QCOMPARE(cache.logo(quick).state, LogoCache::State::Loading);

    // The other host's logo arrives while the dripping ones are all still loading.
    QTRY_COMPARE(cache.logo(quick).state, LogoCache::State::Ready);
    // The quick logo is not held behind the drips: it settles while none of them has.
    QCOMPARE(settledDrips, 0);
    // Only maxDownloadsPerHost connections are open to the dripping host; the rest of its logos
    // wait their turn.
    QCOMPARE(m_server->openConnectionCount(), LogoCache::maxDownloadsPerHost);

    // Each dripping logo gets its turn and its deadline, and only then fails.
    QTRY_COMPARE_WITH_TIMEOUT(settledDrips, dripCount, 10000);
    for (const QUrl& url : std::as_const(drips)) {
        QCOMPARE(cache.logo(url).state, LogoCache::State::Failed);
        // Each drip was requested exactly once: it reached its deadline, failed, and was not
        // retried.
        QCOMPARE(requestsFor(url.path().toUtf8()), 1);
    }
    QVERIFY2(failedUntried.isEmpty(), qPrintable(failedUntried.join(u", ")));
    QCOMPARE(cache.pendingCount(), 0);
}

void TestLogoCache::endlessLogoIsNotReadPastItsCap()
{
    // Headers with no length, followed by endless 1 MiB blocks of filler.
    EndlessHttpServer endless("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\n\r\n",
        QByteArray(qsizetype(1) << 20, 'x'));
    endless.blockEventLoopOnceFlowing(this, 500);
    LogoCache cache(m_folder->path());
    const QUrl url = endless.url().resolved(QUrl(u"/logo.png"_s));
    QCOMPARE(settle(cache, url), LogoCache::State::Failed);
    QTRY_VERIFY(endless.isDone());
    // The cap (2 MB) and the sockets' buffers, however long the host goes on.
    QVERIFY2(endless.bytesSent() < (qint64(18) << 20), QByteArray::number(endless.bytesSent()).constData());
}

QUARNEL_UI_TEST_MAIN(TestLogoCache)
#include "tst_logocache.moc"
