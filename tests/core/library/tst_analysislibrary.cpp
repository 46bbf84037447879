#include "LibraryFixture.h"
#include "SampleStartups.h"
#include "library/AnalysisLibrary.h"
#include "library/LibrarySchema.h"
#include "library/StartupSnapshot.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

using namespace LibraryFixture;

namespace {

// A connection of the test's own to a library file, for what the library must not be asked to do.
class RawFile final
{
    // Copies are barred because two objects with one connection name would each close and remove
    // the same connection in their destructors.
    Q_DISABLE_COPY_MOVE(RawFile)

public:
    // Each instance takes a fresh connection name from the shared counter, so several raw
    // connections can sit on one file beside a library. A failed open is only recorded in
    // m_opened, and callers check opened().
    explicit RawFile(const QString& path)
        : m_name(u"raw-%1"_s.arg(++s_count))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
        database.setDatabaseName(path);
        m_opened = database.open();
    }
    // The temporary handle from database() is gone by the end of the close statement, so
    // removeDatabase runs with no handle of this connection still alive.
    ~RawFile()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    bool opened() const { return m_opened; }

    // Prepares the statement and binds values by position in list order, then runs it. A failure
    // in prepare or exec logs the SQL with the driver's text and returns false, so callers wrap it
    // in QVERIFY. An empty list binds nothing.
    bool exec(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        if (!query.prepare(sql)) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        for (qsizetype i = 0; i < values.size(); ++i) {
            query.bindValue(int(i), values.at(i));
        }
        if (!query.exec()) {
            qWarning() << sql << query.lastError().text();
            return false;
        }
        return true;
    }

    QVariant value(const QString& sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }

private:
    // Shared by all instances and only ever increased, so connection names never repeat within one
    // test binary.
    static inline int s_count = 0;
    QString m_name;
    bool m_opened = false;
};

// Gives the SHA-256 of the whole file, or an empty array when the file cannot be opened. A real
// digest is never empty, so isEmpty() tells that no file, such as no -wal log, was there.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
        : QByteArray();
}

// Builds the failure text for QVERIFY2 from message and detail. It is empty when the result is ok,
// and then the text is never shown.
template<class T>
QByteArray why(const LibraryResult<T>& result)
{
    return result.ok() ? QByteArray() : (result.error().message + u" | "_s + result.error().detail).toUtf8();
}

// Every run gets the same settings, so tests can compare settings read back against
// runOf(...).settings. startedAt stays an invalid QDateTime unless it is given.
RunStart runOf(const Startup& record, const QDateTime& startedAt = {})
{
    return RunStart {record,
        RunSettings {u"qwen3:8b"_s, u"zh"_s, u"on"_s, {{u"num_ctx"_s, 8192}, {u"temperature"_s, 0.6}}},
        startedAt};
}

} // namespace

// Holds the tests. QTest runs init before each slot and cleanup after it, so every test starts
// with an empty temporary folder and leaves nothing for the next one.
class TestAnalysisLibrary final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void snapshotRoundTrip_data();
    void snapshotRoundTrip();
    void runRoundTrip_data();
    void runRoundTrip();
    void progressWritesOnlyTheTextsGiven();
    void appendedProgressReadsWholeAndTheEndJoinsIt();
    void appendedSaveCostsTheSameAtAnyLength();
    void runWrittenByAnotherProcessIsTold();
    void versionsNewestFirstWithoutTexts();
    void removeGivesBackWhatRestores();
    void callsThatCannotBeDone_data();
    void callsThatCannotBeDone();
    void starsAndNotes();
    void entries_data();
    void entries();
    void latestRecordForTheEntryOwnRecordForTheAnalysis();

    void openingCreatesAVersionedWalFile();
    void migratesAVersionOneFile();
    void runningAnalysisOfAVersionOneFileGrowsOn();
    void newerFileIsOnlyRead();
    void unusableFileIsMovedAside_data();
    void unusableFileIsMovedAside();
    void largeFileChecksItsIndexOnOpen_data();
    void largeFileChecksItsIndexOnOpen();
    void unreadableRecordKeepsTheEntryListed();
    void unwritableFolderFailsAndSavingResumes();

private:
    // The "data" subfolder does not exist until something makes it. Tests that write the file by
    // hand call mkpath first, and the others leave that to the library.
    QString folder() const { return m_dir->filePath(u"data"_s); }
    QString file() const { return QDir(folder()).filePath(AnalysisLibrary::fileName()); }
    std::unique_ptr<AnalysisLibrary> makeLibrary() { return std::make_unique<AnalysisLibrary>(folder()); }
    // A library with finished analyses of s0, s1, …, closed again; the last one's id.
    qint64 writeAnalyses(int count);
    // The file as the first shipped version wrote it, made by hand, with one record (snapshot 1)
    // and its startup "old"; false when a statement failed.
    bool writeVersionOneFile(const QByteArray& recordJson);

    // Overwrites page `page` (counted from 1) of the library file.
    bool damagePage(qint64 page);

    // Held by pointer so that cleanup's reset deletes the folder and everything in it between
    // tests.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Page n starts at byte (n-1)·4096, so page 4 covers bytes 12288 to 16383. The code assumes
// 4096-byte pages and fills the page with one repeated byte. It returns false if opening, seeking
// or the full write fails.
bool TestAnalysisLibrary::damagePage(qint64 page)
{
    QFile damaged(file());
    return damaged.open(QIODevice::ReadWrite) && damaged.seek((page - 1) * 4096)
        && damaged.write(QByteArray(4096, '\x5a')) == 4096;
}

void TestAnalysisLibrary::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestAnalysisLibrary::cleanup()
{
    m_dir.reset();
}

// Begins and finishes one run per slug s0 … s(count-1), each with answer "答案" and reasoning "思考".
// The library closes when it goes out of scope. It returns -1 on any failure, and also for count
// 0, so callers check for a value above 0.
qint64 TestAnalysisLibrary::writeAnalyses(int count)
{
    auto library = makeLibrary();
    qint64 id = -1;
    for (int i = 0; i < count; ++i) {
        const LibraryResult<qint64> begun = library->beginRun(runOf(record(u"s%1"_s.arg(i))));
        const RunEnd end {RunOutcome::Finished, {}, {{u"eval_count"_s, 42}}, {u"答案"_s, u"思考"_s}};
        if (!begun.ok() || !library->finishRun(begun.value(), end).ok()) {
            return -1;
        }
        id = begun.value();
    }
    return id;
}

// Lays out the first schema with raw statements and stamps user_version 1, so the library sees an
// old file to migrate. The raw connection closes on return, before the caller opens anything.
bool TestAnalysisLibrary::writeVersionOneFile(const QByteArray& recordJson)
{
    if (!QDir().mkpath(folder())) {
        return false;
    }
    RawFile raw(file());
    if (!raw.opened()) {
        return false;
    }
    const QStringList statements {
        u"PRAGMA journal_mode = WAL"_s,
        u"CREATE TABLE snapshots (id INTEGER PRIMARY KEY AUTOINCREMENT, digest BLOB NOT NULL UNIQUE, "
        u"record "
        u"TEXT NOT NULL)"_s,
        u"CREATE TABLE startups (slug TEXT PRIMARY KEY NOT NULL, snapshot_id INTEGER NOT NULL "
        u"REFERENCES snapshots(id), search_key TEXT NOT NULL, starred INTEGER NOT NULL DEFAULT 0, "
        u"starred_at INTEGER, note TEXT NOT NULL DEFAULT '', note_saved_at INTEGER)"_s,
        u"CREATE TABLE analyses (id INTEGER PRIMARY KEY AUTOINCREMENT, slug TEXT NOT NULL REFERENCES "
        u"startups(slug), snapshot_id INTEGER NOT NULL REFERENCES snapshots(id), outcome TEXT NOT NULL, "
        u"created_at INTEGER NOT NULL, saved_at INTEGER NOT NULL)"_s,
        u"CREATE TABLE analysis_runs (analysis_id INTEGER PRIMARY KEY REFERENCES analyses(id) ON DELETE "
        u"CASCADE, model TEXT NOT NULL, language TEXT NOT NULL, reasoning TEXT NOT NULL, options TEXT "
        u"NOT "
        u"NULL DEFAULT '{}', failure TEXT NOT NULL DEFAULT '', statistics TEXT NOT NULL DEFAULT '{}')"_s,
        u"CREATE INDEX analyses_by_startup ON analyses(slug, created_at)"_s,
        u"CREATE INDEX analyses_by_snapshot ON analyses(snapshot_id)"_s,
        u"CREATE TABLE analysis_texts (analysis_id INTEGER NOT NULL REFERENCES analyses(id) ON DELETE "
        u"CASCADE, part INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (analysis_id, part))"_s,
        u"PRAGMA application_id = 1366453868"_s,
        u"PRAGMA user_version = 1"_s,
    };
    for (const QString& statement : statements) {
        if (!raw.exec(statement)) {
            return false;
        }
    }
    // Snapshot 1 has a one-byte digest. Startup 'old' points at it, is starred, and carries a
    // note, with star and note times in milliseconds.
    return raw.exec(u"INSERT INTO snapshots VALUES (1, x'01', ?)"_s, {QString::fromUtf8(recordJson)})
        && raw.exec(u"INSERT INTO startups VALUES ('old', 1, 'old', 1, 1700000000000, '旧笔记', "
                    u"1700000000500)"_s);
}

void TestAnalysisLibrary::snapshotRoundTrip_data()
{
    QTest::addColumn<Startup>("record");

    QTest::newRow("every field, non-Latin text, emoji") << SampleStartups::detailStartup();
    QTest::newRow("a list page's startup") << SampleStartups::listStartup(7);
    QTest::newRow("only what is required") << [] {
        Startup bare;
        bare.name = u"Bare"_s;
        bare.slug = u"bare"_s;
        return bare;
    }();
    QTest::newRow("extreme numbers") << [] {
        // Values a careless trip through JSON doubles or defaults could change: the largest
        // qint64, a sum that is not exactly 0.3, 1e300, a negative zero and emptied members.
        Startup extreme = record(u"extreme"_s);
        extreme.xFollowerCount = std::numeric_limits<qint64>::max();
        extreme.revenue = Revenue {0.1 + 0.2, 1e300, -0.0};
        extreme.growth30d = -12.000000000000002;
        extreme.techStack = QList<TechItem> {};
        extreme.startupInsights = StartupInsights {};
        return extreme;
    }();
}

void TestAnalysisLibrary::snapshotRoundTrip()
{
    QFETCH(Startup, record);
    const DecodeResult<Startup> decoded = StartupSnapshot::fromJson(StartupSnapshot::toJson(record));
    QVERIFY2(decoded.ok(), qPrintable(decoded.ok() ? QString() : decoded.error().toString()));
    QCOMPARE(decoded.value(), record);
    QCOMPARE(decoded.value().xFollowerCount, record.xFollowerCount); // exact, not through a double
}

void TestAnalysisLibrary::runRoundTrip_data()
{
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QString>("failure");

    QTest::newRow("finished") << RunOutcome::Finished << QString();
    QTest::newRow("stopped by the user") << RunOutcome::Stopped << QString();
    QTest::newRow("cut at the length limit") << RunOutcome::CutAtLimit << QString();
    QTest::newRow("failed, with its text") << RunOutcome::Failed << u"连接被重置"_s;
}

// Everything given to a run comes back, from this instance and from a new one on the same file.
void TestAnalysisLibrary::runRoundTrip()
{
    QFETCH(RunOutcome, outcome);
    QFETCH(QString, failure);

    const Startup startup = SampleStartups::detailStartup();
    // Ninety seconds in the past, so the exact createdAt compare shows the library keeps the given
    // start time and not the time of saving.
    const QDateTime startedAt = QDateTime::currentDateTimeUtc().addSecs(-90);
    // Nested values and an unknown field must come back exactly as given, not only the fields the
    // app reads.
    const QJsonObject statistics {{u"eval_count"_s, 1234}, {u"eval_duration"_s, 9876543210LL},
        {u"done_reason"_s, u"stop"_s}, {u"phases"_s, QJsonArray {1, 2.5, u"three"_s}},
        {u"later_field"_s, QJsonObject {{u"nested"_s, true}}}};

    qint64 id = 0;
    SavedAnalysis expected;
    {
        auto library = makeLibrary();
        QSignalSpy added(library.get(), &AnalysisLibrary::analysisAdded);
        QSignalSpy saved(library.get(), &AnalysisLibrary::analysisSaved);
        QSignalSpy finished(library.get(), &AnalysisLibrary::analysisFinished);

        const LibraryResult<qint64> begun = library->beginRun(runOf(startup, startedAt));
        QVERIFY2(begun.ok(), why(begun).constData());
        id = begun.value();
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.at(0), (QVariantList {startup.slug, id}));

        // Texts are passed as answer then reasoning. Before the end the run reads back as Running
        // with its partial answer.
        QVERIFY(library->saveProgress(id, {u"## 概览\n部分"_s, u"先看收入"_s}).ok());
        QCOMPARE(saved.size(), 1);
        const LibraryResult<SavedAnalysis> running = library->analysis(id);
        QVERIFY2(running.ok(), why(running).constData());
        QCOMPARE(running.value().version.outcome, RunOutcome::Running);
        QCOMPARE(running.value().answer, u"## 概览\n部分"_s);

        // The end gives texts different from the progress, so the compares below show that the
        // end's texts replace the saved ones.
        const RunEnd end {outcome, failure, statistics, {u"## 概览\n全文 😊"_s, u"先看收入，再看增长"_s}};
        QVERIFY(library->finishRun(id, end).ok());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0), (QVariantList {startup.slug, id}));

        const LibraryResult<SavedAnalysis> loaded = library->analysis(id);
        QVERIFY2(loaded.ok(), why(loaded).constData());
        expected = loaded.value();
    }
    QCOMPARE(expected.version.id, id);
    QCOMPARE(expected.version.slug, startup.slug);
    QCOMPARE(expected.record, startup);
    QCOMPARE(expected.version.settings, runOf(startup).settings);
    QCOMPARE(expected.version.outcome, outcome);
    QCOMPARE(expected.version.failure, failure);
    QCOMPARE(expected.version.statistics, statistics);
    QCOMPARE(expected.version.createdAt, startedAt);
    QVERIFY(expected.version.savedAt >= startedAt);
    QCOMPARE(expected.answer, u"## 概览\n全文 😊"_s);
    QCOMPARE(expected.reasoning, u"先看收入，再看增长"_s);

    // A new instance on the same file. The whole SavedAnalysis must equal what the first instance
    // read.
    auto reopened = makeLibrary();
    const LibraryResult<SavedAnalysis> again = reopened->analysis(id);
    QVERIFY2(again.ok(), why(again).constData());
    QCOMPARE(again.value(), expected);
}

// The answer is saved without the reasoning and the other way round; what is left out stays.
void TestAnalysisLibrary::progressWritesOnlyTheTextsGiven()
{
    auto library = makeLibrary();
    const qint64 id = library->beginRun(runOf(record(u"a"_s))).value();
    QVERIFY(library->saveProgress(id, {u"答"_s, u"想"_s}).ok());
    // std::nullopt leaves the reasoning as it was, while the answer is replaced.
    QVERIFY(library->saveProgress(id, {u"答案"_s, std::nullopt}).ok());
    QCOMPARE(library->analysis(id).value().reasoning, u"想"_s);
    QVERIFY(library->saveProgress(id, {std::nullopt, u"想法"_s}).ok());
    QCOMPARE(library->analysis(id).value().answer, u"答案"_s);
    // The end's texts are left empty, and the saved answer and reasoning stay as they were, as the
    // compares after it show.
    QVERIFY(library->finishRun(id, {RunOutcome::Finished, {}, {}, {}}).ok());
    const SavedAnalysis saved = library->analysis(id).value();
    QCOMPARE(saved.answer, u"答案"_s);
    QCOMPARE(saved.reasoning, u"想法"_s);
}

// What came since the last save is added to the text: it reads whole, from any connection, and
// the end joins it into one text again, as an older version of the app reads it.
void TestAnalysisLibrary::appendedProgressReadsWholeAndTheEndJoinsIt()
{
    auto library = makeLibrary();
    // Opened before any write. The reads through it show that appended pieces are visible from
    // another connection to the file.
    auto other = makeLibrary();
    const qint64 id = library->beginRun(runOf(record(u"a"_s))).value();
    QString reasoning;
    for (int i = 0; i < 5; ++i) {
        reasoning += u"想%1"_s.arg(i);
        QVERIFY(library->saveProgress(id, {streamedChunk(i), u"想%1"_s.arg(i)}, TextWrite::Append).ok());
    }
    QCOMPARE(library->analysis(id).value().answer, streamedText(5));
    QCOMPARE(other->analysis(id).value().answer, streamedText(5));
    QCOMPARE(other->analysis(id).value().reasoning, reasoning);

    // A text given whole takes the place of what was saved, pieces and all.
    QVERIFY(library->saveProgress(id, {u"重写"_s, std::nullopt}).ok());
    QCOMPARE(other->analysis(id).value().answer, u"重写"_s);
    QCOMPARE(other->analysis(id).value().reasoning, reasoning);
    // Append after a whole save goes on from "重写" and not from the older pieces.
    QVERIFY(library->saveProgress(id, {u"，再写"_s, std::nullopt}, TextWrite::Append).ok());
    // The end can append too: "。" joins the answer, and the nullopt reasoning stays as the pieces
    // left it.
    QVERIFY(library->finishRun(id, {RunOutcome::Finished, {}, {}, {u"。"_s, std::nullopt}}, TextWrite::Append)
                .ok());
    QCOMPARE(other->analysis(id).value().answer, u"重写，再写。"_s);
    QCOMPARE(other->analysis(id).value().reasoning, reasoning);
    // Both instances close first, so the raw read sees the joined text. Part 0 holds the answer as
    // one row, the layout of the version-one file.
    library.reset();
    other.reset();
    RawFile raw(file());
    QCOMPARE(raw.value(u"SELECT body FROM analysis_texts WHERE analysis_id = %1 AND part = 0"_s.arg(id))
                 .toString(),
        u"重写，再写。"_s);
}

// A save adds what is new without writing again what is there: one costs about the same with 1 or
// 5 million characters saved before it (written whole, it would cost five times as much).
void TestAnalysisLibrary::appendedSaveCostsTheSameAtAnyLength()
{
    auto library = makeLibrary();
    const qint64 id = library->beginRun(runOf(record(u"long"_s))).value();
    qsizetype length = 0;
    // Appends 256 K-character blocks until length reaches the target, so it overshoots to the next
    // block. Going from 0 to 1,000,000 takes four blocks, or 1,048,576 characters.
    const auto growTo = [&](qsizetype target) {
        const QString block(qsizetype(256) * 1024, QChar(0x6587));
        for (; length < target; length += block.size()) {
            QVERIFY(library->saveProgress(id, {block, std::nullopt}, TextWrite::Append).ok());
        }
    };
    // About what a model writes between two saves.
    const QString piece(4400, QChar(0x5b57));
    // Times 21 appends of one piece and returns the median, the value at index 10 after sorting. A
    // failed save counts as the largest value, so failures push the median up and cannot hide.
    const auto medianSave = [&] {
        QList<qint64> nanoseconds;
        for (int i = 0; i < 21; ++i) {
            QElapsedTimer timer;
            timer.start();
            const bool saved = library->saveProgress(id, {piece, std::nullopt}, TextWrite::Append).ok();
            nanoseconds.append(saved ? timer.nsecsElapsed() : std::numeric_limits<qint64>::max());
            // length keeps pace with every append, so the final size compare checks that no piece
            // was lost.
            length += piece.size();
        }
        std::sort(nanoseconds.begin(), nanoseconds.end());
        return nanoseconds.at(nanoseconds.size() / 2);
    };
    growTo(1'000'000);
    const qint64 atOne = medianSave();
    growTo(5'000'000);
    const qint64 atFive = medianSave();
    // A wide margin, and a quarter millisecond for a machine's noise on a cost that small.
    QVERIFY2(atFive < 3 * atOne + 250'000,
        qPrintable(u"%1 µs at 1 M characters, %2 µs at 5 M"_s.arg(atOne / 1000).arg(atFive / 1000)));
    QCOMPARE(library->analysis(id).value().answer.size(), length);
}

// Another instance stands for another process: a run its recorder writes is told apart from one
// whose process ended before the run did, by the mark each save and each beat refreshes.
void TestAnalysisLibrary::runWrittenByAnotherProcessIsTold()
{
    using By = AnalysisLibrary::RecordedBy;
    // Two instances on one file: writer records the run, and reader only looks at the marks.
    auto writer = makeLibrary();
    auto reader = makeLibrary();
    const qint64 id = writer->beginRun(runOf(record(u"a"_s))).value();
    QVERIFY(writer->saveProgress(id, {u"开头"_s, std::nullopt}).ok());
    // Saved without a recorder: nobody writes it on.
    QCOMPARE(reader->recordedBy(id), By::Nobody);

    // Only the instance that set the mark counts as ThisProcess. Any other instance sees
    // OtherProcess, and isRecording is true there.
    writer->setRecording(id, true);
    QCOMPARE(writer->recordedBy(id), By::ThisProcess);
    QCOMPARE(reader->recordedBy(id), By::OtherProcess);
    QVERIFY(reader->isRecording(id));

    // Silent for longer than the timeout, as a process that was killed.
    reader->setRecordingTimeout(std::chrono::milliseconds(100));
    QTRY_COMPARE(reader->recordedBy(id), By::Nobody);
    // An append save refreshes the mark, so the reader sees the recorder again at once.
    QVERIFY(writer->saveProgress(id, {u"接着"_s, std::nullopt}, TextWrite::Append).ok());
    QCOMPARE(reader->recordedBy(id), By::OtherProcess);
    // Puts the default back, so the checks below do not depend on a 100 ms window.
    reader->setRecordingTimeout(RecordingMarks::defaultTimeout);

    // A recorder that goes without an end, or the end, says so at once.
    writer->setRecording(id, false);
    QCOMPARE(reader->recordedBy(id), By::Nobody);
    writer->setRecording(id, true);
    QCOMPARE(reader->recordedBy(id), By::OtherProcess);
    QVERIFY(writer->finishRun(id, {RunOutcome::Finished, {}, {}, {}}).ok());
    QCOMPARE(reader->recordedBy(id), By::Nobody);
}

void TestAnalysisLibrary::versionsNewestFirstWithoutTexts()
{
    auto library = makeLibrary();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Started out of order, and two in the same millisecond: the later id is the newer.
    const qint64 middle = library->beginRun(runOf(record(u"a"_s), now.addSecs(-60))).value();
    const qint64 oldest = library->beginRun(runOf(record(u"a"_s), now.addSecs(-120))).value();
    const qint64 newest = library->beginRun(runOf(record(u"a"_s), now)).value();
    const qint64 newestToo = library->beginRun(runOf(record(u"a"_s), now)).value();
    library->beginRun(runOf(record(u"b"_s), now.addSecs(60)));
    // Only middle is finished. Position 2 must carry its outcome and settings, while the others
    // stay Running.
    QVERIFY(library->finishRun(middle, {RunOutcome::Finished, {}, {}, {u"中间"_s, {}}}).ok());

    const LibraryResult<QList<AnalysisVersion>> versions = library->versions(u"a"_s);
    QVERIFY2(versions.ok(), why(versions).constData());
    QList<qint64> ids;
    for (const AnalysisVersion& version : versions.value()) {
        ids.append(version.id);
    }
    QCOMPARE(ids, (QList<qint64> {newestToo, newest, middle, oldest}));
    QCOMPARE(versions.value().at(2).outcome, RunOutcome::Finished);
    QCOMPARE(versions.value().at(2).settings.model, u"qwen3:8b"_s);

    // latestAnalysis follows the same order, so the tie is won by the later id.
    QCOMPARE(library->latestAnalysis(u"a"_s).value()->version.id, newestToo);
    QVERIFY(library->versions(u"nobody"_s).value().isEmpty());
    // An unknown slug is not an error here: the result is ok and holds no analysis.
    QVERIFY(library->latestAnalysis(u"nobody"_s).ok());
    QVERIFY(!library->latestAnalysis(u"nobody"_s).value());
}

void TestAnalysisLibrary::removeGivesBackWhatRestores()
{
    auto library = makeLibrary();
    // A run of another startup, kept to show that removing one analysis leaves it alone.
    const qint64 kept = library->beginRun(runOf(record(u"a"_s))).value();
    const qint64 id = library->beginRun(runOf(SampleStartups::detailStartup())).value();
    QVERIFY(
        library->finishRun(id, {RunOutcome::Stopped, {}, {{u"eval_count"_s, 3}}, {u"答"_s, u"想"_s}}).ok());
    const SavedAnalysis before = library->analysis(id).value();
    QSignalSpy removedSpy(library.get(), &AnalysisLibrary::analysisRemoved);
    QSignalSpy addedSpy(library.get(), &AnalysisLibrary::analysisAdded);

    // The removed analysis comes back whole, equal to what was read before, and restoreAnalysis
    // takes exactly that back.
    const LibraryResult<SavedAnalysis> removed = library->removeAnalysis(id);
    QVERIFY2(removed.ok(), why(removed).constData());
    QCOMPARE(removed.value(), before);
    QCOMPARE(removedSpy.size(), 1);
    QCOMPARE(removedSpy.at(0), (QVariantList {before.version.slug, id}));
    QCOMPARE(library->analysis(id).error().kind, LibraryError::Kind::NotFound);
    QVERIFY(library->versions(before.version.slug).value().isEmpty());
    QVERIFY(library->analysis(kept).ok());

    // A run begun meanwhile never takes the removed one's id.
    const qint64 later = library->beginRun(runOf(record(u"a"_s))).value();
    QVERIFY(later > id);

    // Restoring gives back the original id. addedSpy counts two: the run begun meanwhile and the
    // restore.
    const LibraryResult<qint64> restored = library->restoreAnalysis(removed.value());
    QVERIFY2(restored.ok(), why(restored).constData());
    QCOMPARE(restored.value(), id);
    QCOMPARE(addedSpy.size(), 2);
    QCOMPARE(library->analysis(id).value(), before);
    // A second restore while the analysis exists is refused as Invalid.
    QCOMPARE(library->restoreAnalysis(removed.value()).error().kind, LibraryError::Kind::Invalid);
}

void TestAnalysisLibrary::callsThatCannotBeDone_data()
{
    // Each row holds a callable that runs on a fresh library and returns the error kind of a call
    // expected to fail.
    QTest::addColumn<std::function<LibraryError::Kind(AnalysisLibrary&)>>("call");
    QTest::addColumn<LibraryError::Kind>("kind");

    using Call = std::function<LibraryError::Kind(AnalysisLibrary&)>;
    // No analysis exists in a fresh library, so id 999 is missing.
    const qint64 missing = 999;
    QTest::newRow("save progress of a missing analysis") << Call([=](AnalysisLibrary& l) {
        return l.saveProgress(missing, {u"x"_s, {}}).error().kind;
    }) << LibraryError::Kind::NotFound;
    QTest::newRow("finish a missing analysis") << Call([=](AnalysisLibrary& l) {
        return l.finishRun(missing, {RunOutcome::Finished, {}, {}, {}}).error().kind;
    }) << LibraryError::Kind::NotFound;
    QTest::newRow("load a missing analysis")
        << Call([=](AnalysisLibrary& l) { return l.analysis(missing).error().kind; })
        << LibraryError::Kind::NotFound;
    QTest::newRow("remove a missing analysis")
        << Call([=](AnalysisLibrary& l) { return l.removeAnalysis(missing).error().kind; })
        << LibraryError::Kind::NotFound;
    QTest::newRow("begin a run without a slug")
        << Call([](AnalysisLibrary& l) { return l.beginRun(runOf(record(QString()))).error().kind; })
        << LibraryError::Kind::Invalid;
    // Running is not an ending outcome, so finishing with it is Invalid even for a real run.
    QTest::newRow("end a run as still running") << Call([](AnalysisLibrary& l) {
        const qint64 id = l.beginRun(runOf(record(u"a"_s))).value();
        return l.finishRun(id, {RunOutcome::Running, {}, {}, {}}).error().kind;
    }) << LibraryError::Kind::Invalid;
    QTest::newRow("star without a slug")
        << Call([](AnalysisLibrary& l) { return l.setStarred(record(QString()), true).error().kind; })
        << LibraryError::Kind::Invalid;
}

void TestAnalysisLibrary::callsThatCannotBeDone()
{
    QFETCH(std::function<LibraryError::Kind(AnalysisLibrary&)>, call);
    QFETCH(LibraryError::Kind, kind);
    auto library = makeLibrary();
    QCOMPARE(call(*library), kind);
}

void TestAnalysisLibrary::starsAndNotes()
{
    auto library = makeLibrary();
    QSignalSpy starred(library.get(), &AnalysisLibrary::starredChanged);
    QSignalSpy noted(library.get(), &AnalysisLibrary::noteChanged);
    const Startup startup = record(u"s"_s, u"星标"_s);

    // A startup with no star, note or analysis gives an ok result with no entry.
    QVERIFY(library->entry(u"s"_s).ok());
    QVERIFY(!library->entry(u"s"_s).value());

    QVERIFY(library->setStarred(startup, true).ok());
    // Setting the same star again succeeds without a signal, so the spy counts one.
    QVERIFY(library->setStarred(startup, true).ok()); // no change, no signal
    QCOMPARE(starred.size(), 1);
    QCOMPARE(starred.at(0), (QVariantList {u"s"_s, true}));

    const QString note = u"第一行\n第二行：关注续费率 <b>不是标记</b>"_s;
    QVERIFY(library->setNote(startup, note).ok());
    // The same note again is saved without a second noteChanged.
    QVERIFY(library->setNote(startup, note).ok());
    QCOMPARE(noted.size(), 1);
    QCOMPARE(noted.at(0), (QVariantList {u"s"_s, note}));

    // A startup kept only for its star and note has zero versions and no latest time.
    const std::optional<LibraryEntry> entry = library->entry(u"s"_s).value();
    QVERIFY(entry);
    QVERIFY(entry->starred);
    QCOMPARE(entry->note, note);
    QVERIFY(entry->noteSavedAt.isValid());
    QCOMPARE(entry->record, startup);
    QCOMPARE(entry->versionCount, 0);
    QVERIFY(!entry->latestAt.isValid());

    QVERIFY(library->setStarred(startup, false).ok());
    QCOMPARE(starred.size(), 2);
    QCOMPARE(starred.at(1), (QVariantList {u"s"_s, false}));
    // A new instance shows that the unstar and the note reached the file.
    auto reopened = makeLibrary();
    QVERIFY(!reopened->entry(u"s"_s).value()->starred);
    QCOMPARE(reopened->entry(u"s"_s).value()->note, note);
}

void TestAnalysisLibrary::entries_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("slugs");

    // The listing order goes by one time each: alpha's analysis at +2 h, gamma's at +1 h (its
    // later star does not move it), beta's star set after eta's note, then eta's note, then
    // delta's analysis at -1 h.
    const QStringList all {u"alpha"_s, u"gamma"_s, u"beta"_s, u"eta"_s, u"delta"_s};
    QTest::newRow("everything, newest first") << QString() << all;
    QTest::newRow("blank search") << u"   "_s << all;
    // "ALPHA" matches the name "Alpha 工具" in any case, and "工具" matches its non-Latin part. "ta"
    // matches Beta, Eta and Delta, which keep their listing order.
    QTest::newRow("name, any case") << u"ALPHA"_s << QStringList {u"alpha"_s};
    QTest::newRow("Chinese name") << u"工具"_s << QStringList {u"alpha"_s};
    QTest::newRow("part of several") << u"ta"_s << QStringList {u"beta"_s, u"eta"_s, u"delta"_s};
    QTest::newRow("trimmed") << u"  gamma "_s << QStringList {u"gamma"_s};
    // Read as a LIKE wildcard, "%" would list everything. Finding nothing shows it is searched as
    // a plain character, and the quote row does the same for SQL text.
    QTest::newRow("wildcards are text") << u"%"_s << QStringList {};
    QTest::newRow("quote is text") << u"' OR 1=1 --"_s << QStringList {};
    // A star set and then taken back leaves epsilon with nothing, so it is not listed.
    QTest::newRow("unstarred, nothing else") << u"epsilon"_s << QStringList {};
    // zeta's only analysis was removed, so nothing keeps it listed.
    QTest::newRow("its analysis removed") << u"zeta"_s << QStringList {};
}

// Listed: what has an analysis, a star or a note; by its latest analysis, else its star, else its
// note.
void TestAnalysisLibrary::entries()
{
    QFETCH(QString, search);
    QFETCH(QStringList, slugs);

    auto library = makeLibrary();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVERIFY(library->beginRun(runOf(record(u"alpha"_s, u"Alpha 工具"_s), now.addSecs(-7200))).ok());
    QVERIFY(library->beginRun(runOf(record(u"alpha"_s, u"Alpha 工具"_s), now.addSecs(7200))).ok());
    QVERIFY(library->beginRun(runOf(record(u"gamma"_s, u"Gamma"_s), now.addSecs(3600))).ok());
    QVERIFY(library->setStarred(record(u"gamma"_s, u"Gamma"_s), true).ok());
    QVERIFY(library->beginRun(runOf(record(u"delta"_s, u"Delta"_s), now.addSecs(-3600))).ok());
    QVERIFY(library->setNote(record(u"eta"_s, u"Eta"_s), u"看看"_s).ok());
    QVERIFY(library->setStarred(record(u"beta"_s, u"Beta"_s), true).ok());
    QVERIFY(library->setStarred(record(u"epsilon"_s, u"Epsilon"_s), true).ok());
    QVERIFY(library->setStarred(record(u"epsilon"_s, u"Epsilon"_s), false).ok());
    const qint64 zeta = library->beginRun(runOf(record(u"zeta"_s, u"Zeta"_s))).value();
    QVERIFY(library->removeAnalysis(zeta).ok());

    const LibraryResult<QList<LibraryEntry>> entries = library->entries(search);
    QVERIFY2(entries.ok(), why(entries).constData());
    QStringList listed;
    for (const LibraryEntry& entry : entries.value()) {
        listed.append(entry.record.slug);
    }
    QCOMPARE(listed, slugs);

    // Only the full listing has alpha, gamma and eta at positions 0, 1 and 3.
    if (search.isEmpty()) {
        const LibraryEntry& alpha = entries.value().at(0);
        QCOMPARE(alpha.record.name, u"Alpha 工具"_s);
        // Two versions. latestAt comes from the later start time, +2 h, although that run was
        // begun second of the two.
        QCOMPARE(alpha.versionCount, 2);
        QCOMPARE(alpha.latestAt, now.addSecs(7200));
        QVERIFY(!alpha.starred);
        QVERIFY(entries.value().at(1).starred);
        QCOMPARE(entries.value().at(3).note, u"看看"_s);
    }
}

void TestAnalysisLibrary::latestRecordForTheEntryOwnRecordForTheAnalysis()
{
    auto library = makeLibrary();
    // Same slug, renamed and with new revenue. Each analysis keeps the record it began with, while
    // the entry and the search follow the newest record.
    Startup before = record(u"a"_s, u"旧名字"_s);
    Startup after = before;
    after.name = u"新名字"_s;
    after.revenue.mrr = 999.0;
    const qint64 first = library->beginRun(runOf(before)).value();
    const qint64 second = library->beginRun(runOf(after)).value();

    QCOMPARE(library->analysis(first).value().record, before);
    QCOMPARE(library->analysis(second).value().record, after);
    QCOMPARE(library->entry(u"a"_s).value()->record, after);
    QCOMPARE(library->entries(u"旧"_s).value().size(), 0);
    QCOMPARE(library->entries(u"新"_s).value().size(), 1);

    // Removing the newer analysis leaves the startup its latest record.
    QVERIFY(library->removeAnalysis(second).ok());
    QCOMPARE(library->analysis(first).value().record, before);
    QCOMPARE(library->entry(u"a"_s).value()->record, after);
}

void TestAnalysisLibrary::openingCreatesAVersionedWalFile()
{
    {
        // Constructing the library does not open it. Other tests call methods without open(), and
        // this one checks an explicit open on a missing file.
        auto library = makeLibrary();
        QSignalSpy opened(library.get(), &AnalysisLibrary::opened);
        QVERIFY(!library->isOpen());
        const LibraryResult<LibraryOpening> opening = library->open();
        QVERIFY2(opening.ok(), why(opening).constData());
        QCOMPARE(opening.value().state, LibraryOpening::State::Ready);
        QVERIFY(opening.value().notice.isEmpty());
        QCOMPARE(opened.size(), 1);
        QVERIFY(library->isOpen());
        QCOMPARE(library->filePath(), file());

        RawFile raw(file());
        QVERIFY(raw.opened());
        QCOMPARE(raw.value(u"PRAGMA journal_mode"_s).toString(), u"wal"_s);
        QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), LibrarySchema::currentVersion);
        QCOMPARE(raw.value(u"PRAGMA application_id"_s).toInt(), LibrarySchema::applicationId);
    }
    QVERIFY(QFileInfo::exists(file()));
}

// A file as the first shipped version wrote it, made by hand: everything in it reads back, and the
// library writes on in it.
void TestAnalysisLibrary::migratesAVersionOneFile()
{
    QVERIFY(QDir().mkpath(folder()));
    // 9007199254740993 is 2^53 + 1, which no double can hold, so the compare below shows the
    // number was never read through a double.
    const QByteArray recordJson
        = R"({"name":"旧项目","slug":"old","revenue":{"mrr":5000,"total":12.5},"xFollowerCount":9007199254740993})";
    QVERIFY(writeVersionOneFile(recordJson));
    {
        RawFile raw(file());
        // The old outcome text 'length' must read back as CutAtLimit, and the millisecond times
        // must become UTC date-times.
        QVERIFY(raw.exec(
            u"INSERT INTO analyses VALUES (41, 'old', 1, 'length', 1700000001000, 1700000002000)"_s));
        QVERIFY(raw.exec(
            u"INSERT INTO analysis_runs VALUES (41, 'llama3', 'en', 'off', '{\"num_ctx\":4096}', '', "
            u"'{\"eval_count\":77}')"_s));
        // Part 0 is the answer and part 1 the reasoning.
        QVERIFY(
            raw.exec(u"INSERT INTO analysis_texts VALUES (41, 0, 'the answer'), (41, 1, 'the thoughts')"_s));
    }

    auto library = makeLibrary();
    const LibraryResult<LibraryOpening> opening = library->open();
    QVERIFY2(opening.ok(), why(opening).constData());
    QCOMPARE(opening.value().state, LibraryOpening::State::Ready);

    const LibraryResult<SavedAnalysis> old = library->analysis(41);
    QVERIFY2(old.ok(), why(old).constData());
    QCOMPARE(old.value().record.name, u"旧项目"_s);
    QCOMPARE(old.value().record.xFollowerCount, 9007199254740993LL);
    QCOMPARE(
        old.value().version.settings, (RunSettings {u"llama3"_s, u"en"_s, u"off"_s, {{u"num_ctx"_s, 4096}}}));
    QCOMPARE(old.value().version.outcome, RunOutcome::CutAtLimit);
    QCOMPARE(old.value().version.statistics, (QJsonObject {{u"eval_count"_s, 77}}));
    QCOMPARE(old.value().version.createdAt, QDateTime::fromMSecsSinceEpoch(1700000001000, Qt::UTC));
    QCOMPARE(old.value().answer, u"the answer"_s);
    QCOMPARE(old.value().reasoning, u"the thoughts"_s);

    const std::optional<LibraryEntry> entry = library->entry(u"old"_s).value();
    QVERIFY(entry);
    QVERIFY(entry->starred);
    QCOMPARE(entry->note, u"旧笔记"_s);
    QCOMPARE(entry->versionCount, 1);

    // New ids keep growing past the migrated row 41.
    const LibraryResult<qint64> next = library->beginRun(runOf(record(u"old"_s, u"旧项目"_s)));
    QVERIFY2(next.ok(), why(next).constData());
    QVERIFY(next.value() > 41);
    QCOMPARE(library->versions(u"old"_s).value().size(), 2);
    // Closed first, so the raw read sees the version the migration wrote.
    library.reset();
    RawFile raw(file());
    QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), LibrarySchema::currentVersion);
}

// A run a version-one app was writing when it ended: its text goes on growing by appends after
// the file is taken to this version.
void TestAnalysisLibrary::runningAnalysisOfAVersionOneFileGrowsOn()
{
    QVERIFY(writeVersionOneFile(R"({"name":"旧项目","slug":"old","revenue":{"mrr":5000}})"));
    {
        RawFile raw(file());
        QVERIFY(raw.exec(
            u"INSERT INTO analyses VALUES (42, 'old', 1, 'running', 1700000001000, 1700000002000)"_s));
        // Only the required columns are given, so options, failure and statistics take the old
        // schema's defaults.
        QVERIFY(raw.exec(u"INSERT INTO analysis_runs (analysis_id, model, language, reasoning) "
                         u"VALUES (42, 'llama3', 'zh', 'auto')"_s));
        QVERIFY(raw.exec(u"INSERT INTO analysis_texts VALUES (42, 0, '开头'), (42, 1, '')"_s));
    }
    auto library = makeLibrary();
    // A migrated run has no recording mark, so nobody is writing it and it can be written on.
    QCOMPARE(library->recordedBy(42), AnalysisLibrary::RecordedBy::Nobody);
    QVERIFY(library->saveProgress(42, {u"，接着"_s, std::nullopt}, TextWrite::Append).ok());
    QCOMPARE(library->analysis(42).value().answer, u"开头，接着"_s);
    QVERIFY(library->finishRun(42, {RunOutcome::Finished, {}, {}, {u"。"_s, std::nullopt}}, TextWrite::Append)
                .ok());
    const SavedAnalysis saved = library->analysis(42).value();
    QCOMPARE(saved.answer, u"开头，接着。"_s);
    // An empty reasoning part stays an empty string through migration, appends and the end.
    QCOMPARE(saved.reasoning, QString());
    QCOMPARE(saved.version.outcome, RunOutcome::Finished);
}

// A later version only adds to the schema; this one reads such a file and never writes it.
void TestAnalysisLibrary::newerFileIsOnlyRead()
{
    // One finished analysis, of s0, with answer "答案".
    const qint64 id = writeAnalyses(1);
    QVERIFY(id > 0);
    {
        RawFile raw(file());
        QVERIFY(raw.exec(u"CREATE TABLE later_things (x TEXT)"_s));
        QVERIFY(raw.exec(u"ALTER TABLE analyses ADD COLUMN later TEXT NOT NULL DEFAULT 'x'"_s));
        QVERIFY(raw.exec(u"ALTER TABLE analysis_runs ADD COLUMN later INTEGER"_s));
        // user_version one above currentVersion marks the file as written by a later version.
        QVERIFY(raw.exec(u"PRAGMA user_version = %1"_s.arg(LibrarySchema::currentVersion + 1)));
    }
    // The digest of the main file before opening, to show later that not one byte of it changed.
    const QByteArray before = digestOf(file());
    QVERIFY(!before.isEmpty());

    {
        auto library = makeLibrary();
        const LibraryResult<LibraryOpening> opening = library->open();
        QVERIFY2(opening.ok(), why(opening).constData());
        QCOMPARE(opening.value().state, LibraryOpening::State::ReadOnly);
        QVERIFY(!opening.value().notice.isEmpty());

        QCOMPARE(library->analysis(id).value().answer, u"答案"_s);
        QCOMPARE(library->entries().value().size(), 1);
        // Watches for any added signal, since no refused write may announce one.
        QSignalSpy anything(library.get(), &AnalysisLibrary::analysisAdded);
        const LibraryResult<qint64> begun = library->beginRun(runOf(record(u"new"_s)));
        QVERIFY(!begun.ok());
        QCOMPARE(begun.error().kind, LibraryError::Kind::ReadOnly);
        QVERIFY(!begun.error().message.isEmpty());
        QCOMPARE(library->setStarred(record(u"s0"_s), true).error().kind, LibraryError::Kind::ReadOnly);
        QCOMPARE(library->setNote(record(u"s0"_s), u"x"_s).error().kind, LibraryError::Kind::ReadOnly);
        QCOMPARE(library->removeAnalysis(id).error().kind, LibraryError::Kind::ReadOnly);
        QCOMPARE(anything.size(), 0);
    }
    QCOMPARE(digestOf(file()), before);
    RawFile raw(file());
    // The version stamp is left as the later version set it.
    QCOMPARE(raw.value(u"PRAGMA user_version"_s).toInt(), LibrarySchema::currentVersion + 1);
}

void TestAnalysisLibrary::unusableFileIsMovedAside_data()
{
    QTest::addColumn<QString>("damage");

    QTest::newRow("not a database at all") << u"garbage"_s;
    QTest::newRow("not a database, with a log beside it") << u"garbage with log"_s;
    QTest::newRow("cut short") << u"truncated"_s;
    QTest::newRow("a page overwritten") << u"page"_s;
    QTest::newRow("another program's database") << u"foreign"_s;
}

void TestAnalysisLibrary::unusableFileIsMovedAside()
{
    QFETCH(QString, damage);

    // The file is made unusable in one of three ways. It may be a valid SQLite file with someone
    // else's tables, or plain text, optionally with a -wal beside it. It may also be a real
    // library that is cut short or has one page overwritten.
    if (damage == u"foreign"_s) {
        QVERIFY(QDir().mkpath(folder()));
        RawFile raw(file());
        QVERIFY(raw.exec(u"CREATE TABLE contacts (name TEXT)"_s));
        QVERIFY(raw.exec(u"INSERT INTO contacts VALUES ('someone')"_s));
    } else if (damage.startsWith(u"garbage"_s)) {
        QVERIFY(QDir().mkpath(folder()));
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("this is not a database, but someone's file\n").repeated(300));
        if (damage.endsWith(u"log"_s)) {
            QFile log(file() + u"-wal"_s);
            QVERIFY(log.open(QIODevice::WriteOnly));
            log.write(QByteArray("a log that belongs to that file\n").repeated(100));
        }
    } else {
        // Thirty analyses make the file longer than 8 pages, so truncating to 3 pages and
        // overwriting page 4 both land inside real data.
        QVERIFY(writeAnalyses(30) > 0);
        QFile damaged(file());
        QVERIFY(damaged.open(QIODevice::ReadWrite));
        QVERIFY(damaged.size() > qint64(8) * 4096);
        if (damage == u"truncated"_s) {
            QVERIFY(damaged.resize(qint64(3) * 4096));
        } else {
            // Closed before damagePage opens its own handle on the file.
            damaged.close();
            QVERIFY(damagePage(4));
        }
    }
    // Both digests are taken before opening. logBefore is empty when no -wal file exists.
    const QByteArray before = digestOf(file());
    const QByteArray logBefore = digestOf(file() + u"-wal"_s);

    auto library = makeLibrary();
    const LibraryResult<LibraryOpening> opening = library->open();
    QVERIFY2(opening.ok(), why(opening).constData());
    QCOMPARE(opening.value().state, LibraryOpening::State::Replaced);
    const QString movedTo = opening.value().movedTo;
    // A log left beside the new file would be read into it.
    if (!logBefore.isEmpty()) {
        QCOMPARE(digestOf(movedTo + u"-wal"_s), logBefore);
    }
    // The moved file stays in the same folder under a library-damaged- name, with its bytes
    // unchanged, and the notice names it in native separators.
    QVERIFY2(QFileInfo(movedTo).fileName().startsWith(u"library-damaged-"_s), qPrintable(movedTo));
    QCOMPARE(QFileInfo(movedTo).absolutePath(), QFileInfo(file()).absolutePath());
    QCOMPARE(digestOf(movedTo), before);
    QVERIFY(opening.value().notice.contains(QDir::toNativeSeparators(movedTo)));

    // The new file starts empty and takes writes at once.
    QVERIFY(library->entries().value().isEmpty());
    QVERIFY(library->beginRun(runOf(record(u"fresh"_s))).ok());
    library.reset();
    // Writing the new file never touches the moved one.
    QCOMPARE(digestOf(movedTo), before);
    auto again = makeLibrary();
    // A later open finds the new file good and holds the one fresh entry.
    QCOMPARE(again->open().value().state, LibraryOpening::State::Ready);
    QCOMPARE(again->entries().value().size(), 1);
}

void TestAnalysisLibrary::largeFileChecksItsIndexOnOpen_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("movedAside");

    QTest::newRow("its index damaged: moved aside") << u"startups"_s << true;
    QTest::newRow("one text damaged: kept, that text unreadable") << u"analysis_texts"_s << false;
}

// A file too large to check whole on every open has its index checked; damage in the bulk of the
// texts shows only where it is.
void TestAnalysisLibrary::largeFileChecksItsIndexOnOpen()
{
    QFETCH(QString, table);
    QFETCH(bool, movedAside);

    qint64 large = 0;
    {
        auto library = makeLibrary();
        QVERIFY(library->beginRun(runOf(record(u"small"_s))).ok());
        large = library->beginRun(runOf(record(u"large"_s))).value();
        // 3,200,000 CJK characters are about 9.6 MB in UTF-8, which makes the file pass the 8 MiB
        // check below. Half the page count then lands in that answer.
        QVERIFY(library->saveProgress(large, {QString(3'200'000, QChar(0x6587)), {}}).ok());
    }
    const qint64 size = QFileInfo(file()).size();
    QVERIFY(size > qint64(8) * 1024 * 1024);
    qint64 page = size / 4096 / 2; // inside the long answer
    if (table == u"startups"_s) {
        RawFile raw(file());
        // The root page of the startups table, read from sqlite_schema, so the damage hits a
        // structure the open check reads.
        page = raw.value(u"SELECT rootpage FROM sqlite_schema WHERE name = 'startups'"_s).toLongLong();
    }
    // Page 1 holds the file header, so a page above it is damaged and the file still looks like
    // SQLite.
    QVERIFY(page > 1);
    QVERIFY(damagePage(page));

    auto library = makeLibrary();
    const LibraryResult<LibraryOpening> opening = library->open();
    QVERIFY2(opening.ok(), why(opening).constData());
    // Damage to the startups table moves the file aside. Damage inside the text keeps the file
    // Ready, with only that analysis reporting Damaged.
    QCOMPARE(
        opening.value().state, movedAside ? LibraryOpening::State::Replaced : LibraryOpening::State::Ready);
    if (!movedAside) {
        QCOMPARE(library->entries().value().size(), 2);
        QCOMPARE(library->analysis(large).error().kind, LibraryError::Kind::Damaged);
        QVERIFY(library->latestAnalysis(u"small"_s).ok());
    }
}

// A record that no longer reads (damaged in place): its startup stays listed, by its slug, and the
// analyses made with it say why they cannot be shown.
void TestAnalysisLibrary::unreadableRecordKeepsTheEntryListed()
{
    qint64 id = 0;
    {
        auto library = makeLibrary();
        QVERIFY(library->beginRun(runOf(record(u"fine"_s, u"好的"_s))).ok());
        id = library->beginRun(runOf(record(u"broken"_s, u"坏的"_s))).value();
    }
    {
        RawFile raw(file());
        // Cuts the record JSON of the broken run's snapshot short, so it no longer parses.
        QVERIFY(raw.exec(u"UPDATE snapshots SET record = '{\"name\": ' WHERE id = "
                         u"(SELECT snapshot_id FROM analyses WHERE id = ?)"_s,
            {id}));
    }
    auto library = makeLibrary();
    QCOMPARE(library->analysis(id).error().kind, LibraryError::Kind::Damaged);
    QStringList listed;
    for (const LibraryEntry& entry : library->entries().value()) {
        listed.append(entry.record.name);
    }
    listed.sort();
    // The broken startup is listed by its slug, since its name cannot be read, and sorting makes
    // the compare independent of order.
    QCOMPARE(listed, (QStringList {u"broken"_s, u"好的"_s}));
    QCOMPARE(library->entry(u"broken"_s).value()->versionCount, 1);
}

// The folder cannot be made (a file stands where it should be): every call fails with words and
// leaves nothing behind; once the folder can be made, the same instance saves again and says so.
void TestAnalysisLibrary::unwritableFolderFailsAndSavingResumes()
{
    // A plain file where the folder should be, so blocked/library can never be created.
    const QString blocker = m_dir->filePath(u"blocked"_s);
    QFile block(blocker);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    AnalysisLibrary library(QDir(blocker).filePath(u"library"_s));

    const LibraryResult<qint64> begun = library.beginRun(runOf(record(u"a"_s)));
    QVERIFY(!begun.ok());
    QCOMPARE(begun.error().kind, LibraryError::Kind::NotWritable);
    // The message names the folder in native separators.
    QVERIFY(begun.error().message.contains(QDir::toNativeSeparators(QDir(blocker).filePath(u"library"_s))));
    // Reads fail the same way, and the library stays closed.
    QCOMPARE(library.entries().error().kind, LibraryError::Kind::NotWritable);
    QVERIFY(!library.isOpen());

    // The first write that works says so, once.
    QSignalSpy resumed(&library, &AnalysisLibrary::savingResumed);
    // With the blocker gone, the same instance can create the folder on its next call.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(library.beginRun(runOf(record(u"a"_s))).ok());
    QCOMPARE(library.entries().value().size(), 1);
    QVERIFY(library.beginRun(runOf(record(u"b"_s))).ok());
    // Two writes succeed, and savingResumed is emitted once.
    QCOMPARE(resumed.size(), 1);
}

// No GUI is needed; QTRY_COMPARE and the signal spies need only the core event loop.
QTEST_GUILESS_MAIN(TestAnalysisLibrary)
#include "tst_analysislibrary.moc"
