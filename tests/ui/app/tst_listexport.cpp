/*
 * Tests the File menu's list export from menu state to file on disk. A `Window` helper opens a
 * main window through AppHarness with a stored key and scans the startup list. It also replaces
 * the exporter's file dialog with a chooser that records each suggested path and answers at once
 * with `answer`. Each test then triggers the export action and checks the written file through
 * `slugsIn`, the `exported` and `exportFailed` signals, the failure box, the short notice and the
 * folder the dialog starts in. Two tests build a bare ListExporter on a plain widget instead, to
 * see the real QFileDialog and the start-folder rules without a main window.
 */
#include "AppHarness.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "app/ExportNotice.h"
#include "app/ListExporter.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One window of the app showing the startup list, scanned, with its file dialog answered by the
// test: `answer` is the path the user would pick, empty for Cancel.
class Window
{
public:
    Window()
    {
        // A key is stored before start so that the window goes to the startup list rather than the
        // setup screen.
        harness.storeKey(u"tmrr_abc"_s);
        window = harness.start().openMainWindow();
        // The chooser is installed before anything is exported and is used for every export of
        // this window. Because it calls `answerWith` before returning, the whole export has run by
        // the time `trigger()` returns, which lets the tests check results right after it.
        window->listExporter().setPathChooser(
            [this](QWidget&, const QString& suggested, const ListExporter::Answer& answerWith) {
                suggestions << suggested;
                answerWith(answer);
            });
        // A constructor cannot fail a test, so it only warns here; the test that follows then
        // fails on its own checks.
        if (!QTest::qWaitForWindowExposed(window)
            || !QTest::qWaitFor([this] { return window->mainView().startupList() != nullptr; }, 10000)) {
            qWarning("the window never showed the startup list");
        }
    }

    // Only meaningful once the constructor's wait has seen the list.
    StartupListView& list() const { return *window->mainView().startupList(); }
    bool scan()
    {
        // `applyFilters` starts the load. The wait is true only once loading has ended with at
        // least one startup, and false after 10 s; an empty but finished result also counts as
        // false.
        list().applyFilters();
        return QTest::qWaitFor(
            [this] {
                return !window->mainView().viewModel().isLoading()
                    && !window->mainView().viewModel().startups().isEmpty();
            },
            10000);
    }
    // What the File menu offers once it opens.
    bool exportOffered() const
    {
        // Emitting `aboutToShow` on the first menu of the bar, File, runs the slots connected to
        // it. The enabled state read next is therefore the one a user would see on opening the
        // menu.
        emit window->menuBar()->actions().constFirst()->menu()->aboutToShow();
        return window->exportListAction()->isEnabled();
    }
    // The box is found by object name among the window's children; null once it has been
    // destroyed.
    QMessageBox* failureMessage() const { return window->findChild<QMessageBox*>(u"exportFailedMessage"_s); }

    AppHarness harness;
    MainWindow* window = nullptr;
    QString answer;
    QStringList suggestions;
};

// Stands in for the file manager: records the folders the window asks the system to show.
class FolderCatcher final : public QObject
{
    Q_OBJECT

public:
    // Q_INVOKABLE because `QDesktopServices::setUrlHandler` calls the handler by the method name
    // "open" through the meta-object system.
    Q_INVOKABLE void open(const QUrl& url) { opened.append(url); }
    QList<QUrl> opened;
};

// A missing or unreadable file gives an empty array, which `slugsIn` turns into an empty list.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The slugs of the file's records, second field of each line after the header.
QStringList slugsIn(const QByteArray& csv)
{
    QStringList slugs;
    // Starting at index 1 skips the header. A trailing newline leaves an empty last element, which
    // has fewer than two fields and adds nothing.
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines.at(i).split(',');
        // For example, the line "1,startup-a,9" gives "startup-a"; a line whose second field has
        // another prefix is ignored.
        if (fields.size() > 1 && fields.at(1).startsWith("startup-")) {
            slugs << QString::fromUtf8(fields.at(1));
        }
    }
    return slugs;
}

} // namespace

// 文件 → 导出列表…: the rows the list shows, in its order, to the file the user picks; a failure
// said and nothing lost.
class TestListExport final : public QObject
{
    Q_OBJECT

private slots:
    void offeredOnlyWithRows();
    void writesTheRowsAsShown();
    void cancelWritesNothing();
    void failedWriteIsToldAndLosesNothing_data();
    void failedWriteIsToldAndLosesNothing();
    void fileDialogDoesNotHoldUpTheWindow();
    void exportIsToldBrieflyWithAWayToItsFolder();
    void dialogStartsInDocumentsOrTheLastFolder();
};

// Export is enabled only while the list shows rows: not before the scan, and not after a filter
// that matches nothing. The final trigger checks that the disabled action never reaches the
// chooser, so no suggestion is recorded.
void TestListExport::offeredOnlyWithRows()
{
    Window w;
    QVERIFY(!w.exportOffered());
    QVERIFY(w.scan());
    QVERIFY(w.exportOffered());
    w.list().findChild<QLineEdit*>(u"listFilterField"_s)->setText(u"no such startup"_s);
    QVERIFY(!w.exportOffered());
    w.window->exportListAction()->trigger();
    QVERIFY(w.suggestions.isEmpty());
}

void TestListExport::writesTheRowsAsShown()
{
    Window w;
    QTemporaryDir folder;
    QVERIFY(w.scan());
    // Sorting by MRR descending and filtering to "nimbus" makes the file's order depend on what
    // the view shows, not on the model's order.
    w.list().setOrder(StartupProxyModel::SortKey::Mrr, Qt::DescendingOrder);
    w.list().findChild<QLineEdit*>(u"listFilterField"_s)->setText(u"nimbus"_s);
    QStringList shown;
    for (const Startup& startup : w.list().shownStartups()) {
        shown << startup.slug;
    }
    // Five depends on the sample data the harness serves; the file must hold exactly these slugs
    // in this order.
    QCOMPARE(shown.size(), 5);

    // A name without an extension gets ".csv".
    w.answer = folder.filePath(u"研究 列表"_s);
    // The spy exists before the trigger. The signal's first argument is the final path, with
    // ".csv" appended.
    QSignalSpy exported(&w.window->listExporter(), &ListExporter::exported);
    QVERIFY(w.exportOffered());
    w.window->exportListAction()->trigger();
    QCOMPARE(exported.count(), 1);
    QCOMPARE(exported.constFirst().constFirst().toString(), w.answer + u".csv"_s);
    const QByteArray csv = fileBytes(w.answer + u".csv"_s);
    // The file starts with the UTF-8 byte order mark.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(slugsIn(csv), shown);

    // The dialog suggests a dated name, in the documents folder, then where the last file went.
    QCOMPARE(w.suggestions.size(), 1);
    // One suggestion so far, from the first export.
    QVERIFY(w.suggestions.constFirst().endsWith(u".csv"_s));
    // The second export's suggestion must lie in the folder where the first file went. Both sides
    // are made absolute so the paths compare equal.
    w.answer = folder.filePath(u"second.csv"_s);
    w.window->exportListAction()->trigger();
    QCOMPARE(
        QFileInfo(w.suggestions.constLast()).absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    QCOMPARE(slugsIn(fileBytes(w.answer)), shown);
}

// An empty answer is Cancel. The chooser is consulted once, neither signal fires and no failure
// box appears.
void TestListExport::cancelWritesNothing()
{
    Window w;
    QVERIFY(w.scan());
    QSignalSpy exported(&w.window->listExporter(), &ListExporter::exported);
    QSignalSpy failed(&w.window->listExporter(), &ListExporter::exportFailed);
    w.answer.clear();
    QVERIFY(w.exportOffered());
    w.window->exportListAction()->trigger();
    QCOMPARE(w.suggestions.size(), 1);
    QCOMPARE(exported.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(!w.failureMessage());
}

void TestListExport::failedWriteIsToldAndLosesNothing_data()
{
    // "gone/list.csv" has a parent folder that does not exist. "taken.csv" is a folder that the
    // test creates, so writing a file at that path fails.
    QTest::addColumn<QString>("target"); // relative to a fresh folder
    QTest::newRow("a folder that does not exist") << u"gone/list.csv"_s;
    QTest::newRow("a folder in the way") << u"taken.csv"_s;
}

void TestListExport::failedWriteIsToldAndLosesNothing()
{
    QFETCH(QString, target);
    Window w;
    QTemporaryDir folder;
    // The folder in the way holds a file, so the test can check that the failed write left it
    // untouched.
    QVERIFY(QDir(folder.path()).mkdir(u"taken.csv"_s));
    QFile keep(folder.filePath(u"taken.csv/keep.txt"_s));
    QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("kept") == 4);
    keep.close();
    QVERIFY(w.scan());
    // Snapshot of the rows, compared after the failure to show that nothing was dropped.
    const QList<Startup> before = w.window->mainView().viewModel().startups();

    w.answer = folder.filePath(target);
    QSignalSpy failed(&w.window->listExporter(), &ListExporter::exportFailed);
    QVERIFY(w.exportOffered());
    w.window->exportListAction()->trigger();
    QCOMPARE(failed.count(), 1);
    QMessageBox* message = w.failureMessage();
    QVERIFY(message);
    // Waits up to the QTRY timeout for the box to be shown.
    QTRY_VERIFY(message->isVisible());
    // Plain text, so the path is shown literally and not read as rich text.
    QCOMPARE(message->textFormat(), Qt::PlainText);
    // The path appears with the platform's native separators.
    QVERIFY(message->text().contains(QDir::toNativeSeparators(w.answer)));
    // It does not block the window: the list is there, as it was, to export elsewhere.
    QVERIFY(!message->isModal() || message->windowModality() == Qt::WindowModal);
    QCOMPARE(w.window->mainView().viewModel().startups(), before);
    QCOMPARE(fileBytes(folder.filePath(u"taken.csv/keep.txt"_s)), QByteArray("kept"));
    // Only files, hidden ones included, are listed at the top of the folder, so no partial or
    // temporary file may remain. The `taken.csv` folder is not a file and is not listed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    message->accept();
    // Waits until `findChild` no longer finds the box, so it must be destroyed, not only hidden.
    QTRY_VERIFY(!w.failureMessage());

    // The same rows, exported again to a writable name, all arrive.
    w.answer = folder.filePath(u"elsewhere.csv"_s);
    w.window->exportListAction()->trigger();
    QCOMPARE(slugsIn(fileBytes(w.answer)).size(), before.size());
}

// The window's own dialog: it asks without a nested event loop, and the file goes where it says.
void TestListExport::fileDialogDoesNotHoldUpTheWindow()
{
    // No chooser is set, so the exporter falls back to a real QFileDialog as a child of this
    // widget.
    QWidget window;
    window.show();
    QTemporaryDir folder;
    ListExporter exporter(window);
    QSignalSpy exported(&exporter, &ListExporter::exported);
    // `exportList` returns while the dialog is still open, which is why `exported` is still 0
    // below.
    exporter.exportList({SampleStartups::listStartup(1), SampleStartups::listStartup(2)});

    auto* dialog = window.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), QStringList {u"CSV 文件 (*.csv)"_s});
    // The preselected name is `suggestedFileName` for today's date.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
        ListExporter::suggestedFileName(QDate::currentDate()));
    QCOMPARE(exported.count(), 0);

    const QString path = folder.filePath(u"chosen.csv"_s);
    dialog->selectFile(path);
    // QFileDialog declares `accept()` protected. Calling it through QDialog's public virtual still
    // runs the file dialog's override.
    static_cast<QDialog*>(dialog)->accept(); // as the dialog's own button does
    // `exported` fires during `accept()`, with the chosen path, and the file holds both rows.
    QCOMPARE(exported.count(), 1);
    QCOMPARE(exported.constFirst().constFirst().toString(), path);
    QCOMPARE(slugsIn(fileBytes(path)).size(), 2);
}

// One short line names the file and offers its folder, then goes, and the strip with it.
void TestListExport::exportIsToldBrieflyWithAWayToItsFolder()
{
    Window w;
    QTemporaryDir folder;
    QVERIFY(w.scan());
    const auto strip = [&] { return w.window->findChild<QStatusBar*>(); };
    // Before any export there is either no status bar or a hidden one.
    QVERIFY(!strip() || !strip()->isVisible());

    w.answer = folder.filePath(u"研究列表.csv"_s);
    QVERIFY(w.exportOffered());
    w.window->exportListAction()->trigger();
    // `exportNotice()` is the current notice, or null when there is none.
    ExportNotice* notice = w.window->exportNotice();
    QVERIFY(notice);
    QVERIFY(strip()->isVisible());
    QVERIFY(notice->isVisible());
    // The text names only the file, not its folder or full path.
    QCOMPARE(notice->findChild<QLabel*>(u"exportNoticeText"_s)->text(), u"已导出“研究列表.csv”"_s);
    ScreenGrab::save(*w.window, u"export-notice"_s);

    FolderCatcher files;
    // file: URLs opened through QDesktopServices go to `FolderCatcher::open` instead of the
    // system. The scope guard removes the handler even if a check returns early.
    QDesktopServices::setUrlHandler(u"file"_s, &files, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"file"_s); });
    auto* show = notice->findChild<QAbstractButton*>(u"showInFolderButton"_s);
    QCOMPARE(show->text(), u"在文件夹中显示"_s);
    QTest::mouseClick(show, Qt::LeftButton);
    // The URL is the folder holding the file, not the file itself.
    QCOMPARE(files.opened, QList<QUrl> {QUrl::fromLocalFile(folder.path())});

    // Waits the notice's lifetime plus a 5 s margin. Afterwards the strip is hidden and
    // `exportNotice()` is null again.
    QTRY_VERIFY_WITH_TIMEOUT(!strip()->isVisible(), ExportNotice::defaultLifetimeMs + 5000);
    QVERIFY(!w.window->exportNotice());
}

// Never the process's working folder: the last one used while it is there, else the documents
// folder, else home.
void TestListExport::dialogStartsInDocumentsOrTheLastFolder()
{
    // HOME points at an empty temporary folder, so at first there is no Documents folder and no
    // earlier export. The guard restores HOME at scope exit, even after a failed check.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    QWidget window;
    ListExporter exporter(window);
    QStringList suggestions;
    QString answer;
    exporter.setPathChooser([&](QWidget&, const QString& suggested, const ListExporter::Answer& answerWith) {
        // Only the folder of each suggestion is recorded.
        suggestions << QFileInfo(suggested).absolutePath();
        answerWith(answer);
    });
    const QList<Startup> rows {SampleStartups::listStartup(1)};

    exporter.exportList(rows);
    // No Documents folder and no last folder, so the dialog starts in home.
    QCOMPARE(suggestions.constLast(), home.path());
    const QString documents = QDir(home.path()).filePath(u"Documents"_s);
    // Once Documents exists, the next suggestion starts there.
    QVERIFY(QDir().mkpath(documents));
    exporter.exportList(rows);
    QCOMPARE(suggestions.constLast(), documents);

    QTemporaryDir elsewhere;
    answer = QDir(elsewhere.path()).filePath(u"list.csv"_s);
    // A successful export into `elsewhere` makes it the start folder. The Cancel that follows does
    // not reset it.
    exporter.exportList(rows);
    answer.clear();
    exporter.exportList(rows);
    QCOMPARE(suggestions.constLast(), elsewhere.path());
    // Once that folder is removed, the suggestion falls back to Documents.
    QVERIFY(elsewhere.remove());
    exporter.exportList(rows);
    QCOMPARE(suggestions.constLast(), documents);
}

QUARNEL_UI_TEST_MAIN(TestListExport)
#include "tst_listexport.moc"
