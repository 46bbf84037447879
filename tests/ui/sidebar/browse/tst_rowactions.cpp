/*
 * Exercises the browse list's rows and the actions on them inside a full SidebarPanel, over a real
 * AppViewModel whose AnalysisLibrary lives in a temporary folder. The Fixture answers every list
 * request with one page of `count` sample records. It sends only the head of each model response
 * and keeps that connection open, so queued work stays queued or running while a test reads it;
 * its destructor cancels the queue. Tests pick rows with mouse clicks and open the row menu from
 * the keyboard through openMenu and choose. They then read row roles, the queue's items, the
 * library and the clipboard.
 */
#include "CoreFixture.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/library/LibraryListModel.h"
#include "sidebar/library/LibraryListView.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/RowFormatting.h"
#include "sidebar/rows/RowRoles.h"
#include "state/AnalysisQueue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A window's sidebar over a state object with a library of its own; the service lists `count`
// sample startups.
class Fixture
{
public:
    // Members are built in their declared order: core, dir, library, model, logos, panel. The
    // library's folder comes from dir, and the model needs core's services and the library, so
    // that order must stay.
    explicit Fixture(int count)
        : library(dir.filePath(u"library"_s))
        , model(core.trustMRR, core.ollama, library)
    {
        core.setApiKey(u"tmrr_rows"_s);
        model.setSettings(&core.settings);
        // A path under /api/v1/startups/ is a single lookup and gets the sample record. Every
        // other request, scans included, gets page 1 holding all `count` records, with a total of
        // `count` and no page after it.
        core.trustServer.setHandler([count](const RecordedRequest& request) {
            if (request.path().startsWith("/api/v1/startups/")) {
                return FakeHttpScript::json(200, SampleStartups::singleBody());
            }
            return FakeHttpScript::json(200, SampleStartups::listBody(count, 0, count, 1, false));
        });
        // The model writes until the connection goes: what is queued stays queued.
        core.modelServer.setHandler([](const RecordedRequest&) {
            return FakeHttpScript::head(
                200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                .hold();
        });
        // The panel is made only after both handlers are set, so the requests it sends are
        // answered.
        panel = std::make_unique<SidebarPanel>(model, logos);
        panel->resize(360, 640);
        panel->show();
        // A view that is never exposed only produces a warning; the waits in each test then fail
        // instead.
        if (!QTest::qWaitForWindowExposed(panel.get())) {
            qWarning("sidebar never exposed");
        }
        // Starts the first scan; each test waits for its rows with QTRY_COMPARE on the row count.
        browse()->applyFilters();
    }
    // Runs before the members are destroyed, so the held analysis is cancelled while the model and
    // the servers still exist.
    ~Fixture() { model.analysisQueue().cancel(); }

    StartupListView* browse() const { return panel->startupList(); }
    QListView* rows() const { return browse()->findChild<QListView*>(u"startupList"_s); }
    AnalysisQueue& queue() { return model.analysisQueue(); }
    // The slugs of the queue's items in queue order, which the tests compare with the list's
    // order.
    QStringList queuedSlugs() const
    {
        QStringList slugs;
        for (const AnalysisQueue::Item& item : model.analysisQueue().items()) {
            slugs.append(item.startup.slug);
        }
        return slugs;
    }
    // Picks the row and opens its menu from the keyboard: Shift+F10, else the menu key.
    QMenu* openMenu(int row, bool shiftF10 = false)
    {
        // The click makes the row current and picks it, so the menu then opens for that row and
        // selectedStartup returns that record.
        rows()->setFocus();
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {},
            rows()->visualRect(rows()->model()->index(row, 0)).center());
        if (shiftF10) {
            QTest::keyClick(rows(), Qt::Key_F10, Qt::ShiftModifier);
        } else {
            // The menu key arrives as a context menu event with the Keyboard reason and no
            // position, sent straight to the list.
            QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            QApplication::sendEvent(rows(), &menuKey);
        }
        QMenu* menu = nullptr;
        // Polls the list's children named startupRowMenu and takes the first visible one, since
        // menus from earlier openings may still be children. The result is null when none shows
        // within qWaitFor's default time.
        const bool shown = QTest::qWaitFor([&menu, this] {
            const QList<QMenu*> menus = rows()->findChildren<QMenu*>(u"startupRowMenu"_s);
            const auto open = std::ranges::find_if(menus, [](QMenu* each) { return each->isVisible(); });
            menu = open == menus.end() ? nullptr : *open;
            return menu != nullptr;
        });
        return shown ? menu : nullptr;
    }
    // Opens the row's menu, triggers its entry if it has it, and closes the menu; whether it had.
    bool choose(int row, const QString& entry)
    {
        // The entry is looked up by object name among the menu's children. An entry the menu was
        // built without therefore yields false, and nothing fires. The menu is closed before the
        // entry is triggered.
        QMenu* menu = openMenu(row);
        QAction* action = menu ? menu->findChild<QAction*>(entry) : nullptr;
        if (menu) {
            menu->close();
        }
        if (action) {
            action->trigger();
        }
        return action != nullptr;
    }
    // The first row whose record has (or has not) a website.
    int rowWithWebsite(bool has) const
    {
        // Walks the rows in shown order. Returns -1 when no row matches, which the caller rejects
        // with QVERIFY before using the row.
        const QList<Startup> shown = browse()->shownStartups();
        for (int row = 0; row < shown.size(); ++row) {
            if (shown.at(row).website.has_value() == has) {
                return row;
            }
        }
        return -1;
    }

    CoreFixture core;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    LogoCache logos;
    std::unique_ptr<SidebarPanel> panel;
};

QMessageBox* confirmation()
{
    // Searches the top-level widgets for the visible box named queueAllConfirmation. Returns null
    // when none shows, so QTRY_VERIFY(!confirmation()) waits until the box closes.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget);
            box && box->objectName() == u"queueAllConfirmation"_s && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

// The rows of the browse list and what can be done with them: queuing what the list shows, the
// rows' queue and library marks, the row menu, and the highlight that follows the detail pane.
class TestRowActions final : public QObject
{
    Q_OBJECT

private slots:
    void queueAllTakesTheShownRowsInTheirOrder();
    void moreThanTenAreQueuedOnlyOnceConfirmed();
    void rowsShowTheirQueueStateAndSavedAnalysis();
    void rowMenuOffersEveryEntryFromTheKeyboard();
    void showInLibraryPicksTheRowThere();
    void highlightFollowsALookupAndTheLibrary();
    void screens();
};

void TestRowActions::queueAllTakesTheShownRowsInTheirOrder()
{
    Fixture f(6);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 6);
    // Paused so that the queued items are not started while the test reads them.
    f.queue().pause();
    QStringList serviceOrder;
    for (const Startup& startup : f.model.startups()) {
        serviceOrder.append(startup.slug);
    }
    // Name descending makes the shown order differ from the service's, which the next check
    // confirms. The final comparison can then pass only if the list's order is used.
    f.browse()->setOrder(StartupProxyModel::SortKey::Name, Qt::DescendingOrder);
    QStringList listOrder;
    for (const Startup& startup : f.browse()->shownStartups()) {
        listOrder.append(startup.slug);
    }
    QVERIFY(listOrder != serviceOrder);

    // Narrowed to one row, only that one is queued.
    QLineEdit* filter = f.browse()->findChild<QLineEdit*>(u"listFilterField"_s);
    // Using the third shown slug as filter text leaves just that row.
    filter->setText(listOrder.at(2));
    QTRY_COMPARE(f.browse()->shownCount(), 1);
    f.browse()->queueAllAction()->trigger();
    QCOMPARE(f.queuedSlugs(), QStringList {listOrder.at(2)});

    // All of them, in the list's order.
    f.queue().cancel();
    // Cancel, clear and pause again leave an empty, halted queue before all six records are
    // queued.
    f.queue().clear();
    f.queue().pause();
    filter->clear();
    QTRY_COMPARE(f.browse()->shownCount(), 6);
    f.browse()->queueAllAction()->trigger();
    QCOMPARE(f.queuedSlugs(), listOrder);
}

void TestRowActions::moreThanTenAreQueuedOnlyOnceConfirmed()
{
    Fixture f(12);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 12);
    f.queue().pause();

    // Twelve rows are more than ten. The box asks with the count, 12, and nothing is queued until
    // it is answered; cancelling leaves the queue empty.
    f.browse()->queueAllAction()->trigger();
    QTRY_VERIFY(confirmation());
    QCOMPARE(confirmation()->text(), u"将分析 12 个项目，继续吗？"_s);
    QVERIFY(f.queue().items().isEmpty());
    confirmation()->findChild<QPushButton*>(u"queueAllCancelButton"_s)->click();
    QTRY_VERIFY(!confirmation());
    QVERIFY(f.queue().items().isEmpty());

    // Requeuing asks the same way. Confirming queues all 12, and their items carry
    // includeFinished.
    f.browse()->requeueAllAction()->trigger();
    QTRY_VERIFY(confirmation());
    QPushButton* analyse = confirmation()->findChild<QPushButton*>(u"queueAllConfirmButton"_s);
    QCOMPARE(analyse->text(), u"分析"_s);
    analyse->click();
    QTRY_COMPARE(f.queue().items().size(), 12);
    QVERIFY(f.queue().items().first().includeFinished);
}

void TestRowActions::rowsShowTheirQueueStateAndSavedAnalysis()
{
    Fixture f(3);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 3);
    const QAbstractItemModel& rows = *f.rows()->model();
    const Startup first = *f.browse()->shownStartups().begin();
    // beginRun gives the run's id that finishRun needs. The row learns of the saved analysis
    // later, which is why the check below waits with QTRY.
    const qint64 saved
        = f.library.beginRun(RunStart {first, RunSettings {u"qwen3:8b"_s, u"zh"_s, u"auto"_s, {}}, {}})
              .value();
    QVERIFY(
        f.library.finishRun(saved, RunEnd {RunOutcome::Finished, {}, {}, RunText {u"## 分析"_s, {}}}).ok());
    QTRY_VERIFY(rows.index(0, 0).data(RowRoles::HasAnalysisRole).toBool());
    QVERIFY(!rows.index(1, 0).data(RowRoles::HasAnalysisRole).toBool());
    // The accessible text reports the saved analysis at its end; on failure the message prints the
    // whole text.
    QVERIFY2(rows.index(0, 0).data(Qt::AccessibleTextRole).toString().endsWith(u"已保存分析"_s),
        qPrintable(rows.index(0, 0).data(Qt::AccessibleTextRole).toString()));

    // All three records are queued. Because the model server holds its answer, the first one
    // becomes current and stays running.
    f.queue().enqueue(f.browse()->shownStartups(), true);
    QTRY_VERIFY(f.queue().current());
    QCOMPARE(rows.index(0, 0).data(RowRoles::QueueStateRole).toInt(),
        static_cast<int>(RowFormatting::QueueMark::Running));
    QCOMPARE(rows.index(1, 0).data(RowRoles::QueueStateRole).toInt(),
        static_cast<int>(RowFormatting::QueueMark::Waiting));
    QVERIFY(rows.index(2, 0).data(Qt::AccessibleTextRole).toString().contains(u"排队中"_s));
    f.queue().cancel();
    // Once the queue is cancelled, a row that was waiting has no queue state at all, rather than a
    // Waiting mark.
    QCOMPARE(rows.index(1, 0).data(RowRoles::QueueStateRole), QVariant());
}

void TestRowActions::rowMenuOffersEveryEntryFromTheKeyboard()
{
    Fixture f(5);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 5);
    // Paused so that nothing queued starts running during the menu checks.
    f.queue().pause();
    const int withSite = f.rowWithWebsite(true);
    const int withoutSite = f.rowWithWebsite(false);
    // The five sample records include both kinds; without them the checks below would have no rows
    // to use.
    QVERIFY(withSite >= 0 && withoutSite >= 0);
    QMenu* menu = f.openMenu(withSite, true);
    QVERIFY(menu);
    QStringList names;
    // Separators are skipped, so the list holds the entries in menu order: five for a row with a
    // website.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            names.append(action->objectName());
        }
    }
    QCOMPARE(names,
        QStringList({u"rowAnalyseAction"_s, u"enqueueStartupAction"_s, u"rowCopyNameAction"_s,
            u"rowOpenWebsiteAction"_s, u"rowStarAction"_s}));
    QCOMPARE(menu->findChild<QAction*>(u"rowStarAction"_s)->text(), u"加星标"_s);

    // Down to the third entry, and Return: the name is copied.
    const Startup picked = *f.model.selectedStartup();
    // The click in openMenu picked the row, so its record's name is what must reach the clipboard.
    // Three Down presses from the menu as opened land on rowCopyNameAction, the third entry, and
    // Return fires it.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    QCOMPARE(menu->activeAction()->objectName(), u"rowCopyNameAction"_s);
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), picked.name);

    // Starred from the menu, it says so the next time.
    QVERIFY(f.choose(withSite, u"rowStarAction"_s));
    // The star entry writes to the library; reopening the menu then shows the opposite label.
    QVERIFY(f.library.isStarred(picked.slug));
    QMenu* again = f.openMenu(withSite);
    QCOMPARE(again->findChild<QAction*>(u"rowStarAction"_s)->text(), u"取消星标"_s);
    again->close();

    // A record without a website has nothing to open.
    QVERIFY(!f.choose(withoutSite, u"rowOpenWebsiteAction"_s));

    // 生成分析 picks the row and analyses it.
    const QString other = f.browse()->shownStartups().at(withoutSite).slug;
    // The slug is read before choose picks the row. With the held model server the run never ends
    // on its own, so stopAnalysis ends it.
    QVERIFY(f.choose(withoutSite, u"rowAnalyseAction"_s));
    QTRY_VERIFY(f.model.isAnalysisRunning(other));
    QCOMPARE(f.model.selectedStartup()->slug, other);
    f.model.stopAnalysis(other);
}

void TestRowActions::showInLibraryPicksTheRowThere()
{
    Fixture f(4);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 4);
    const Startup third = f.browse()->shownStartups().at(2);
    const qint64 saved
        = f.library.beginRun(RunStart {third, RunSettings {u"qwen3:8b"_s, u"zh"_s, u"auto"_s, {}}, {}})
              .value();
    QVERIFY(
        f.library.finishRun(saved, RunEnd {RunOutcome::Finished, {}, {}, RunText {u"## 分析"_s, {}}}).ok());
    // Row 0 has no saved analysis, so its menu lacks the entry. Row 2 has one, and its entry
    // switches the panel to the library page.
    QVERIFY(!f.choose(0, u"rowShowInLibraryAction"_s));
    QVERIFY(f.choose(2, u"rowShowInLibraryAction"_s));
    QCOMPARE(f.panel->page(), SidebarPanel::Page::Library);
    LibraryListView* library = f.panel->libraryList();
    QCOMPARE(f.model.selectedStartup()->slug, third.slug);
    // The library list's current row becomes the record's row, and that row is marked selected.
    QTRY_COMPARE(library->list()->currentIndex().row(), library->model().rowOf(third.slug));
    QVERIFY(
        library->model().index(library->model().rowOf(third.slug)).data(RowRoles::IsSelectedRole).toBool());
}

void TestRowActions::highlightFollowsALookupAndTheLibrary()
{
    Fixture f(4);
    QTRY_COMPARE(f.rows()->model()->rowCount(), 4);
    const QAbstractItemModel& rows = *f.rows()->model();

    // Picked in the library, highlighted in the browse list as well.
    const Startup second = f.browse()->shownStartups().at(1);
    // Starring is enough to give the library page one row, which is the row clicked next.
    QVERIFY(f.library.setStarred(second, true).ok());
    f.panel->setPage(SidebarPanel::Page::Library);
    LibraryListView* library = f.panel->libraryList();
    QTRY_COMPARE(library->model().rowCount(), 1);
    QListView* libraryRows = library->list();
    QTest::mouseClick(libraryRows->viewport(), Qt::LeftButton, {},
        libraryRows->visualRect(library->model().index(0)).center());
    QTRY_COMPARE(f.model.selectedStartup()->slug, second.slug);
    f.panel->setPage(SidebarPanel::Page::Browse);
    // Back on the browse page, the second row carries the highlight and the first does not.
    QVERIFY(rows.index(1, 0).data(RowRoles::IsSelectedRole).toBool());
    QVERIFY(!rows.index(0, 0).data(RowRoles::IsSelectedRole).toBool());

    // A lookup's single result is the picked one, and highlighted.
    f.browse()->findChild<QLineEdit*>(u"slugField"_s)->setText(u"brisklet"_s);
    // The fixture answers any lookup with the single sample record. The one row left after the
    // submit is therefore that record, whatever its slug.
    f.browse()->submitSlugSearch();
    QTRY_COMPARE(rows.rowCount(), 1);
    QTRY_VERIFY(f.model.selectedStartup() && rows.index(0, 0).data(RowRoles::IsSelectedRole).toBool());
}

void TestRowActions::screens()
{
    // Without a folder in QUARNEL_SCREENSHOTS the test is skipped rather than failed.
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("QUARNEL_SCREENSHOTS names no folder");
    }
    // Runs light, then dark, each time with a fresh Fixture of eight rows: row 3 saved, row 1
    // starred, and the first three queued and held.
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        Fixture f(8);
        QTRY_COMPARE(f.rows()->model()->rowCount(), 8);
        const QList<Startup> shown = f.browse()->shownStartups();
        const qint64 saved
            = f.library
                  .beginRun(RunStart {shown.at(3), RunSettings {u"qwen3:8b"_s, u"zh"_s, u"auto"_s, {}}, {}})
                  .value();
        QVERIFY(f.library.finishRun(saved, RunEnd {RunOutcome::Finished, {}, {}, RunText {u"## 分析"_s, {}}})
                    .ok());
        QVERIFY(f.library.setStarred(shown.at(1), true).ok());
        f.queue().enqueue(shown.mid(0, 3), true);
        QTRY_VERIFY(f.queue().current());
        // Paused once a run is current; the 200 ms wait lets the rows repaint before the grab.
        f.queue().pause();
        QTest::qWait(200);
        ScreenGrab::save(*f.panel, dark ? u"sidebar-rows-dark"_s : u"sidebar-rows-light"_s);
        f.queue().cancel();
        ScreenGrab::save(
            *f.panel, dark ? u"sidebar-rows-cancelled-dark"_s : u"sidebar-rows-cancelled-light"_s);
        f.panel->setPage(SidebarPanel::Page::Library);
        // The library page lists two rows: the starred record and the one with a saved analysis.
        QTRY_VERIFY(f.panel->libraryList()->model().rowCount() == 2);
        QTest::qWait(200);
        ScreenGrab::save(*f.panel, dark ? u"sidebar-library-dark"_s : u"sidebar-library-light"_s);
    }
    // Back to the light appearance, so later tests start from it.
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestRowActions)
#include "tst_rowactions.moc"
