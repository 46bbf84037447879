#include "LibraryFixture.h"
#include "library/AnalysisLibrary.h"
#include "state/StartupVersions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LibraryFixture;

namespace {

// library_helper, started by the test, with what it printed so far.
class Helper final
{
    Q_DISABLE_COPY_MOVE(Helper)

public:
    Helper()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine()) {
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
            }
        });
    }
    ~Helper()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    void start(const QStringList& arguments, const QString& program = QStringLiteral(QUARNEL_LIBRARY_HELPER))
    {
        m_process.start(program, arguments);
    }
    void send(const QString& line)
    {
        m_process.write((line + u'\n').toUtf8());
        m_process.waitForBytesWritten(); // now, even when the test does not return to the event loop
    }

    QProcess& process() { return m_process; }
    const QStringList& lines() const { return m_lines; }
    bool said(const QString& line) const { return m_lines.contains(line); }
    bool running() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
    QStringList m_lines;
};

// The library file passes SQLite's full check, read through a connection of the test's own.
QString integrityOf(const QString& path)
{
    const QString name = u"integrity"_s;
    QString result;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QSQLITE"_s, name);
        database.setDatabaseName(path);
        database.setConnectOptions(u"QSQLITE_OPEN_READONLY"_s);
        if (database.open()) {
            QSqlQuery query(database);
            if (query.exec(u"PRAGMA integrity_check"_s) && query.next()) {
                result = query.value(0).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

class TestLibraryProcesses final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void killedMidSaveKeepsTheLastSave_data();
    void killedMidSaveKeepsTheLastSave();
    void twoProcessesWriteAtOnce();
    void runAnotherProcessWritesIsFollowed();
    void unwritableFileOrFolder_data();
    void unwritableFileOrFolder();
    void libraryInAReadOnlyFolderIsRead();
    void fullDisk();

private:
    QString folder() const { return m_dir->filePath(u"data"_s); }
    QString file() const { return QDir(folder()).filePath(AnalysisLibrary::fileName()); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLibraryProcesses::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestLibraryProcesses::cleanup()
{
    // The folder may have been left unwritable.
    ::chmod(QFile::encodeName(folder()).constData(), 0700);
    m_dir.reset();
}

void TestLibraryProcesses::killedMidSaveKeepsTheLastSave_data()
{
    QTest::addColumn<int>("saves");

    QTest::newRow("after a few saves") << 3;
    QTest::newRow("after many saves") << 40;
}

// A helper streams an answer and saves it every few milliseconds; it is killed (SIGKILL) while it
// does. The file is whole and holds the answer at least up to the last save the helper reported.
void TestLibraryProcesses::killedMidSaveKeepsTheLastSave()
{
    QFETCH(int, saves);
    Helper helper;
    helper.start({u"stream"_s, folder(), u"2"_s});
    const auto savedLengths = [&helper] {
        QList<qsizetype> lengths;
        for (const QString& line : helper.lines()) {
            if (line.startsWith(u"saved "_s)) {
                lengths.append(line.mid(6).toLongLong());
            }
        }
        return lengths;
    };
    QTRY_VERIFY_WITH_TIMEOUT(savedLengths().size() >= saves, 30000);
    helper.process().kill();
    QVERIFY(helper.process().waitForFinished(10000));
    QCOMPARE(helper.process().exitStatus(), QProcess::CrashExit);
    const qsizetype lastSaved = savedLengths().constLast();
    QVERIFY(!helper.lines().contains(u"failed"_s, Qt::CaseInsensitive));

    QCOMPARE(integrityOf(file()), u"ok"_s);
    AnalysisLibrary library(folder());
    const LibraryResult<std::optional<SavedAnalysis>> latest = library.latestAnalysis(u"streamed"_s);
    QVERIFY(latest.ok());
    QVERIFY(latest.value());
    const QString answer = latest.value()->answer;
    QVERIFY2(answer.size() >= lastSaved, qPrintable(u"%1 < %2"_s.arg(answer.size()).arg(lastSaved)));
    QCOMPARE(answer, streamedText(int(answer.count(u'\n'))));
    QCOMPARE(latest.value()->version.outcome, RunOutcome::Running);
}

// A helper writes runs, stars and notes to the file from before the test starts writing the same
// until after it has finished, both a run every few milliseconds (the busy wait polls, so a writer
// that never lets go could starve the other): every write of both lands, none waits long enough to
// fail, and the file is whole.
void TestLibraryProcesses::twoProcessesWriteAtOnce()
{
    const int runs = 150;
    const std::chrono::milliseconds pace(10);
    Helper helper;
    helper.start({u"write"_s, folder(), u"child"_s, QString::number(pace.count())});
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"ready"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"ready"_s), qPrintable(helper.lines().join(u'\n')));

    AnalysisLibrary library(folder());
    QVERIFY(library.open().ok());
    helper.send(u"go"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"writing"_s) || !helper.running(), 30000);
    RunWriter parent(library, u"parent"_s);
    std::optional<LibraryError> error;
    QTimer writer;
    writer.setInterval(pace);
    connect(&writer, &QTimer::timeout, this, [&] {
        error = parent.writeNext();
        if (error && error->kind == LibraryError::Kind::Busy) {
            error.reset();
        } else if (error || parent.written() == runs) {
            writer.stop();
        }
    });
    writer.start();
    QTRY_VERIFY_WITH_TIMEOUT(!writer.isActive(), 60000);
    QVERIFY2(!error, error ? qPrintable(error->message + u" | "_s + error->detail) : "");
    QVERIFY2(helper.running(), qPrintable(helper.lines().join(u'\n')));
    helper.send(u"stop"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!helper.running(), 60000);
    QCOMPARE(helper.process().exitCode(), 0);
    const QString done = helper.lines().constLast();
    QVERIFY2(done.startsWith(u"done "_s), qPrintable(helper.lines().join(u'\n')));
    const int childRuns = done.mid(5).toInt();

    QCOMPARE(integrityOf(file()), u"ok"_s);
    QList<qint64> parentIds;
    QList<qint64> childIds;
    for (const QString& prefix : {u"parent"_s, u"child"_s}) {
        for (int k = 0; k < 7; ++k) {
            const QString slug = prefix + u'-' + QString::number(k);
            const auto versions = library.versions(slug);
            QVERIFY2(versions.ok(), qPrintable(versions.ok() ? QString() : versions.error().detail));
            for (const AnalysisVersion& version : versions.value()) {
                const LibraryResult<SavedAnalysis> loaded = library.analysis(version.id);
                QVERIFY2(loaded.ok(), qPrintable(loaded.ok() ? QString() : loaded.error().detail));
                const SavedAnalysis& saved = loaded.value();
                QVERIFY(saved.answer.startsWith(streamedText(10) + prefix));
                QCOMPARE(saved.version.outcome, RunOutcome::Finished);
                (prefix == u"parent"_s ? parentIds : childIds).append(version.id);
            }
            const int writtenHere = prefix == u"parent"_s ? runs : childRuns;
            if (k >= writtenHere) {
                continue;
            }
            const int last = k + 7 * ((writtenHere - 1 - k) / 7);
            const LibraryResult<std::optional<LibraryEntry>> entry = library.entry(slug);
            QVERIFY2(entry.ok(), qPrintable(entry.ok() ? QString() : entry.error().detail));
            QCOMPARE(entry.value()->note, u"笔记 %1"_s.arg(last));
        }
    }
    QCOMPARE(parentIds.size(), runs);
    QCOMPARE(childIds.size(), childRuns);
    // The two wrote at the same time: their runs interleave in the file.
    QVERIFY(*std::min_element(childIds.cbegin(), childIds.cend())
        < *std::max_element(parentIds.cbegin(), parentIds.cend()));
    QVERIFY(*std::min_element(parentIds.cbegin(), parentIds.cend())
        < *std::max_element(childIds.cbegin(), childIds.cend()));
}

// A window of this process stands on a run a helper is writing: the run is said to be written
// elsewhere, not cut short, and the window sees it grow and end without a word from the helper. A
// run whose process was killed reads as cut short once its mark is older than the timeout.
void TestLibraryProcesses::runAnotherProcessWritesIsFollowed()
{
    using Status = StartupVersions::Status;
    AnalysisLibrary library(folder());
    const auto savedAnswer = [&library](const QString& slug) {
        const LibraryResult<std::optional<SavedAnalysis>> latest = library.latestAnalysis(slug);
        return latest.ok() && latest.value() ? latest.value()->answer : QString();
    };
    Helper helper;
    helper.start({u"session"_s, folder(), u"20"_s});
    helper.send(u"start s1"_s);
    helper.send(u"answer 5"_s);
    QTRY_COMPARE_WITH_TIMEOUT(savedAnswer(u"s1"_s), streamedText(5), 30000);

    StartupVersions versions(&library, u"s1"_s);
    QCOMPARE(versions.shown().status, Status::Elsewhere);
    QCOMPARE(versions.shown().saved->answer, streamedText(5));
    helper.send(u"answer 12"_s);
    QTRY_COMPARE_WITH_TIMEOUT(versions.shown().saved->answer, streamedText(12), 10000);
    QCOMPARE(versions.shown().status, Status::Elsewhere);
    helper.send(u"end"_s);
    QTRY_COMPARE_WITH_TIMEOUT(versions.shown().status, Status::Ended, 10000);
    QCOMPARE(versions.shown().saved->ending, std::optional(AnalysisRun::Ending::Finished));
    QCOMPARE(versions.shown().saved->answer, streamedText(12));

    Helper killed;
    killed.start({u"session"_s, folder(), u"20"_s});
    killed.send(u"start s2"_s);
    killed.send(u"answer 3"_s);
    QTRY_COMPARE_WITH_TIMEOUT(savedAnswer(u"s2"_s), streamedText(3), 30000);
    StartupVersions other(&library, u"s2"_s);
    QCOMPARE(other.shown().status, Status::Elsewhere);
    killed.process().kill();
    QVERIFY(killed.process().waitForFinished(10000));
    library.setRecordingTimeout(std::chrono::milliseconds(300));
    QSignalSpy changed(&other, &StartupVersions::changed);
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty(), 10000);
    QCOMPARE(other.shown().status, Status::Unfinished);
    QCOMPARE(other.shown().saved->answer, streamedText(3));
}

void TestLibraryProcesses::unwritableFileOrFolder_data()
{
    QTest::addColumn<bool>("fileOnly");

    QTest::newRow("read-only folder, no file yet") << false;
    QTest::newRow("read-only file in a writable folder") << true;
}

// A run saved by a helper that cannot write: it says so, keeps the run, and saves it whole once it
// can. Permissions do not hold for root, so a root test runs the helper as nobody.
void TestLibraryProcesses::unwritableFileOrFolder()
{
    QFETCH(bool, fileOnly);

    QStringList arguments {u"session"_s, folder(), u"20"_s};
    if (geteuid() == 0) {
        if (!getpwnam("nobody")) {
            QSKIP("running as root, and there is no user nobody to run the helper as");
        }
        arguments.append(u"--as-nobody"_s);
    }
    const auto mode = [](const QString& path, mode_t bits) {
        return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
    };
    QVERIFY(mode(m_dir->path(), 0755));
    QVERIFY(QDir().mkpath(folder()));
    if (fileOnly) {
        {
            AnalysisLibrary library(folder());
            QVERIFY(library.beginRun(runOf(u"other"_s)).ok());
        }
        QVERIFY(mode(folder(), 0777));
        QVERIFY(mode(file(), 0444));
    } else {
        QVERIFY(mode(folder(), 0555));
    }

    Helper helper;
    helper.start(arguments);
    helper.send(u"start s1"_s);
    helper.send(u"answer 40"_s);
    helper.send(u"end"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"failed NotWritable"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"failed NotWritable"_s), qPrintable(helper.lines().join(u'\n')));
    QVERIFY(!helper.said(u"completed"_s));

    QVERIFY(fileOnly ? mode(file(), 0666) : mode(folder(), 0777));
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"completed"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"resumed"_s), qPrintable(helper.lines().join(u'\n')));
    helper.send(u"check"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.lines().constLast().startsWith(u"text"_s) || !helper.running(), 30000);
    QCOMPARE(helper.lines().constLast(), u"text same %1"_s.arg(int(RunOutcome::Finished)));
    helper.send(u"quit"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!helper.running(), 30000);
    QCOMPARE(helper.process().exitCode(), 0);

    AnalysisLibrary library(folder());
    const SavedAnalysis saved = *library.latestAnalysis(u"s1"_s).value();
    QCOMPARE(saved.answer, streamedText(40));
    QCOMPARE(saved.version.outcome, RunOutcome::Finished);
}

// A library in a folder that cannot be written is read as it is, and the helper says so once;
// saving what it cannot save resumes once the folder can be written, without a restart.
void TestLibraryProcesses::libraryInAReadOnlyFolderIsRead()
{
    QStringList arguments {u"session"_s, folder(), u"20"_s};
    if (geteuid() == 0) {
        if (!getpwnam("nobody")) {
            QSKIP("running as root, and there is no user nobody to run the helper as");
        }
        arguments.append(u"--as-nobody"_s);
    }
    const auto mode = [](const QString& path, mode_t bits) {
        return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
    };
    {
        AnalysisLibrary library(folder());
        const qint64 id = library.beginRun(runOf(u"kept"_s)).value();
        QVERIFY(library.finishRun(id, {RunOutcome::Finished, {}, {}, {streamedText(7), {}}}).ok());
    }
    QVERIFY(mode(m_dir->path(), 0755));
    QVERIFY(mode(file(), 0666));
    QVERIFY(mode(folder(), 0555));

    Helper helper;
    helper.start(arguments);
    helper.send(u"read kept"_s);
    helper.send(u"state"_s);
    helper.send(u"start s1"_s);
    helper.send(u"answer 40"_s);
    helper.send(u"end"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"failed NotWritable"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"read %1"_s.arg(streamedText(7).size())), qPrintable(helper.lines().join(u'\n')));
    QVERIFY(helper.said(u"state Unwritable"_s));
    QCOMPARE(helper.lines().count(u"failed NotWritable"_s), 1);

    QVERIFY(mode(folder(), 0777));
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"completed"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"resumed"_s), qPrintable(helper.lines().join(u'\n')));
    helper.send(u"state"_s);
    helper.send(u"check"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.lines().constLast().startsWith(u"text"_s) || !helper.running(), 30000);
    QCOMPARE(helper.lines().constLast(), u"text same %1"_s.arg(int(RunOutcome::Finished)));
    QVERIFY(helper.said(u"state Ready"_s));
    helper.send(u"quit"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!helper.running(), 30000);
    QCOMPARE(helper.process().exitCode(), 0);
}

// The helper runs in a mount namespace of its own, on a small file system it fills up: saving fails
// as a full disk, keeps the run, and saves it whole once space is freed. Needs unprivileged user
// namespaces (Linux).
void TestLibraryProcesses::fullDisk()
{
    const QString unshare = QStandardPaths::findExecutable(u"unshare"_s);
    if (unshare.isEmpty()) {
        QSKIP("no unshare on this machine");
    }
    QVERIFY(QDir().mkpath(folder()));
    Helper helper;
    helper.start({u"--user"_s, u"--map-root-user"_s, u"--mount"_s, u"sh"_s, u"-c"_s,
                     u"mount -t tmpfs -o size=1m tmpfs \"$1\" && shift && exec \"$@\""_s, u"sh"_s, folder(),
                     QStringLiteral(QUARNEL_LIBRARY_HELPER), u"session"_s, folder(), u"20"_s},
        unshare);
    helper.send(u"open"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"opened"_s) || !helper.running(), 30000);
    if (!helper.said(u"opened"_s)) {
        QSKIP("no user and mount namespaces here: cannot make a small file system");
    }

    const QString filler = QDir(folder()).filePath(u"filler"_s);
    helper.send(u"fill "_s + filler);
    helper.send(u"start s1"_s);
    helper.send(u"answer 300"_s);
    helper.send(u"end"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"failed DiskFull"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"failed DiskFull"_s), qPrintable(helper.lines().join(u'\n')));
    QVERIFY(!helper.said(u"completed"_s));

    helper.send(u"free "_s + filler);
    QTRY_VERIFY_WITH_TIMEOUT(helper.said(u"completed"_s) || !helper.running(), 30000);
    QVERIFY2(helper.said(u"resumed"_s), qPrintable(helper.lines().join(u'\n')));
    helper.send(u"check"_s);
    QTRY_VERIFY_WITH_TIMEOUT(helper.lines().constLast().startsWith(u"text"_s) || !helper.running(), 30000);
    QCOMPARE(helper.lines().constLast(), u"text same %1"_s.arg(int(RunOutcome::Finished)));
    helper.send(u"quit"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!helper.running(), 30000);
    QCOMPARE(helper.process().exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestLibraryProcesses)
#include "tst_libraryprocesses.moc"
