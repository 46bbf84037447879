#include "OllamaStandin.h"
#include "SampleStartups.h"
#include "StandinCatalogue.h"
#include "TrustMRRStandin.h"
#include "analysis/InsightPrompt.h"
#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The failure's text, or nothing on success: for messages of checks that expect success.
template<class T>
QByteArray failureOf(const FetchResult<T>& result)
{
    return result.ok() ? QByteArray() : result.error().message.toUtf8();
}

} // namespace

// The stand-ins as the app meets them: its real clients on one side, the stand-ins on the other.
class TestStandins final : public QObject
{
    Q_OBJECT

private:
    std::optional<FetchResult<TrustMRRResponse>> fetchList(
        qint64 min, qint64 max, qint64 page, qint64 limit = 50);
    std::optional<FetchResult<Startup>> fetchOne(const QString& slug);
    QNetworkReply* get(const QUrl& url, const QByteArray& authorization = {});

    QNetworkAccessManager m_network;
    std::unique_ptr<TrustMRRStandin> m_trustMRR;
    std::unique_ptr<TrustMRRService> m_service;

private slots:
    void init();
    void cleanup();

    void listPagesFollowTheRevenueRange_data();
    void listPagesFollowTheRevenueRange();
    void firstScanPagesDoNotOverlap();
    void everyListedSlugLooksUpToTheSameRecord();
    void lookupOfMissingFails();
    void apiNeedsABearerHeader_data();
    void apiNeedsABearerHeader();
    void logosAreImagesOrFailAsAdvertised();
    void analysisFollowsThePromptLanguage_data();
    void analysisFollowsThePromptLanguage();
    void unknownModelGetsNoAnalysis();
    void modelListNamesTheStandinModels();
    void reasoningModelThinksFirst_data();
    void reasoningModelThinksFirst();
    void executablePrintsItsAddressesAndStops_data();
    void executablePrintsItsAddressesAndStops();
};

void TestStandins::init()
{
    m_trustMRR = std::make_unique<TrustMRRStandin>(StandinPace::Immediate);
    QVERIFY(m_trustMRR->isListening());
    m_service = std::make_unique<TrustMRRService>(m_network);
    m_service->setBaseUrl(m_trustMRR->url());
}

void TestStandins::cleanup()
{
    m_service.reset();
    m_trustMRR.reset();
}

std::optional<FetchResult<TrustMRRResponse>> TestStandins::fetchList(
    qint64 min, qint64 max, qint64 page, qint64 limit)
{
    std::optional<FetchResult<TrustMRRResponse>> outcome;
    m_service->fetchStartups(u"any key"_s, min, max, page, limit, this,
        [&outcome](const FetchResult<TrustMRRResponse>& result) { outcome = result; });
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); })) {
        return std::nullopt;
    }
    return outcome;
}

std::optional<FetchResult<Startup>> TestStandins::fetchOne(const QString& slug)
{
    std::optional<FetchResult<Startup>> outcome;
    m_service->fetchStartup(
        u"any key"_s, slug, this, [&outcome](const FetchResult<Startup>& result) { outcome = result; });
    if (!QTest::qWaitFor([&outcome] { return outcome.has_value(); })) {
        return std::nullopt;
    }
    return outcome;
}

QNetworkReply* TestStandins::get(const QUrl& url, const QByteArray& authorization)
{
    QNetworkRequest request(url);
    if (!authorization.isNull()) {
        request.setRawHeader("Authorization", authorization);
    }
    QNetworkReply* reply = m_network.get(request);
    reply->setParent(this);
    return reply;
}

void TestStandins::listPagesFollowTheRevenueRange_data()
{
    QTest::addColumn<qint64>("min");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<qint64>("page");
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<bool>("hasMore");

    // The sidebar's initial range, 0 to 1000 dollars, in cents.
    QTest::newRow("initial range, page 1") << 0LL << 100000LL << 1LL << 50 << 140LL << true;
    QTest::newRow("initial range, page 3") << 0LL << 100000LL << 3LL << 40 << 140LL << false;
    QTest::newRow("initial range, past the end") << 0LL << 100000LL << 9LL << 0 << 140LL << false;
    QTest::newRow("above 1000 dollars") << 100001LL << 1000000000LL << 1LL << 16 << 16LL << false;
    QTest::newRow("exactly 1000 dollars") << 100000LL << 100000LL << 1LL << 1 << 1LL << false;
    QTest::newRow("empty range") << 500LL << 100LL << 1LL << 0 << 0LL << false;
}

void TestStandins::listPagesFollowTheRevenueRange()
{
    QFETCH(qint64, min);
    QFETCH(qint64, max);
    QFETCH(qint64, page);
    QFETCH(int, count);
    QFETCH(qint64, total);
    QFETCH(bool, hasMore);

    const auto result = fetchList(min, max, page);
    QVERIFY(result.has_value());
    QVERIFY2(result->ok(), failureOf(*result).constData());
    const TrustMRRResponse& response = result->value();
    QCOMPARE(response.data.size(), count);
    QVERIFY(response.meta.has_value());
    QCOMPARE(response.meta->total, total);
    QCOMPARE(response.meta->page, page);
    QCOMPARE(response.meta->hasMore, hasMore);
    double previous = std::numeric_limits<double>::infinity();
    for (const Startup& startup : response.data) {
        const double revenue = startup.revenue.last30Days.value_or(0);
        QVERIFY2(revenue >= static_cast<double>(min) && revenue <= static_cast<double>(max),
            qPrintable(startup.slug));
        QVERIFY2(revenue <= previous, "highest revenue first");
        previous = revenue;
    }
}

void TestStandins::firstScanPagesDoNotOverlap()
{
    QSet<QString> slugs;
    for (qint64 page = 1; page <= 3; ++page) {
        const auto result = fetchList(0, 100000, page);
        QVERIFY(result.has_value() && result->ok());
        for (const Startup& startup : result->value().data) {
            QVERIFY2(!slugs.contains(startup.slug), qPrintable(startup.slug));
            slugs.insert(startup.slug);
        }
    }
    QCOMPARE(slugs.size(), 140);
}

void TestStandins::everyListedSlugLooksUpToTheSameRecord()
{
    const auto all
        = fetchList(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 1, 100);
    const auto rest
        = fetchList(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), 2, 100);
    QVERIFY(all.has_value() && all->ok() && rest.has_value() && rest->ok());
    QVERIFY(!rest->value().meta->hasMore);
    const QList<Startup> listed = all->value().data + rest->value().data;
    QCOMPARE(listed.size(), m_trustMRR->startups().size());
    // All at once, as a quick succession of lookups would go.
    QList<std::optional<FetchResult<Startup>>> found(listed.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        m_service->fetchStartup(u"any key"_s, listed.at(i).slug, this,
            [&found, i](const FetchResult<Startup>& result) { found[i] = result; });
    }
    QTRY_VERIFY(
        std::all_of(found.cbegin(), found.cend(), [](const auto& result) { return result.has_value(); }));
    for (qsizetype i = 0; i < listed.size(); ++i) {
        QVERIFY2(found.at(i)->ok(),
            QByteArray(listed.at(i).slug.toUtf8() + ": " + failureOf(*found.at(i))).constData());
        QCOMPARE(found.at(i)->value(), listed.at(i));
    }
}

void TestStandins::lookupOfMissingFails()
{
    const auto found = fetchOne(u"missing"_s);
    QVERIFY(found.has_value());
    QVERIFY(!found->ok());
    QCOMPARE(found->error().kind, FetchError::Kind::BadStatus);
    QCOMPARE(m_trustMRR->server().requests().constLast().target, QByteArray("/api/v1/startups/missing"));
}

void TestStandins::apiNeedsABearerHeader_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<int>("status");

    const QString list = u"/api/v1/startups?minRevenue=0&maxRevenue=100000&limit=50&page=1"_s;
    QTest::newRow("list without the header") << list << QByteArray() << 401;
    QTest::newRow("list with another scheme") << list << QByteArray("Basic dXNlcjpwdw==") << 401;
    QTest::newRow("list with any bearer key") << list << QByteArray("Bearer 试试 whatever") << 200;
    QTest::newRow("lookup without the header") << u"/api/v1/startups/databridge"_s << QByteArray() << 401;
    QTest::newRow("lookup with a key") << u"/api/v1/startups/databridge"_s << QByteArray("Bearer k") << 200;
    QTest::newRow("a logo needs no key") << u"/logos/databridge.png"_s << QByteArray() << 200;
}

void TestStandins::apiNeedsABearerHeader()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, authorization);
    QFETCH(int, status);

    QNetworkReply* reply = get(QUrl(m_trustMRR->url().toString() + path), authorization);
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
}

void TestStandins::logosAreImagesOrFailAsAdvertised()
{
    QSet<QString> kinds;
    QList<std::pair<QString, QNetworkReply*>> replies;
    for (const QJsonObject& startup : m_trustMRR->startups()) {
        const QString icon = startup.value(u"icon"_s).toString();
        if (icon.isEmpty()) {
            kinds.insert(u"none"_s);
            continue;
        }
        const QUrl url(icon);
        QCOMPARE(url.host(), u"127.0.0.1"_s);
        replies.append({icon, get(url)});
    }
    QTRY_VERIFY(std::all_of(
        replies.cbegin(), replies.cend(), [](const auto& entry) { return entry.second->isFinished(); }));
    for (const auto& [icon, reply] : std::as_const(replies)) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QImage image = QImage::fromData(reply->readAll());
        const QString file = icon.section(u'/', -1);
        if (file.endsWith(u"-gone.png"_s)) {
            kinds.insert(u"gone"_s);
            QCOMPARE(status, 404);
        } else if (file.endsWith(u"-broken.png"_s)) {
            kinds.insert(u"broken"_s);
            QCOMPARE(status, 200);
            QVERIFY2(image.isNull(), qPrintable(icon));
        } else {
            kinds.insert(file.section(u'.', -1));
            QCOMPARE(status, 200);
            QVERIFY2(!image.isNull(), qPrintable(icon));
            QVERIFY2(image.width() >= 32 && image.width() == image.height(), qPrintable(icon));
        }
    }
    const QSet<QString> expected {u"none"_s, u"png"_s, u"svg"_s, u"ico"_s, u"gone"_s, u"broken"_s};
    QCOMPARE(kinds, expected);
}

void TestStandins::analysisFollowsThePromptLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("headings");

    QTest::newRow("en") << u"en"_s
                        << QStringList {u"### 1. Business Model Breakdown"_s,
                               u"### 2. Growth & Traffic Secrets"_s, u"### 3. Risks & Challenges"_s,
                               u"### 4. Replication & Differentiation Guide"_s};
    QTest::newRow("zh") << u"zh"_s
                        << QStringList {u"### 1. 商业模式拆解"_s, u"### 2. 增长与流量密码"_s,
                               u"### 3. 潜在风险与挑战"_s, u"### 4. 复刻与差异化指南"_s};
}

void TestStandins::analysisFollowsThePromptLanguage()
{
    QFETCH(QString, language);
    QFETCH(QStringList, headings);

    const OllamaStandin standin(StandinPace::Immediate);
    OllamaManager ollama(m_network);
    ollama.setBaseUrl(standin.url());
    const Startup startup = SampleStartups::detailStartup();
    const std::unique_ptr<ChunkStream> stream
        = ollama.generateStream(buildInsightPrompt(startup, language), u"gemma3:4b"_s);
    QStringList chunks;
    bool ended = false;
    QString failure;
    connect(stream.get(), &ChunkStream::chunkReceived, this,
        [&chunks](const QString& chunk) { chunks.append(chunk); });
    connect(stream.get(), &ChunkStream::finished, this, [&ended] { ended = true; });
    connect(stream.get(), &ChunkStream::failed, this, [&ended, &failure](const StreamError& error) {
        failure = error.message;
        ended = true;
    });
    QTRY_VERIFY(ended);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    const QString text = chunks.join(QString());
    QVERIFY2(text.startsWith(headings.first()), qPrintable(text.left(80)));
    qsizetype position = 0;
    for (const QString& heading : headings) {
        position = text.indexOf(heading, position);
        QVERIFY2(position >= 0, qPrintable(heading));
    }
    QVERIFY(text.contains(startup.name));
    QVERIFY(text.contains(u"$30393.0793"_s)); // the revenue of the last 30 days as the prompt gives it
    QVERIFY(text.contains(u"nextjs, postgresql, stripe, openai"_s));
    // Streamed the way a model writes: many small pieces.
    QVERIFY2(chunks.size() > 300, qPrintable(QString::number(chunks.size())));
    for (const QString& chunk : std::as_const(chunks)) {
        QVERIFY2(chunk.size() <= 8, qPrintable(chunk));
    }
}

void TestStandins::unknownModelGetsNoAnalysis()
{
    const OllamaStandin standin(StandinPace::Immediate);
    OllamaManager ollama(m_network);
    ollama.setBaseUrl(standin.url());
    const std::unique_ptr<ChunkStream> stream
        = ollama.generateStream(buildInsightPrompt(SampleStartups::detailStartup(), u"en"_s), u"nope:1b"_s);
    int chunks = 0;
    bool ended = false;
    connect(stream.get(), &ChunkStream::chunkReceived, this, [&chunks] { ++chunks; });
    connect(stream.get(), &ChunkStream::finished, this, [&ended] { ended = true; });
    connect(stream.get(), &ChunkStream::failed, this, [&ended] { ended = true; });
    QTRY_VERIFY(ended);
    QCOMPARE(chunks, 0);
    QCOMPARE(standin.server().requests().size(), 1);
}

void TestStandins::modelListNamesTheStandinModels()
{
    const OllamaStandin standin(StandinPace::Immediate);
    OllamaManager ollama(m_network);
    ollama.setBaseUrl(standin.url());
    std::optional<FetchResult<QStringList>> names;
    ollama.fetchModelNames(this, [&names](const FetchResult<QStringList>& result) { names = result; });
    QTRY_VERIFY(names.has_value());
    QVERIFY2(names->ok(), failureOf(*names).constData());
    QCOMPARE(names->value(), OllamaStandin::modelNames());
    // The demo's preferences name this model.
    QVERIFY(names->value().contains(u"gemma3:4b"_s));
}

void TestStandins::reasoningModelThinksFirst_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<std::optional<QJsonValue>>("think");
    QTest::addColumn<bool>("reasons");
    QTest::addColumn<bool>("fails");

    QTest::newRow("the reasoning model, by default")
        << u"qwen3:8b"_s << std::optional<QJsonValue>() << true << false;
    QTest::newRow("the reasoning model, told not to")
        << u"qwen3:8b"_s << std::optional(QJsonValue(false)) << false << false;
    QTest::newRow("another model") << u"gemma3:4b"_s << std::optional<QJsonValue>() << false << false;
    QTest::newRow("another model asked to reason")
        << u"gemma3:4b"_s << std::optional(QJsonValue(true)) << false << true;
}

void TestStandins::reasoningModelThinksFirst()
{
    QFETCH(QString, model);
    QFETCH(std::optional<QJsonValue>, think);
    QFETCH(bool, reasons);
    QFETCH(bool, fails);

    const OllamaStandin standin(StandinPace::Immediate);
    OllamaManager ollama(m_network);
    ollama.setBaseUrl(standin.url());
    std::optional<FetchResult<ModelCapabilities>> capabilities;
    ollama.fetchModelCapabilities(model, this,
        [&capabilities](const FetchResult<ModelCapabilities>& result) { capabilities = result; });
    QTRY_VERIFY(capabilities.has_value());
    QVERIFY(capabilities->ok());
    QCOMPARE(capabilities->value().canThink(), model == OllamaStandin::reasoningModel());

    const Startup startup = SampleStartups::detailStartup();
    GenerateRequest request {model, buildInsightPrompt(startup, u"zh"_s), {}};
    request.options.think = think;
    const std::unique_ptr<ChunkStream> stream = ollama.generateStream(request);
    QStringList order;
    QString thoughts;
    bool ended = false;
    bool failed = false;
    connect(stream.get(), &ChunkStream::thinkingReceived, this, [&](const QString& piece) {
        thoughts += piece;
        if (order.isEmpty() || order.last() != u"thinking"_s) {
            order.append(u"thinking"_s);
        }
    });
    connect(stream.get(), &ChunkStream::chunkReceived, this, [&](const QString&) {
        if (order.isEmpty() || order.last() != u"answer"_s) {
            order.append(u"answer"_s);
        }
    });
    connect(stream.get(), &ChunkStream::finished, this, [&ended] { ended = true; });
    connect(stream.get(), &ChunkStream::failed, this, [&ended, &failed] { ended = failed = true; });
    QTRY_VERIFY(ended);
    QCOMPARE(failed, fails);
    if (!fails) {
        QCOMPARE(order, reasons ? (QStringList {u"thinking"_s, u"answer"_s}) : QStringList {u"answer"_s});
        QCOMPARE(thoughts.contains(startup.name), reasons);
    }
}

void TestStandins::executablePrintsItsAddressesAndStops_data()
{
    QTest::addColumn<bool>("byClosingInput");

    QTest::newRow("standard input closes") << true;
    QTest::newRow("SIGTERM") << false;
}

void TestStandins::executablePrintsItsAddressesAndStops()
{
#ifndef Q_OS_UNIX
    QSKIP("stops on closed input and SIGTERM only where those exist");
#endif
    QFETCH(bool, byClosingInput);

    QProcess process;
    process.start(QStringLiteral(QUARNEL_STANDINS_EXECUTABLE), {u"--immediate"_s});
    QVERIFY(process.waitForStarted());
    QStringList lines;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            while (process.canReadLine()) {
                lines.append(QString::fromUtf8(process.readLine()).trimmed());
            }
            return lines.size() >= 2;
        }(),
        10000);
    QVERIFY(lines.at(0).startsWith(u"trustMRRBaseURL=http://127.0.0.1:"_s));
    QVERIFY(lines.at(1).startsWith(u"ollamaBaseURL=http://127.0.0.1:"_s));

    QNetworkReply* reply = get(QUrl(lines.at(1).section(u'=', 1) + u"/"_s));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->readAll(), QByteArray("Ollama is running"));

    if (byClosingInput) {
        process.closeWriteChannel();
    } else {
        process.terminate();
    }
    QTRY_COMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

QTEST_MAIN(TestStandins)
#include "tst_standins.moc"
