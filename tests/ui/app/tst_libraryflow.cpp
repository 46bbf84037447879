/*
 * Exercises the analysis library end to end through the running app, using fake list and model
 * servers. Helpers open a window that has reached the startup list, pick a row, start generation
 * and read the card's rendered page through JavaScript in its web view, waiting with WebEngineWait
 * so the web engine keeps processing. The tests cover a run saved while it streams and reloaded
 * after a restart with no new requests, the one-time notice about a damaged library file, a
 * library folder that cannot be written and later can, export through the File menu's action, and
 * optional screenshots in light and dark appearance.
 */
#include "AppHarness.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "detail/export/AnalysisExporter.h"
#include "library/AnalysisLibrary.h"
#include "markdown/MarkdownWebView.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/library/LibraryListView.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

SidebarPanel* sidebarOf(MainWindow& window)
{
    return qobject_cast<SidebarPanel*>(window.mainView().sidebarWidget());
}

AIInsightCard* cardOf(MainWindow& window)
{
    return window.mainView().detailView()->findChild<AIInsightCard*>();
}

// What the card's page shows as text.
QString pageText(AIInsightCard& card)
{
    // Returns empty until the card has a markdown view whose page is ready, so callers polling
    // with it simply try again.
    auto* markdown = card.findChild<MarkdownWebView*>();
    auto* view = markdown ? markdown->findChild<QWebEngineView*>() : nullptr;
    if (!view || !markdown->isReady()) {
        return {};
    }
    QString text;
    bool answered = false;
    // The result arrives asynchronously in the callback, so the function waits up to ten seconds
    // for it; on timeout the text stays empty.
    view->page()->runJavaScript(
        u"document.getElementById('content').textContent"_s, [&](const QVariant& value) {
            text = value.toString();
            answered = true;
        });
    WebEngineWait::until([&] { return answered; }, 10000);
    return text;
}

bool waitForPage(MainWindow& window, const QString& visible)
{
    return WebEngineWait::until([&] {
        // The card is looked up on every try rather than once, so a card that appears after the
        // call started is still found.
        AIInsightCard* card = cardOf(window);
        return card && pageText(*card).contains(visible);
    });
}

MainWindow* openWindow(QuarnelApp& app)
{
    MainWindow* window = app.openMainWindow();
    // nullptr if the window is not exposed or the sidebar has not reached the startup list within
    // ten seconds.
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor(
            [&] { return window->mainView().sidebar() == MainView::Sidebar::StartupList; }, 10000)) {
        return nullptr;
    }
    return window;
}

// A scan, then a click on the row of the list.
void pickFromTheList(MainWindow& window, int row)
{
    StartupListView* list = sidebarOf(window)->startupList();
    // Waits until the list holds more rows than the index asked for, e.g. row 2 needs at least
    // three rows.
    list->applyFilters();
    auto* rows = list->findChild<QListView*>(u"startupList"_s);
    QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > row);
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(row, 0)).center());
    // The QTRY and QVERIFY macros return only from this void helper on failure, so callers must
    // not rely on a selection having been made.
    QTRY_VERIFY(window.mainView().viewModel().selectedStartup().has_value());
}

// A missing or hidden button fails the test through QVERIFY, which returns from this helper only;
// the caller keeps running.
void generate(MainWindow& window)
{
    auto* generateButton = cardOf(window)->findChild<QAbstractButton*>(u"generateButton"_s);
    QVERIFY(generateButton && generateButton->isVisible());
    QTest::mouseClick(generateButton, Qt::LeftButton);
}

} // namespace

// The library through the whole application: analyses saved as they stream and there after a
// restart without the network, the opening notice, the line of a run that cannot be saved, and
// export from the File menu.
class TestLibraryFlow final : public QObject
{
    Q_OBJECT

private slots:
    void savedAsItHappensAndThereAfterARestart();
    void openingNoticeIsToldOnce();
    void unwritableFolderSaysNotSavedUntilItCan_data();
    void unwritableFolderSaysNotSavedUntilItCan();
    void exportFromTheFileMenu();
    void screens();
};

void TestLibraryFlow::savedAsItHappensAndThereAfterARestart()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_library"_s);
    const QString answer = SampleAnswer::markdown();
    // Thinking text is streamed before the answer pieces; after the restart it must be absent from
    // the page, so only the answer is kept.
    harness.modelServer.enqueue(
        ModelStream::thinkingStreamScript({u"先看收入和增长。"_s}, SampleAnswer::pieces(answer, 60), 15));
    QString slug;
    QString name;
    {
        QuarnelApp& app = harness.start();
        MainWindow* window = openWindow(app);
        QVERIFY(window);
        pickFromTheList(*window, 1);
        slug = window->mainView().viewModel().selectedStartup()->slug;
        name = window->mainView().viewModel().selectedStartup()->name;
        generate(*window);
        // In the file while it streams, as running.
        QTRY_COMPARE(app.library().versions(slug).value().size(), 1);
        QCOMPARE(app.library().versions(slug).value().first().outcome, RunOutcome::Running);
        AppViewModel& state = window->mainView().viewModel();
        QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
        QCOMPARE(app.library().versions(slug).value().first().outcome, RunOutcome::Finished);
        harness.quit();
    }
    // Request counts taken before the restart, so the second run can be shown to have asked
    // nothing of either server.
    const qsizetype listRequests = harness.trustServer.requests().size();
    const qsizetype modelRequests = harness.modelServer.requests().size();

    // A new start: the library lists the startup, and the analysis is there, read from the file.
    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    SidebarPanel* sidebar = sidebarOf(*window);
    // Ctrl+2 switches the sidebar to the library page.
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(sidebar->page(), SidebarPanel::Page::Library);
    QListView* rows = sidebar->libraryList()->list();
    QTRY_COMPARE(rows->model()->rowCount(), 1);
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    QTRY_COMPARE(window->mainView().detailView()->findChild<QLabel*>(u"startupName"_s)->text(), name);
    QVERIFY(waitForPage(*window, u"四、可以借鉴的打法"_s));
    AIInsightCard* card = cardOf(*window);
    QCOMPARE(card->findChild<QLabel*>(u"versionPosition"_s)->text(), u"1 / 1"_s);
    QVERIFY(card->findChild<QLabel*>(u"runStatistics"_s)->isVisible());
    // The exportable answer equals the streamed answer exactly, so the round trip through the file
    // lost nothing.
    QCOMPARE(card->exportableAnalysis()->answer, answer);
    QVERIFY(!pageText(*card).contains(u"先看收入和增长"_s));
    // Nothing asked of either server.
    QCOMPARE(harness.trustServer.requests().size(), listRequests);
    QCOMPARE(harness.modelServer.requests().size(), modelRequests);
    QVERIFY(window->exportAction()->isEnabled());
}

void TestLibraryFlow::openingNoticeIsToldOnce()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_library"_s);
    // The damaged file is written into the default folder before start, so the app meets it on
    // opening.
    const QString folder = QuarnelApp::defaultLibraryFolder();
    QVERIFY(QDir().mkpath(folder));
    // 21 bytes repeated 300 times, 6300 bytes in all, compared byte for byte after the move.
    const QByteArray garbage = QByteArray("not a library at all ").repeated(300);
    QFile damaged(QDir(folder).filePath(AnalysisLibrary::fileName()));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write(garbage);
    damaged.close();

    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    // Once the window has painted, the file is opened and what became of the old one is told.
    QTRY_VERIFY(window->notice());
    const QString told = window->notice()->findChild<QLabel*>(u"windowNoticeText"_s)->text();
    // The notice text must also include the moved-to path with native separators.
    QVERIFY2(told.contains(u"已原样移至"_s), qPrintable(told));
    const QString movedTo = app.library().opening().movedTo;
    QVERIFY(told.contains(QDir::toNativeSeparators(movedTo)));
    QFile moved(movedTo);
    QVERIFY(moved.open(QIODevice::ReadOnly));
    // The moved file still holds the damaged bytes unchanged.
    QCOMPARE(moved.readAll(), garbage);

    // Told once: a second window has no notice; dismissed, it is gone.
    MainWindow* second = openWindow(app);
    QVERIFY(second);
    QVERIFY(!second->notice());
    auto* dismiss = window->notice()->findChild<QAbstractButton*>(u"windowNoticeDismiss"_s);
    QCOMPARE(dismiss->accessibleName(), u"关闭这条提示"_s);
    QTest::mouseClick(dismiss, Qt::LeftButton);
    QTRY_VERIFY(!window->notice());
}

void TestLibraryFlow::unwritableFolderSaysNotSavedUntilItCan_data()
{
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only folder") << true;
    QTest::newRow("a file where the folder should be") << false;
}

void TestLibraryFlow::unwritableFolderSaysNotSavedUntilItCan()
{
    QFETCH(bool, readOnlyFolder);
    if (readOnlyFolder && geteuid() == 0) {
        QSKIP("file permissions do not hold for root; the other row covers an unwritable folder");
    }
    AppHarness harness;
    harness.storeKey(u"tmrr_library"_s);
    const QString folder = QuarnelApp::defaultLibraryFolder();
    if (readOnlyFolder) {
        QVERIFY(QDir().mkpath(folder));
        // Owner read and execute without write: the folder can be listed, but no file can be
        // created in it.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(folder).absolutePath()));
        // An empty plain file at the folder's path, so no directory can be made there; the file is
        // closed when the blocker leaves the branch.
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    // Undoes either blocker. It is called directly mid-test and again by the scope guard on any
    // exit, so a failed check does not leave the folder unwritable; on the second call the removal
    // or permission change has nothing left to do.
    const auto writable = [&] {
        if (readOnlyFolder) {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            QFile::remove(folder);
        }
    };
    const auto restore = qScopeGuard(writable);
    const QString answer = SampleAnswer::markdown();
    harness.modelServer.enqueue(ModelStream::generateStreamScript(SampleAnswer::pieces(answer, 20)));

    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    // The library could not be opened, and the user is told so once.
    QTRY_VERIFY(window->notice());
    // The notice's Chinese text is matched by its start only.
    QVERIFY(
        window->notice()->findChild<QLabel*>(u"windowNoticeText"_s)->text().startsWith(u"资料库无法打开"_s));

    pickFromTheList(*window, 0);
    const QString slug = window->mainView().viewModel().selectedStartup()->slug;
    generate(*window);
    AppViewModel& state = window->mainView().viewModel();
    QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
    AIInsightCard* card = cardOf(*window);
    auto* line = card->findChild<QLabel*>(u"libraryLine"_s);
    QVERIFY(line->isVisible());
    QVERIFY2(line->text().contains(u"能写入时会自动保存"_s), qPrintable(line->text()));
    // The analysis stays on screen and copyable.
    QVERIFY(waitForPage(*window, u"四、可以借鉴的打法"_s));
    QTest::mouseClick(card->findChild<QAbstractButton*>(u"copyButton"_s), Qt::LeftButton);
    // Copying works even though the analysis could not be saved.
    QCOMPARE(QGuiApplication::clipboard()->text(), answer);

    // Saving resumes once the folder can be written, and the line and the notice go.
    writable();
    // The line hides once a save succeeds; this waits up to ten seconds for it.
    QVERIFY(WebEngineWait::until([&] { return !line->isVisible(); }, 10000));
    QTRY_VERIFY(!window->notice());
    // Exactly one version is saved, with the same answer as was streamed.
    QCOMPARE(app.library().versions(slug).value().size(), 1);
    QCOMPARE(app.library().analysis(app.library().versions(slug).value().first().id).value().answer, answer);
}

void TestLibraryFlow::exportFromTheFileMenu()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_library"_s);
    const QString answer = SampleAnswer::markdown();
    harness.modelServer.enqueue(ModelStream::generateStreamScript(SampleAnswer::pieces(answer, 10)));
    QuarnelApp& app = harness.start();
    MainWindow* window = openWindow(app);
    QVERIFY(window);
    pickFromTheList(*window, 2);
    // Export stays disabled until the picked startup has an analysis.
    QVERIFY(!window->exportAction()->isEnabled());
    generate(*window);
    QTRY_VERIFY(window->exportAction()->isEnabled());

    QTemporaryDir out;
    QString suggested;
    // The chooser is replaced so no file dialog opens; it records the suggested path and answers
    // at once with a base name without extension and the Markdown format.
    window->exporter().setChooser(
        [&](QWidget*, const QString& suggestedPath, const AnalysisExporter::Answer& reply) {
            suggested = suggestedPath;
            reply(AnalysisExporter::Choice {out.filePath(u"analysis"_s), AnalysisExporter::Format::Markdown});
        });
    window->exportAction()->trigger();
    QVERIFY(suggested.endsWith(u".md"_s));
    // The test expects the exporter to add the .md extension to the chosen base name.
    QFile written(out.filePath(u"analysis.md"_s));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    // The export opens with a level-one heading and ends with the answer, with one newline added
    // if the answer had no trailing newline.
    QVERIFY(text.startsWith(u"# "_s));
    QVERIFY(text.endsWith(answer.endsWith(u'\n') ? answer : answer + u'\n'));
}

void TestLibraryFlow::screens()
{
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("QUARNEL_SCREENSHOTS names no folder");
    }
    // Each appearance builds its own harness inside the loop, runs a generation, quits and
    // restarts before grabbing.
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        AppHarness harness;
        harness.storeKey(u"tmrr_library"_s);
        harness.modelServer.enqueue(
            ModelStream::generateStreamScript(SampleAnswer::pieces(SampleAnswer::markdown(), 10)));
        {
            MainWindow* window = openWindow(harness.start());
            QVERIFY(window);
            pickFromTheList(*window, 1);
            generate(*window);
            QVERIFY(WebEngineWait::until([&] { return !window->mainView().viewModel().isAILoading(); }));
            harness.quit();
        }
        // At the window's smallest, after a restart: the startup picked from the library.
        MainWindow* window = openWindow(harness.start());
        QVERIFY(window);
        window->resize(900, 600);
        SidebarPanel* sidebar = sidebarOf(*window);
        sidebar->setPage(SidebarPanel::Page::Library);
        QListView* rows = sidebar->libraryList()->list();
        QTRY_COMPARE(rows->model()->rowCount(), 1);
        QTest::mouseClick(
            rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
        QVERIFY(waitForPage(*window, u"四、可以借鉴的打法"_s));
        DetailView* detail = window->mainView().detailView();
        detail->findChild<QAbstractButton*>(u"starButton"_s)->click();
        auto* note = detail->findChild<QPlainTextEdit*>(u"noteField"_s);
        note->setPlainText(u"续费率待核实；下周再看一次收入。"_s);
        // Gives the star, the note and the page time to paint before the shot.
        QTest::qWait(1500);
        ScreenGrab::save(*window, dark ? u"window-library-dark"_s : u"window-library-light"_s);
        auto* scroll = detail->findChild<QScrollArea*>(u"detailScrollArea"_s);
        // Scrolled to the bottom so the second shot, named for the note, shows the end of the
        // detail.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTest::qWait(500);
        ScreenGrab::save(*window, dark ? u"window-note-dark"_s : u"window-note-light"_s);
        harness.quit();
    }
    // Restores the light appearance so later tests do not inherit dark.
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestLibraryFlow)
#include "tst_libraryflow.moc"
