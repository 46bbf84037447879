#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "ProcessMemory.h"
#include "SampleStartups.h"
#include "analysis/OllamaManager.h"
#include "library/AnalysisLibrary.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"
#include "state/SavedRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QStringList answerPieces {u"## 一、商业模式\n\n"_s, u"按月订阅，"_s, u"客户以自由职业者为主。"_s};

// The first pieces, then silence: the model is still at work.
FakeHttpScript unfinished(const QStringList& pieces)
{
    FakeHttpScript script = FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    for (const QString& piece : pieces) {
        script.chunk(ModelStream::generateLine(piece));
    }
    return script.hold();
}

FakeHttpScript failingAfter(const QStringList& pieces)
{
    FakeHttpScript script = FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    for (const QString& piece : pieces) {
        script.chunk(ModelStream::generateLine(piece));
    }
    return script.abort();
}

// What a small model that has fallen into a loop writes, over and over.
const QString loopPassage = u"客户留存良好，收入稳定增长。"_s;

// `characters` of the loop at once (a line more at most), as the lines of a model that has run for
// a long time; how many were written.
qsizetype flood(FakeHttpScript& script, qsizetype characters)
{
    const QString line = loopPassage.repeated(2000 / loopPassage.size());
    QByteArray chunk;
    qsizetype sent = 0;
    for (; sent < characters; sent += line.size()) {
        chunk += ModelStream::generateLine(line);
        if (chunk.size() > qsizetype(256) * 1024) {
            script.chunk(chunk);
            chunk.clear();
        }
    }
    script.chunk(chunk);
    return sent;
}

// At a model's pace, about 2,200 characters a second, for `milliseconds`; how many were written.
qsizetype paced(FakeHttpScript& script, int milliseconds)
{
    const QString piece = loopPassage.repeated(8);
    const QByteArray line = ModelStream::generateLine(piece);
    qsizetype sent = 0;
    for (int elapsed = 0; elapsed < milliseconds; elapsed += 50) {
        script.chunk(line).wait(50);
        sent += piece.size();
    }
    return sent;
}

} // namespace

Q_DECLARE_METATYPE(FakeHttpScript)

// Every analysis a window runs is saved in the library as it happens, through the real clients
// against a fake model server, into a real library file.
class TestRunSaving final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runIsSavedWithHowItEnded_data();
    void runIsSavedWithHowItEnded();
    void savedRunReadsBackAsTheRun();
    void answerLengthLimitGoesWithTheRequest_data();
    void answerLengthLimitGoesWithTheRequest();
    void regeneratingAddsAVersion();
    void windowClosedMidRunKeepsWhatCameAsStopped();
    void unwritableFolderIsSaidAndSavingResumes();
    void endlessAnswerKeepsTheWindowResponsive();

private:
    void generate(const Startup& startup)
    {
        m_model->setSelectedStartup(startup);
        m_model->generateAnalysis();
    }
    bool waitAIIdle()
    {
        return QTest::qWaitFor([this] { return !m_model->isAILoading(); }, 10000);
    }
    void makeModel(const QString& folder)
    {
        m_library = std::make_unique<AnalysisLibrary>(folder);
        m_model = std::make_unique<AppViewModel>(*m_trustClient, *m_ollamaClient, *m_library);
        m_model->setSettings(m_settings.get());
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_ollama;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<TrustMRRService> m_trustClient;
    std::unique_ptr<OllamaManager> m_ollamaClient;
    std::unique_ptr<AnalysisLibrary> m_library;
    std::unique_ptr<AppViewModel> m_model;
};

void TestRunSaving::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestRunSaving::init()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s).clear();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ollama = std::make_unique<FakeHttpServer>();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<AppSettings>(
        AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-runsaving"_s});
    m_settings->setOllamaBaseURL(m_ollama->url().toString());
    m_settings->setOllamaModelName(u"gemma3:4b"_s);
    m_settings->setOllamaTemperature(0.5);
    m_trustClient = std::make_unique<TrustMRRService>(*m_network);
    m_ollamaClient = std::make_unique<OllamaManager>(*m_network);
    makeModel(m_dir->filePath(u"library"_s));
}

void TestRunSaving::cleanup()
{
    m_model.reset();
    m_library.reset();
    m_ollamaClient.reset();
    m_trustClient.reset();
    m_settings.reset();
    m_network.reset();
    m_ollama.reset();
    m_dir.reset();
}

void TestRunSaving::runIsSavedWithHowItEnded_data()
{
    QTest::addColumn<FakeHttpScript>("script");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<bool>("statistics");

    QTest::newRow("finished") << ModelStream::generateStreamScript(answerPieces) << false << true
                              << RunOutcome::Finished << true;
    QTest::newRow("cut at the length limit") << FakeHttpScript::chunked(200,
        ModelStream::generateLines(answerPieces, u"length"_s), {{"Content-Type", "application/x-ndjson"}})
                                             << false << true << RunOutcome::CutAtLimit << true;
    QTest::newRow("failed after some text")
        << failingAfter(answerPieces) << false << true << RunOutcome::Failed << false;
    QTest::newRow("stopped after some text")
        << unfinished(answerPieces) << true << true << RunOutcome::Stopped << false;
    QTest::newRow("stopped before any text")
        << unfinished({}) << true << false << RunOutcome::Stopped << false;
    QTest::newRow("failed before any text")
        << FakeHttpScript::json(404, R"({"error":"model 'gemma3:4b' not found"})") << false << false
        << RunOutcome::Failed << false;
}

void TestRunSaving::runIsSavedWithHowItEnded()
{
    QFETCH(FakeHttpScript, script);
    QFETCH(bool, stop);
    QFETCH(bool, kept);
    QFETCH(RunOutcome, outcome);
    QFETCH(bool, statistics);

    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(script);
    generate(startup);
    // Saved as soon as it starts.
    const std::optional<AnalysisRun> begun = m_model->analysisRun(startup.slug);
    QVERIFY(begun && begun->savedId);
    QCOMPARE(m_library->analysis(*begun->savedId).value().version.outcome, RunOutcome::Running);

    if (stop) {
        const QString expected = answerPieces.join(QString());
        if (kept) {
            QTRY_COMPARE(m_model->aiInsight(startup.slug).value_or(QString()), expected);
        } else {
            QTRY_COMPARE(m_ollama->requests().size(), 1);
        }
        m_model->stopAnalysis(startup.slug);
    }
    QVERIFY(waitAIIdle());

    const QList<AnalysisVersion> versions = m_library->versions(startup.slug).value();
    if (!kept) {
        QVERIFY2(versions.isEmpty(), "a run ended before any text leaves no version");
        // Nor does the run name one.
        const std::optional<AnalysisRun> ended = m_model->analysisRun(startup.slug);
        QVERIFY(!ended || !ended->savedId);
        return;
    }
    QCOMPARE(versions.size(), 1);
    const SavedAnalysis saved = m_library->analysis(versions.first().id).value();
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.savedId, std::optional<qint64>(saved.version.id));
    QVERIFY(run.saveFailure.isEmpty());
    QCOMPARE(saved.version.outcome, outcome);
    QCOMPARE(saved.answer, run.answer);
    QCOMPARE(saved.record, startup);
    QCOMPARE(saved.version.settings.model, u"gemma3:4b"_s);
    QCOMPARE(saved.version.settings.options.value(u"temperature"_s).toDouble(), 0.5);
    QCOMPARE(!saved.version.statistics.isEmpty(), statistics);
    QCOMPARE(saved.version.failure.isEmpty(), outcome != RunOutcome::Failed);
    // Read back, it says what happened as the run did.
    QCOMPARE(SavedRun::fromSaved(saved).failureMessage, run.failureMessage);
}

void TestRunSaving::savedRunReadsBackAsTheRun()
{
    // A reasoning model's run, read back from the library, shows as the run did.
    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(ModelStream::thinkingStreamScript({u"先看收入。"_s}, answerPieces));
    generate(startup);
    QVERIFY(waitAIIdle());
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    const AnalysisRun read = SavedRun::fromSaved(m_library->analysis(*run.savedId).value());
    QCOMPARE(read.answer, run.answer);
    QCOMPARE(read.reasoning, run.reasoning);
    QCOMPARE(read.statistics, run.statistics);
    QCOMPARE(read.statistics, std::optional(ModelStream::finalStatistics()));
    QCOMPARE(read.ending, run.ending);
    QCOMPARE(read.model, run.model);
    QCOMPARE(read.language, run.language);
    QCOMPARE(read.thinking, run.thinking);
    QCOMPARE(read.options, run.options);
    QCOMPARE(read.record, run.record);
    QCOMPARE(read.startedAt, run.startedAt);
    QCOMPARE(read.savedId, run.savedId);
}

void TestRunSaving::answerLengthLimitGoesWithTheRequest_data()
{
    QTest::addColumn<std::optional<int>>("limit");

    QTest::newRow("the default") << std::optional(8192);
    QTest::newRow("another length") << std::optional(2048);
    QTest::newRow("unlimited: nothing sent") << std::optional<int>();
}

void TestRunSaving::answerLengthLimitGoesWithTheRequest()
{
    QFETCH(std::optional<int>, limit);

    if (limit != AppSettings::defaultMaxAnswerTokens) {
        m_settings->setOllamaMaxAnswerTokens(limit);
    }
    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(ModelStream::generateStreamScript(answerPieces));
    generate(startup);
    QVERIFY(waitAIIdle());

    const QJsonObject options = QJsonDocument::fromJson(m_ollama->requests().constLast().body)
                                    .object()
                                    .value(u"options"_s)
                                    .toObject();
    const QJsonValue expected = limit ? QJsonValue(*limit) : QJsonValue(QJsonValue::Undefined);
    QCOMPARE(options.value(u"num_predict"_s), expected);
    // Kept with the run, as it was asked.
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    QCOMPARE(run.options.maxAnswerTokens, limit);
    const SavedAnalysis saved = m_library->analysis(*run.savedId).value();
    QCOMPARE(saved.version.settings.options.value(u"num_predict"_s), expected);
    QCOMPARE(SavedRun::fromSaved(saved).options.maxAnswerTokens, limit);
}

void TestRunSaving::regeneratingAddsAVersion()
{
    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(ModelStream::generateStreamScript({u"第一版"_s}));
    generate(startup);
    QVERIFY(waitAIIdle());
    const qint64 first = *m_model->analysisRun(startup.slug)->savedId;

    // A second run replaced while it streams ends as stopped, and a third one follows.
    m_ollama->enqueue(unfinished({u"第二版"_s}));
    m_model->generateAnalysis();
    QTRY_COMPARE(m_model->aiInsight(startup.slug).value_or(QString()), u"第二版"_s);
    const qint64 second = *m_model->analysisRun(startup.slug)->savedId;
    m_ollama->enqueue(ModelStream::generateStreamScript({u"第三版"_s}));
    m_model->generateAnalysis();
    QVERIFY(waitAIIdle());
    const qint64 third = *m_model->analysisRun(startup.slug)->savedId;

    const QList<AnalysisVersion> versions = m_library->versions(startup.slug).value();
    QCOMPARE(versions.size(), 3);
    QCOMPARE(versions.at(0).id, third);
    QCOMPARE(versions.at(1).id, second);
    QCOMPARE(versions.at(2).id, first);
    QCOMPARE(versions.at(1).outcome, RunOutcome::Stopped);
    QCOMPARE(m_library->analysis(second).value().answer, u"第二版"_s);
    QCOMPARE(m_library->analysis(third).value().answer, u"第三版"_s);
}

void TestRunSaving::windowClosedMidRunKeepsWhatCameAsStopped()
{
    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(unfinished(answerPieces));
    generate(startup);
    QTRY_COMPARE(m_model->aiInsight(startup.slug).value_or(QString()), answerPieces.join(QString()));
    const qint64 id = *m_model->analysisRun(startup.slug)->savedId;
    QVERIFY(m_library->isRecording(id));

    // Closed within the save interval: the text since the last save is not lost.
    m_model.reset();
    QVERIFY(!m_library->isRecording(id));
    const SavedAnalysis saved = m_library->analysis(id).value();
    QCOMPARE(saved.version.outcome, RunOutcome::Stopped);
    QCOMPARE(saved.answer, answerPieces.join(QString()));
}

void TestRunSaving::unwritableFolderIsSaidAndSavingResumes()
{
    // A file where the library's folder should be: nothing can be written there, whoever runs the
    // test (permissions do not hold for root).
    const QString blocked = m_dir->filePath(u"blocked"_s);
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_model.reset();
    makeModel(blocked + u"/library"_s);

    const Startup startup = SampleStartups::detailStartup();
    m_ollama->enqueue(ModelStream::generateStreamScript(answerPieces));
    QSignalSpy changed(m_model.get(), &AppViewModel::analysisRunChanged);
    generate(startup);
    QVERIFY(!m_model->analysisRun(startup.slug)->saveFailure.isEmpty());
    QVERIFY(!m_model->analysisRun(startup.slug)->savedId);
    QVERIFY(waitAIIdle());
    // The answer is all there, only not saved.
    QCOMPARE(m_model->aiInsight(startup.slug), std::optional(answerPieces.join(QString())));
    QVERIFY(m_model->analysisRun(startup.slug)->saveFailure.contains(u"无法写入"_s));

    QVERIFY(QFile::remove(blocked));
    QTRY_VERIFY_WITH_TIMEOUT(m_model->analysisRun(startup.slug)->saveFailure.isEmpty(), 10000);
    const std::optional<qint64> id = m_model->analysisRun(startup.slug)->savedId;
    QVERIFY(id);
    const SavedAnalysis saved = m_library->analysis(*id).value();
    QCOMPARE(saved.answer, answerPieces.join(QString()));
    QCOMPARE(saved.version.outcome, RunOutcome::Finished);
}

// A model fallen into a loop goes on at its pace, once when its answer is short and once when it
// has grown to millions of characters. Past the save of what came at once, the event loop is held
// no longer at either length (the lateness of a timer, as a window would feel it), the process's
// memory stays where it was while the answer grows, and what came is saved all the same.
void TestRunSaving::endlessAnswerKeepsTheWindowResponsive()
{
    // Each stretch measured starts past the first save after a flood (a save interval at the
    // model's pace) and lasts three save intervals.
    constexpr qsizetype settle = 6000;
    constexpr qsizetype interval = 4400;
    constexpr int intervals = 3;
    FakeHttpScript script = FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    const qsizetype shortAnswer = flood(script, 200'000);
    const qsizetype longAnswer = shortAnswer + paced(script, 10'000) + flood(script, 4'800'000);
    paced(script, 120'000);
    m_ollama->enqueue(script.hold());
    const Startup startup = SampleStartups::detailStartup();
    generate(startup);

    // The longest a 20 ms timer came late in each save interval of each stretch.
    QList<qint64> lateShort(intervals, 0);
    QList<qint64> lateLong(intervals, 0);
    std::optional<qint64> memoryAtLong;
    bool done = false;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(20ms);
    connect(&ticker, &QTimer::timeout, this, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = now - last - 20;
        last = now;
        const qsizetype length = m_model->aiInsight(startup.slug).value_or(QString()).size();
        const auto note = [late](QList<qint64>& worst, qsizetype from) {
            qint64& slot = worst[qsizetype(from / interval)];
            slot = std::max(slot, late);
        };
        if (length >= shortAnswer + settle && length < shortAnswer + settle + intervals * interval) {
            note(lateShort, length - shortAnswer - settle);
        } else if (length >= longAnswer + settle) {
            if (!memoryAtLong && ProcessMemory::resetPeak()) {
                memoryAtLong = ProcessMemory::peakResidentBytes();
            }
            if (length < longAnswer + settle + intervals * interval) {
                note(lateLong, length - longAnswer - settle);
            } else {
                done = true;
                ticker.stop();
            }
        }
    });
    ticker.start();
    QTRY_VERIFY_WITH_TIMEOUT(done, 180000);

    // The middle interval of each: a loaded machine holds any loop now and then, while a save that
    // cost as much as the answer weighs held it about a third of a second every time at this length.
    std::sort(lateShort.begin(), lateShort.end());
    std::sort(lateLong.begin(), lateLong.end());
    const qint64 typicalShort = lateShort.at(intervals / 2);
    const qint64 typicalLong = lateLong.at(intervals / 2);
    const QString lateness = u"a timer came up to %1 ms late in a save interval with a short answer, "
                             u"%2 ms with a long one"_s.arg(typicalShort)
                                 .arg(typicalLong);
    QVERIFY2(typicalLong < 3 * typicalShort + 100, qPrintable(lateness));
    if (ProcessMemory::isMeaningful() && memoryAtLong) {
        // Less than half a copy of the answer (two bytes a character).
        const qint64 grown = ProcessMemory::peakResidentBytes().value_or(0) - *memoryAtLong;
        QVERIFY2(grown < longAnswer, qPrintable(u"grew by %1 KB"_s.arg(grown / 1024)));
    }

    m_model->stopAnalysis(startup.slug);
    QVERIFY(waitAIIdle());
    const AnalysisRun run = *m_model->analysisRun(startup.slug);
    const SavedAnalysis saved = m_library->analysis(*run.savedId).value();
    QCOMPARE(saved.answer.size(), run.answer.size());
    QVERIFY(saved.answer == run.answer);
    QCOMPARE(saved.version.outcome, RunOutcome::Stopped);
}

QTEST_GUILESS_MAIN(TestRunSaving)
#include "tst_runsaving.moc"
