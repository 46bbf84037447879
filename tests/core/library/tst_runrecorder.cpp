#include "LibraryFixture.h"
#include "library/AnalysisLibrary.h"
#include "library/RunRecorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace LibraryFixture;
using namespace std::chrono_literals;

// The recorder against a real library file. Its save interval is shortened; whether a save is due
// or not is checked right after the call, before the event loop runs.
class TestRunRecorder final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void savedAtStartWhileTextArrivesAndAtEnd();
    void endedRunKeepsWhatCame_data();
    void endedRunKeepsWhatCame();
    void failingSavesKeepTheRunAndResume();
    void destroyedMidRunSavesWhatCame();
    void textThatBeginsAgainIsSavedWhole();
    void beatsKeepTheRunLiveForOtherProcesses();
    void analysisDeletedElsewhereIsNotBroughtBack();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<AnalysisLibrary> m_library;
};

void TestRunRecorder::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_library = std::make_unique<AnalysisLibrary>(m_dir->filePath(u"data"_s));
}

void TestRunRecorder::cleanup()
{
    m_library.reset();
    m_dir.reset();
}

void TestRunRecorder::savedAtStartWhileTextArrivesAndAtEnd()
{
    QSignalSpy saved(m_library.get(), &AnalysisLibrary::analysisSaved);
    QSignalSpy finished(m_library.get(), &AnalysisLibrary::analysisFinished);
    RunRecorder recorder(*m_library);
    recorder.setSaveInterval(50ms);

    recorder.start(runOf(u"a"_s));
    QVERIFY(recorder.analysisId());
    const qint64 id = *recorder.analysisId();
    QCOMPARE(m_library->analysis(id).value().version.outcome, RunOutcome::Running);
    QVERIFY(recorder.isSaved());

    // Text waits for the interval, however much of it comes.
    recorder.setReasoning(u"先想"_s);
    for (int chunks = 1; chunks <= 20; ++chunks) {
        recorder.setAnswer(streamedText(chunks));
    }
    QVERIFY(!recorder.isSaved());
    QCOMPARE(saved.size(), 0);
    QTRY_COMPARE(saved.size(), 1);
    QVERIFY(recorder.isSaved());
    QCOMPARE(m_library->analysis(id).value().answer, streamedText(20));
    QCOMPARE(m_library->analysis(id).value().reasoning, u"先想"_s);

    recorder.setAnswer(streamedText(30));
    QSignalSpy completed(&recorder, &RunRecorder::completed);
    recorder.end(RunOutcome::CutAtLimit, {}, {{u"eval_count"_s, 99}});
    QCOMPARE(finished.size(), 1);
    QCOMPARE(completed.size(), 1);
    QVERIFY(recorder.isSaved());
    const SavedAnalysis final = m_library->analysis(id).value();
    QCOMPARE(final.answer, streamedText(30));
    QCOMPARE(final.reasoning, u"先想"_s);
    QCOMPARE(final.version.outcome, RunOutcome::CutAtLimit);
    QCOMPARE(final.version.statistics, (QJsonObject {{u"eval_count"_s, 99}}));

    // Nothing is written after the end.
    recorder.setAnswer(u"late"_s);
    QCOMPARE(m_library->analysis(id).value().answer, streamedText(30));
}

void TestRunRecorder::endedRunKeepsWhatCame_data()
{
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("reasoning");
    QTest::addColumn<bool>("kept");

    QTest::newRow("stopped with text") << RunOutcome::Stopped << u"半篇"_s << QString() << true;
    QTest::newRow("failed with text") << RunOutcome::Failed << u"半篇"_s << QString() << true;
    QTest::newRow("failed with reasoning only") << RunOutcome::Failed << QString() << u"想了"_s << true;
    QTest::newRow("stopped before any text") << RunOutcome::Stopped << QString() << QString() << false;
    QTest::newRow("failed before any text") << RunOutcome::Failed << QString() << QString() << false;
    QTest::newRow("finished without text") << RunOutcome::Finished << QString() << QString() << true;
}

void TestRunRecorder::endedRunKeepsWhatCame()
{
    QFETCH(RunOutcome, outcome);
    QFETCH(QString, answer);
    QFETCH(QString, reasoning);
    QFETCH(bool, kept);

    RunRecorder recorder(*m_library);
    recorder.start(runOf(u"a"_s));
    recorder.setAnswer(answer);
    recorder.setReasoning(reasoning);
    recorder.end(outcome, outcome == RunOutcome::Failed ? u"连接中断"_s : QString());
    QVERIFY(recorder.isSaved());

    const QList<AnalysisVersion> versions = m_library->versions(u"a"_s).value();
    QCOMPARE(versions.size(), kept ? 1 : 0);
    if (kept) {
        const SavedAnalysis saved = m_library->analysis(versions.at(0).id).value();
        QCOMPARE(saved.answer, answer);
        QCOMPARE(saved.reasoning, reasoning);
        QCOMPARE(saved.version.outcome, outcome);
        QCOMPARE(saved.version.failure, outcome == RunOutcome::Failed ? u"连接中断"_s : QString());
    }
}

// The library's folder cannot be made (a file stands in its place): the run is kept by the
// recorder, said to be unsaved, and saved whole, with its start time, once the folder can be made.
void TestRunRecorder::failingSavesKeepTheRunAndResume()
{
    const QString blocker = m_dir->filePath(u"blocked"_s);
    QFile block(blocker);
    QVERIFY(block.open(QIODevice::WriteOnly));
    block.close();
    AnalysisLibrary library(QDir(blocker).filePath(u"library"_s));
    RunRecorder recorder(library);
    recorder.setSaveInterval(20ms);
    QSignalSpy failed(&recorder, &RunRecorder::saveFailed);
    QSignalSpy resumed(&recorder, &RunRecorder::saveResumed);
    QSignalSpy completed(&recorder, &RunRecorder::completed);

    const QDateTime before = QDateTime::currentDateTimeUtc();
    recorder.start(runOf(u"a"_s));
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).value<LibraryError>().kind, LibraryError::Kind::NotWritable);
    QVERIFY(!recorder.analysisId());
    recorder.setAnswer(streamedText(5));
    recorder.end(
        RunOutcome::Finished, {}, {{u"eval_count"_s, 5}}); // tried again at once, failing the same way
    QCOMPARE(failed.size(), 1);
    QCOMPARE(completed.size(), 0);
    QVERIFY(!recorder.isSaved());
    QVERIFY(recorder.failure());
    QVERIFY(!recorder.failure()->message.isEmpty());

    QVERIFY(QFile::remove(blocker));
    QTRY_COMPARE(completed.size(), 1);
    QCOMPARE(resumed.size(), 1);
    QVERIFY(recorder.isSaved());
    QVERIFY(!recorder.failure());
    const SavedAnalysis saved = library.analysis(*recorder.analysisId()).value();
    QCOMPARE(saved.answer, streamedText(5));
    QCOMPARE(saved.version.outcome, RunOutcome::Finished);
    QVERIFY(saved.version.createdAt >= before);
    QVERIFY(saved.version.createdAt <= saved.version.savedAt);
}

void TestRunRecorder::destroyedMidRunSavesWhatCame()
{
    qint64 id = 0;
    {
        RunRecorder recorder(*m_library);
        recorder.start(runOf(u"a"_s));
        id = *recorder.analysisId();
        recorder.setAnswer(streamedText(3));
    }
    const SavedAnalysis saved = m_library->analysis(id).value();
    QCOMPARE(saved.answer, streamedText(3));
    QCOMPARE(saved.version.outcome, RunOutcome::Running);
}

// A text shorter than the one before is a text begun anew: it is saved in place of the old one,
// and grows on from there.
void TestRunRecorder::textThatBeginsAgainIsSavedWhole()
{
    RunRecorder recorder(*m_library);
    recorder.setSaveInterval(10ms);
    recorder.start(runOf(u"a"_s));
    const qint64 id = *recorder.analysisId();
    recorder.setAnswer(streamedText(4));
    QTRY_COMPARE(m_library->analysis(id).value().answer, streamedText(4));
    recorder.setAnswer(u"重新开始"_s);
    recorder.setAnswer(u"重新开始，"_s);
    QTRY_COMPARE(m_library->analysis(id).value().answer, u"重新开始，"_s);
    recorder.setAnswer(u"重新开始，接着"_s);
    recorder.end(RunOutcome::Finished);
    QCOMPARE(m_library->analysis(id).value().answer, u"重新开始，接着"_s);
}

// Between saves the recorder says every few seconds that its run is still being written: another
// process sees it so for several of its timeouts without a save, and no more once the recorder
// goes without an end.
void TestRunRecorder::beatsKeepTheRunLiveForOtherProcesses()
{
    using By = AnalysisLibrary::RecordedBy;
    AnalysisLibrary elsewhere(m_dir->filePath(u"data"_s));
    elsewhere.setRecordingTimeout(500ms);
    auto recorder = std::make_unique<RunRecorder>(*m_library);
    recorder->setBeatInterval(20ms);
    recorder->start(runOf(u"a"_s));
    const qint64 id = *recorder->analysisId();

    QList<By> seen;
    QTimer sample;
    sample.setInterval(25ms);
    connect(&sample, &QTimer::timeout, this, [&] { seen.append(elsewhere.recordedBy(id)); });
    sample.start();
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() >= 60, 20000);
    sample.stop();
    QVERIFY(!seen.contains(By::Nobody));

    recorder.reset();
    QCOMPARE(elsewhere.recordedBy(id), By::Nobody);
    QCOMPARE(m_library->analysis(id).value().version.outcome, RunOutcome::Running);
}

// Another window deleted the running analysis: the recorder stops saving instead of recreating it.
void TestRunRecorder::analysisDeletedElsewhereIsNotBroughtBack()
{
    RunRecorder recorder(*m_library);
    recorder.setSaveInterval(10ms);
    QSignalSpy failed(&recorder, &RunRecorder::saveFailed);
    recorder.start(runOf(u"a"_s));
    QVERIFY(m_library->removeAnalysis(*recorder.analysisId()).ok());

    recorder.setAnswer(u"更多"_s);
    QTRY_COMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).value<LibraryError>().kind, LibraryError::Kind::NotFound);
    recorder.end(RunOutcome::Finished);
    QVERIFY(m_library->versions(u"a"_s).value().isEmpty());
    QVERIFY(!recorder.isSaved());
}

QTEST_GUILESS_MAIN(TestRunRecorder)
#include "tst_runrecorder.moc"
