/*
 * Tests where an export meets the machine's limits. AnalysisExport::fileName keeps names within
 * 255 UTF-8 bytes that AtomicSave::write can create. ExportRenderer::timeoutFor grows with the
 * answer yet stays capped. An AnalysisExporter PDF job shows a named progress dialog whose cancel
 * button ends it. AtomicSave::reasonFor turns file errors into fixed messages that exportFailed
 * carries. The exporter tests answer the save dialog through a chooser and then inspect the
 * temporary folder.
 */
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/export/AnalysisExport.h"
#include "detail/export/AnalysisExporter.h"
#include "detail/export/AtomicSave.h"
#include "detail/export/ExportRenderer.h"

#include <QAbstractButton>
#include <QDir>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <cerrno>
#include <limits>

using namespace Qt::StringLiterals;
using Format = AnalysisExport::Format;

namespace {

// The same fixed start time, but in local time, and with no reasoning, statistics or saved id;
// these tests need only the answer.
AnalysisRun runWithAnswer(const QString& answer)
{
    AnalysisRun run;
    run.record = SampleStartups::detailStartup();
    run.model = u"qwen3:8b"_s;
    run.language = u"zh"_s;
    run.answer = answer;
    run.ending = AnalysisRun::Ending::Finished;
    run.startedAt = QDateTime(QDate(2024, 5, 1), QTime(14, 32), Qt::LocalTime);
    run.endedAt = run.startedAt.addSecs(40);
    return run;
}

} // namespace

// Lets QFileDevice::FileError fill a QTest data column.
Q_DECLARE_METATYPE(QFileDevice::FileError)

// Where an export meets the limits of the machine: the file system's name length, the time a
// large page takes to print, a user who stops waiting, and a save the system refuses.
class TestExportLimits final : public QObject
{
    Q_OBJECT

private slots:
    void longNamesFitTheFileSystem_data();
    void longNamesFitTheFileSystem();
    void timeAllowedGrowsWithTheAnswer();
    void slowExportShowsItsProgressAndCanBeCancelled();
    void failuresAreToldInOurWords_data();
    void failuresAreToldInOurWords();
    void refusedSavesSayWhy();
};

void TestExportLimits::longNamesFitTheFileSystem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("start");

    // Each row gives a name and the start that the cut name must keep; even 300,000 ASCII letters
    // must yield a name of at most 255 bytes.
    QTest::newRow("a Latin word as long as a book") << QString(300000, u'x') << u"xxxx"_s;
    QTest::newRow("Chinese, three bytes a character") << QString(200, u'长') << u"长长"_s;
    QTest::newRow("Cyrillic, two bytes a character") << QString(200, u'д') << u"дд"_s;
    QTest::newRow("letters with combining accents") << QString(u"e\u0301"_s).repeated(150) << u"e\u0301"_s;
    // Spaces become hyphens, so the expected start joins the first two words with a hyphen.
    QTest::newRow("mixed") << (u"Brisklet 发票助手 "_s).repeated(40) << u"Brisklet-发票助手"_s;
}

void TestExportLimits::longNamesFitTheFileSystem()
{
    QFETCH(QString, name);
    QFETCH(QString, start);
    Startup record;
    record.name = name;
    record.slug = u"x"_s;
    const QDateTime at(QDate(2024, 5, 1), QTime(14, 32), Qt::LocalTime);
    QTemporaryDir out;
    for (const Format format : {Format::Markdown, Format::Pdf, Format::Html}) {
        const QString fileName = AnalysisExport::fileName(record, at, format);
        // The cap is counted in UTF-8 bytes, not characters.
        QVERIFY2(fileName.toUtf8().size() <= 255, qPrintable(fileName));
        QVERIFY(fileName.startsWith(start));
        QVERIFY(fileName.endsWith(u"-20240501-1432."_s + AnalysisExport::suffix(format)));
        // Never half a character: it reads back as it was written.
        QCOMPARE(QString::fromUtf8(fileName.toUtf8()), fileName);
        // And the file system takes it, through the same save as an export.
        const std::optional<QString> refused = AtomicSave::write(out.filePath(fileName), "x");
        QVERIFY2(!refused, qPrintable(refused.value_or(QString())));
    }
    // Suggested for a Markdown export, saved as HTML: the dialog swaps the suffix.
    const QString suggested = AnalysisExport::fileName(record, at, Format::Markdown);
    // Swapping "md" for "html" adds two bytes, and the name must still be accepted.
    QVERIFY(!AtomicSave::write(out.filePath(suggested.chopped(2) + u"html"_s), "x"));
}

void TestExportLimits::timeAllowedGrowsWithTheAnswer()
{
    // An empty answer gets the base timeout.
    QCOMPARE(ExportRenderer::timeoutFor(0), ExportRenderer::timeoutMs);
    // A 3 MB answer (1.6 million characters) took three minutes to print here: it gets more than
    // twice that.
    const int large = ExportRenderer::timeoutFor(1600000);
    // Twice three minutes is 360,000 ms.
    QVERIFY2(large >= 2 * 3 * 60 * 1000, qPrintable(QString::number(large)));
    QVERIFY(ExportRenderer::timeoutFor(30000) < large);
    QVERIFY(ExportRenderer::timeoutFor(30000) >= ExportRenderer::timeoutMs);
    // A stuck job still ends one day.
    QVERIFY(ExportRenderer::timeoutFor(std::numeric_limits<qsizetype>::max() / 1000000) <= 60 * 60 * 1000);
}

void TestExportLimits::slowExportShowsItsProgressAndCanBeCancelled()
{
    QTemporaryDir out;
    QWidget window;
    // The window must be shown for the progress dialog on it to become visible.
    window.show();
    AnalysisExporter exporter(window);
    QString path = out.filePath(u"large.pdf"_s);
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        answer(AnalysisExporter::Choice {path, Format::Pdf});
    });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    QSignalSpy failed(&exporter, &AnalysisExporter::exportFailed);
    // A 1 MB answer keeps the PDF job running long enough for its progress to appear.
    exporter.exportAnalysis(runWithAnswer(SampleAnswer::markdown(qsizetype(1024) * 1024)));
    // A PDF export is asynchronous, so the exporter is busy as soon as the call returns.
    QVERIFY(exporter.isBusy());

    // Said on the window while it is made, with a way out.
    QProgressDialog* progress = nullptr;
    QVERIFY(WebEngineWait::until([&] {
        progress = window.findChild<QProgressDialog*>(u"exportProgress"_s);
        return progress && progress->isVisible();
    }));
    QCOMPARE(progress->labelText(), u"正在生成 PDF…"_s);
    auto* cancel = progress->findChild<QAbstractButton*>();
    QVERIFY(cancel);
    cancel->click();
    // Cancelling frees the exporter at once; the dialog itself goes later, hence the wait below.
    QVERIFY(!exporter.isBusy());
    QVERIFY(WebEngineWait::until([&] { return !window.findChild<QProgressDialog*>(); }));

    // Nothing of it is written, nothing is said of it; the next export goes through.
    path = out.filePath(u"small.pdf"_s);
    exporter.exportAnalysis(runWithAnswer(u"## 结论\n\n稳健。\n"_s));
    QVERIFY(WebEngineWait::until([&] { return exported.size() == 1; }, 60000));
    QCOMPARE(exported.first().first().toString(), path);
    QCOMPARE(failed.size(), 0);
    // The cancelled job left no file behind, not even a partial one.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList {u"small.pdf"_s});
}

void TestExportLimits::failuresAreToldInOurWords_data()
{
    QTest::addColumn<QFileDevice::FileError>("error");
    QTest::addColumn<int>("systemError");
    QTest::addColumn<QString>("words");

    // In a row whose system error is 0, the Qt error alone decides; a row with an errno value maps
    // that number, so ENOSPC reads as a full disk even under a generic WriteError.
    QTest::newRow("disk full while writing") << QFileDevice::ResourceError << 0 << u"磁盘空间不足"_s;
    QTest::newRow("disk full, by its number") << QFileDevice::WriteError << ENOSPC << u"磁盘空间不足"_s;
    QTest::newRow("no permission") << QFileDevice::OpenError << EACCES << u"没有写入该位置的权限"_s;
    QTest::newRow("read-only disk") << QFileDevice::OpenError << EROFS << u"没有写入该位置的权限"_s;
    QTest::newRow("permissions, by Qt") << QFileDevice::PermissionsError << 0 << u"没有写入该位置的权限"_s;
    QTest::newRow("name too long") << QFileDevice::OpenError << ENAMETOOLONG << u"文件名太长"_s;
    QTest::newRow("folder missing") << QFileDevice::OpenError << ENOENT << u"文件夹不存在"_s;
    QTest::newRow("a file where the folder should be")
        << QFileDevice::OpenError << ENOTDIR << u"文件夹不存在"_s;
    QTest::newRow("the old file stays in place") << QFileDevice::RenameError << 0 << u"无法替换已有的文件"_s;
    // Anything unmatched falls back to a general message that holds the system's own text in
    // parentheses.
    QTest::newRow("anything else") << QFileDevice::OpenError << 0 << u"写入文件时出错（Unknown error）"_s;
}

void TestExportLimits::failuresAreToldInOurWords()
{
    QFETCH(QFileDevice::FileError, error);
    QFETCH(int, systemError);
    QFETCH(QString, words);
    QCOMPARE(AtomicSave::reasonFor(error, systemError, u"Unknown error"_s), words);
}

void TestExportLimits::refusedSavesSayWhy()
{
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    QSignalSpy failed(&exporter, &AnalysisExporter::exportFailed);
    QString path;
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        answer(AnalysisExporter::Choice {path, Format::Markdown});
    });
    // Typed by the user in the dialog, past what the file system takes.
    path = out.filePath(QString(300, u'a') + u".md"_s);
    exporter.exportAnalysis(runWithAnswer(u"稳健。"_s));
    // A folder that does not exist; the second failure reports that.
    path = out.filePath(u"gone/report.md"_s);
    exporter.exportAnalysis(runWithAnswer(u"稳健。"_s));
    QCOMPARE(failed.size(), 2);
    // Each failure message ends with the reason after a full-width colon.
    QVERIFY(failed.at(0).first().toString().endsWith(u"：文件名太长"_s));
    QVERIFY(failed.at(1).first().toString().endsWith(u"：文件夹不存在"_s));
    // Neither refused save left anything in the folder.
    QVERIFY(QDir(out.path()).isEmpty());
}

QUARNEL_UI_TEST_MAIN(TestExportLimits)
#include "tst_exportlimits.moc"
