#include "library/AnalysisLibrary.h"
#include "state/AnalysisRun.h"
#include "state/RunRecordings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The recorders of one window's runs, against a real library file.
class TestRunRecordings final : public QObject
{
    Q_OBJECT

private slots:
    void replacedRunSavesOnWithoutSpeakingForTheStartup();
};

namespace {

AnalysisRun runOf(const QString& slug)
{
    AnalysisRun run;
    run.record.slug = slug;
    run.record.name = slug;
    run.model = u"qwen3:8b"_s;
    run.language = u"zh"_s;
    run.startedAt = QDateTime::currentDateTimeUtc();
    return run;
}

} // namespace

// A run replaced while saving fails is saved once the library can write, but what is said about
// where the startup's run is kept comes only from the run that replaced it.
void TestRunRecordings::replacedRunSavesOnWithoutSpeakingForTheStartup()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file where the library's folder should be: nothing can be written, whoever runs the test.
    const QString blocked = dir.filePath(u"blocked"_s);
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AnalysisLibrary library(QDir(blocked).filePath(u"library"_s));
    RunRecordings recordings(library);
    QList<RunRecordings::Saving> reports;
    connect(&recordings, &RunRecordings::savingReported, this,
        [&reports](const QString&, const RunRecordings::Saving& saving) { reports.append(saving); });

    AnalysisRun first = runOf(u"a"_s);
    const RunRecordings::Saving firstSaving = recordings.begin(u"a"_s, first);
    QVERIFY(!firstSaving.savedId);
    QVERIFY(!firstSaving.failure.isEmpty());
    first.answer = u"第一版"_s;
    recordings.setAnswer(u"a"_s, first.answer);
    first.ending = AnalysisRun::Ending::Finished;
    recordings.end(u"a"_s, first);

    const AnalysisRun second = runOf(u"a"_s);
    QVERIFY(!recordings.begin(u"a"_s, second).failure.isEmpty());
    recordings.setAnswer(u"a"_s, u"第二版"_s);
    // The first save's outcome is given back, not signalled.
    QVERIFY(reports.isEmpty());

    QVERIFY(QFile::remove(blocked));
    QTRY_COMPARE_WITH_TIMEOUT(library.versions(u"a"_s).value().size(), 2, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty() && reports.constLast().savedId, 10000);
    const qint64 secondId = *reports.constLast().savedId;
    QCOMPARE(library.analysis(secondId).value().answer, u"第二版"_s);
    QVERIFY(reports.constLast().failure.isEmpty());
    for (const RunRecordings::Saving& report : std::as_const(reports)) {
        QVERIFY(!report.savedId || *report.savedId == secondId);
    }
}

QTEST_GUILESS_MAIN(TestRunRecordings)
#include "tst_runrecordings.moc"
