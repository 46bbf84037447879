/*
 * Tests the sidebar's library page. A Fixture gives each test a window state object with its own
 * AnalysisLibrary in a temporary folder, and a loopback server that answers for the records'
 * logos. Each test writes runs, stars or notes straight into the library, then calls show() and
 * showLibrary(). show() must come first, because showLibrary() uses the panel it makes. names()
 * reads back the rows in the order the list model holds them. Several tests end by checking that
 * the trust server recorded no request, so what the library lists comes from its file alone.
 */
#include "CoreFixture.h"
#include "SampleLogos.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/library/LibraryListModel.h"
#include "sidebar/library/LibraryListView.h"
#include "sidebar/rows/LogoCache.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The sidebar of a window whose state object has a library of its own in a temporary folder;
// the records' logos come from a loopback server.
class Fixture
{
public:
    // Members are built in the order they are declared: dir comes before library, whose path lies
    // inside it, and library before model, which holds it. They are destroyed in reverse, so
    // tester and panel go before the model and library they use.
    Fixture()
        : library(dir.filePath(u"library"_s))
        , model(core.trustMRR, core.ollama, library)
    {
        core.setApiKey(u"tmrr_library"_s);
        model.setSettings(&core.settings);
        // Emptying the on-disk logo folder means each test starts with no logo saved by an earlier
        // one.
        QDir(LogoCache::defaultDiskFolder()).removeRecursively();
        // Every request gets a 64-pixel PNG, and its second argument comes from the request path.
        // That is qHash % 97, so it lies in 0..96, and within a run the same path always gives the
        // same image.
        logoServer.setHandler([](const RecordedRequest& request) {
            return FakeHttpScript::response(200,
                SampleLogos::png(64, static_cast<int>(qHash(request.path()) % 97)),
                {{"Content-Type", "image/png"}});
        });
    }

    // Sample startup i, its logo on the loopback server.
    Startup record(int i, const QString& name = QString()) const
    {
        // With an empty name the sample's own name is kept.
        Startup startup = SampleStartups::listStartup(i);
        if (!name.isEmpty()) {
            startup.name = name;
        }
        // Pointing the icon's host at the loopback server keeps logo requests on this machine.
        if (startup.icon) {
            startup.icon
                = startup.icon->replace(u"https://files.example.invalid"_s, logoServer.url().toString());
        }
        return startup;
    }

    void analyse(const Startup& startup, int hoursAgo)
    {
        // The run starts hoursAgo hours before now. For example, 3 gives 10800 seconds earlier;
        // the product is taken in qint64.
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-3600 * qint64(hoursAgo));
        const qint64 id
            = library.beginRun(RunStart {startup, RunSettings {u"qwen3:8b"_s, u"zh"_s, u"auto"_s, {}}, at})
                  .value();
        // Marking the run Finished, with Markdown text, makes it a saved version of the startup.
        library.finishRun(id, RunEnd {RunOutcome::Finished, {}, {}, RunText {u"## 分析"_s, {}}});
    }

    void show()
    {
        // The panel is made only here, after the test has seeded the library. A failing QVERIFY in
        // this helper records the failure and returns from show() only, not from the test.
        panel = std::make_unique<SidebarPanel>(model, logos);
        panel->resize(360, 600);
        panel->show();
        QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    }

    // libraryList() stays null until the library page is shown, so the tester is made only when a
    // view exists.
    LibraryListView* showLibrary()
    {
        panel->setPage(SidebarPanel::Page::Library);
        LibraryListView* view = panel->libraryList();
        if (view) {
            tester = std::make_unique<QAbstractItemModelTester>(
                &view->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        return view;
    }

    // The list comes back in model order, so comparing it checks order as well as content.
    QStringList names() const
    {
        QStringList shown;
        const LibraryListModel& rows = panel->libraryList()->model();
        for (int row = 0; row < rows.rowCount(); ++row) {
            shown.append(rows.entryAt(row)->record.name);
        }
        return shown;
    }

    CoreFixture core;
    FakeHttpServer logoServer;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    LogoCache logos;
    std::unique_ptr<SidebarPanel> panel;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// The sidebar's switch between the browse list and the library, and the library's list: what it
// lists and in which order, its search, picking a startup from it, following the library's changes.
class TestLibraryView final : public QObject
{
    Q_OBJECT

private slots:
    void switchIsNamedAndWorksFromTheKeyboard();
    void listsWhatTheLibraryKeepsNewestFirst();
    void searchKeepsMatchingNamesAndSlugs_data();
    void searchKeepsMatchingNamesAndSlugs();
    void pickingARowSelectsItsSavedRecord();
    void followsTheLibrary();
    void saysWhenThereIsNothingToList();
    void browseRowsShowTheStar();
    void screens();
};

void TestLibraryView::switchIsNamedAndWorksFromTheKeyboard()
{
    Fixture f;
    f.show();
    QTabBar* bar = f.panel->switchBar();
    QVERIFY(bar);
    QCOMPARE(bar->accessibleName(), u"侧边栏内容"_s);
    QCOMPARE(bar->tabText(0), u"浏览"_s);
    QCOMPARE(bar->tabText(1), u"资料库"_s);
    // focusPolicy is a set of flags; the test only needs the Tab bit to be set.
    QVERIFY(bar->focusPolicy() & Qt::TabFocus);
    // Nothing of the library is made before it is asked for.
    QVERIFY(!f.panel->libraryList());

    // With the bar focused, the Right and Left arrows change tabs and so the page.
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(f.panel->page(), SidebarPanel::Page::Library);
    QVERIFY(f.panel->libraryList() && f.panel->libraryList()->isVisible());
    QVERIFY(!f.panel->startupList()->isVisible());
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(f.panel->page(), SidebarPanel::Page::Browse);
    QVERIFY(f.panel->startupList()->isVisible());

    // Ctrl+2 goes to the library's search, Ctrl+1 back to browsing.
    QTest::keyClick(f.panel.get(), Qt::Key_2, Qt::ControlModifier);
    QCOMPARE(f.panel->page(), SidebarPanel::Page::Library);
    // Focus reaches the search field after the key press returns, hence the retrying compare.
    QTRY_VERIFY(f.panel->libraryList()->searchField()->hasFocus());
    QCOMPARE(bar->currentIndex(), 1);
    QTest::keyClick(f.panel.get(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(f.panel->page(), SidebarPanel::Page::Browse);
    QCOMPARE(bar->currentIndex(), 0);

    // Tab goes from the switch to what it shows, as the eye does: the filters, or the search.
    bar->setFocus(Qt::TabFocusReason);
    // From the bar, Tab lands on a widget inside the browse list on the Browse page, and on the
    // search field on the Library page.
    QTest::keyClick(bar, Qt::Key_Tab);
    QVERIFY(f.panel->startupList()->isAncestorOf(QApplication::focusWidget()));
    f.panel->setPage(SidebarPanel::Page::Library);
    bar->setFocus(Qt::TabFocusReason);
    QTest::keyClick(bar, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.panel->libraryList()->searchField());
}

void TestLibraryView::listsWhatTheLibraryKeepsNewestFirst()
{
    Fixture f;
    const Startup older = f.record(1, u"Older 旧"_s);
    const Startup newer = f.record(2, u"Newer 新"_s);
    const Startup starred = f.record(4, u"Starred 星"_s);
    const Startup noted = f.record(5, u"Noted 笔记"_s);
    // older has two runs, 3 and 2 hours ago, and newer one run 1 hour ago. starred and noted have
    // no analysis at all.
    f.analyse(older, 3);
    f.analyse(older, 2);
    f.analyse(newer, 1);
    QVERIFY(f.library.setStarred(starred, true).ok());
    QTest::qWait(5); // the note is saved a moment after the star
    QVERIFY(f.library.setNote(noted, u"看看续费率"_s).ok());
    f.show();
    LibraryListView* view = f.showLibrary();
    QVERIFY(view);
    QCOMPARE(view->content(), LibraryListView::Content::List);
    // Newest activity comes first. The note was saved last, then the star, then newer's run 1 hour
    // ago, then older's latest run 2 hours ago.
    QCOMPARE(f.names(), QStringList({noted.name, starred.name, newer.name, older.name}));

    const LibraryListModel& rows = view->model();
    const auto line
        = [&rows](int row) { return rows.index(row).data(StartupListModel::RevenueLineRole).toString(); };
    QCOMPARE(line(0), u"有笔记，尚无分析"_s);
    QCOMPARE(line(1), u"已关注，尚无分析"_s);
    // older's two runs make it the one row that counts versions.
    QVERIFY(line(3).startsWith(u"2 个版本 · 最近 "_s));
    QVERIFY(rows.index(1).data(StartupListModel::IsStarredRole).toBool());
    QVERIFY(!rows.index(3).data(StartupListModel::IsStarredRole).toBool());
    // No position column: the rows are not a ranking.
    QVERIFY(!rows.index(0).data(StartupListModel::PositionLabelRole).isValid());
    QVERIFY(rows.index(1).data(Qt::AccessibleTextRole).toString().contains(u"已关注"_s));
    // The count label counts every listed row, analysed or not.
    QCOMPARE(view->findChild<QLabel*>(u"libraryCountLabel"_s)->text(), u"共 4 个项目"_s);
    // All of it from the file.
    QVERIFY(f.core.trustServer.requests().isEmpty());
}

void TestLibraryView::searchKeepsMatchingNamesAndSlugs_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("part of a name, any case") << u"BRISK"_s << QStringList({u"Brisklet 发票"_s});
    QTest::newRow("Chinese in a name") << u"发票"_s << QStringList({u"Brisklet 发票"_s});
    QTest::newRow("part of a slug") << u"quill-"_s << QStringList({u"鹅毛笔"_s});
    // The search text is trimmed before matching.
    QTest::newRow("blanks around it") << u"  鹅毛 "_s << QStringList({u"鹅毛笔"_s});
    QTest::newRow("nothing matches") << u"zzz"_s << QStringList();
    // With no search, quill comes first because it was analysed 1 hour ago and brisklet 2 hours
    // ago.
    QTest::newRow("empty: everything") << QString() << QStringList({u"鹅毛笔"_s, u"Brisklet 发票"_s});
}

void TestLibraryView::searchKeepsMatchingNamesAndSlugs()
{
    QFETCH(QString, search);
    QFETCH(QStringList, names);

    Fixture f;
    Startup brisklet = f.record(1, u"Brisklet 发票"_s);
    Startup quill = f.record(2, u"鹅毛笔"_s);
    // The slug is changed so that "quill-" matches by slug only, not by name.
    quill.slug = u"quill-notes"_s;
    f.analyse(brisklet, 2);
    f.analyse(quill, 1);
    f.show();
    LibraryListView* view = f.showLibrary();
    // As an input method puts it in (Chinese has no keys to click).
    view->searchField()->insert(search);
    // Filtering may apply after insert() returns, so the compare retries.
    QTRY_COMPARE(f.names(), names);
    // Only the "zzz" row reaches this branch, and the no-match label quotes that search text.
    if (names.isEmpty()) {
        QCOMPARE(view->content(), LibraryListView::Content::NoMatch);
        QCOMPARE(
            view->findChild<QLabel*>(u"libraryNoMatchLabel"_s)->text(), u"没有名称或 Slug 含“zzz”的项目"_s);
    }
}

void TestLibraryView::pickingARowSelectsItsSavedRecord()
{
    Fixture f;
    const Startup first = f.record(1);
    const Startup second = f.record(2);
    f.analyse(first, 2);
    f.analyse(second, 1);
    f.show();
    LibraryListView* view = f.showLibrary();
    QListView* list = view->list();
    // second, analysed more recently, is row 0; first is row 1.
    QTRY_COMPARE(list->model()->rowCount(), 2);

    // A click picks the saved record, as it was when it was analysed.
    QTest::mouseClick(
        list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    // The selection equals the record exactly as it was passed to analyse().
    QCOMPARE(f.model.selectedStartup(), std::optional(first));
    QVERIFY(list->model()->index(1, 0).data(StartupListModel::IsSelectedRole).toBool());

    // From the search field: Return goes to the first match, the arrows pick.
    view->searchField()->setFocus();
    // Return moves focus into the list. Up then ends on row 0, which is second.
    QTest::keyClick(view->searchField(), Qt::Key_Return);
    QVERIFY(list->hasFocus());
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(f.model.selectedStartup(), std::optional(second));
    QVERIFY(f.core.trustServer.requests().isEmpty());
}

void TestLibraryView::followsTheLibrary()
{
    Fixture f;
    const Startup analysed = f.record(1);
    f.analyse(analysed, 1);
    f.show();
    LibraryListView* view = f.showLibrary();
    QTRY_COMPARE(f.names(), QStringList({analysed.name}));

    // A star given in another window joins the list at its top.
    const Startup starred = f.record(3);
    // The star is written straight to the library, not through the panel, and the list still picks
    // it up.
    QVERIFY(f.library.setStarred(starred, true).ok());
    QTRY_COMPARE(f.names(), QStringList({starred.name, analysed.name}));
    // The last analysis of a startup gone, and nothing else keeps it listed.
    const qint64 id = f.library.versions(analysed.slug).value().first().id;
    QVERIFY(f.library.removeAnalysis(id).ok());
    QTRY_COMPARE(f.names(), QStringList({starred.name}));
    QVERIFY(f.library.setStarred(starred, false).ok());
    // With the star gone, nothing keeps starred listed, and the view switches to its Empty
    // content.
    QTRY_COMPARE(view->content(), LibraryListView::Content::Empty);

    // While the browse list shows, changes wait until the library is looked at again.
    f.panel->setPage(SidebarPanel::Page::Browse);
    // The spy starts after the switch to Browse, so it counts only reloads caused by the note.
    QSignalSpy reloaded(&view->model(), &LibraryListModel::reloaded);
    QVERIFY(f.library.setNote(analysed, u"稍后再看"_s).ok());
    // The pause lets any queued reload run. None may happen while the browse list shows.
    QTest::qWait(20);
    QCOMPARE(reloaded.size(), 0);
    f.panel->setPage(SidebarPanel::Page::Library);
    // Switching back reloads exactly once, before setPage returns, so this compare does not retry.
    QCOMPARE(reloaded.size(), 1);
    // The note alone keeps analysed listed, even though its only analysis was removed.
    QCOMPARE(f.names(), QStringList({analysed.name}));
}

void TestLibraryView::saysWhenThereIsNothingToList()
{
    Fixture f;
    f.show();
    LibraryListView* view = f.showLibrary();
    QCOMPARE(view->content(), LibraryListView::Content::Empty);
    QVERIFY(view->findChild<QLabel*>(u"libraryEmptyLabel"_s)->isVisible());
    QVERIFY(!view->findChild<QLabel*>(u"libraryCountLabel"_s)->isVisible());
}

void TestLibraryView::browseRowsShowTheStar()
{
    Fixture f;
    // Every request to the trust server gets the same three sample startups.
    f.core.trustServer.setHandler(
        [](const RecordedRequest&) { return FakeHttpScript::json(200, SampleStartups::listBody(3)); });
    f.core.settings.setTrustMRRBaseURL(f.core.trustServer.url().toString());
    f.show();
    f.model.loadStartups(u"0"_s, u"1000"_s, false);
    QTRY_COMPARE(f.model.startups().size(), 3);
    auto* rows = f.panel->startupList()->findChild<QListView*>(u"startupList"_s)->model();
    QVERIFY(!rows->index(1, 0).data(StartupListModel::IsStarredRole).toBool());
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    // Starring through the library updates the browse row in place. The spy sees exactly one
    // dataChanged, for row 1, before setStarred returns.
    QVERIFY(f.library.setStarred(f.model.startups().at(1), true).ok());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
    QVERIFY(rows->index(1, 0).data(StartupListModel::IsStarredRole).toBool());
    QVERIFY(rows->index(1, 0).data(Qt::AccessibleTextRole).toString().endsWith(u"，已关注"_s));
}

void TestLibraryView::screens()
{
    // Screenshots are taken only when the environment variable is set; otherwise the test is
    // skipped.
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("QUARNEL_SCREENSHOTS names no folder");
    }
    // Each appearance gets a fresh Fixture, and so an empty library.
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        Fixture f;
        for (int i = 0; i < 9; ++i) {
            // Startup i is analysed 9 - i hours ago, so startup 8 is the newest and 0 the oldest.
            f.analyse(f.record(i), 9 - i);
        }
        // Record 4 is both analysed and starred; record 11 is starred only.
        QVERIFY(f.library.setStarred(f.record(4), true).ok());
        QVERIFY(f.library.setStarred(f.record(11), true).ok());
        f.show();
        LibraryListView* view = f.showLibrary();
        QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {},
            view->list()->visualRect(view->list()->model()->index(2, 0)).center());
        QTest::qWait(1500); // logos arrive
        ScreenGrab::save(*f.panel, dark ? u"library-list-dark"_s : u"library-list-light"_s);
        QTest::keyClicks(view->searchField(), u"zzz"_s);
        QTRY_COMPARE(view->content(), LibraryListView::Content::NoMatch);
        ScreenGrab::save(*f.panel, dark ? u"library-nomatch-dark"_s : u"library-nomatch-light"_s);
    }
    // The light appearance is restored for whatever runs after this test.
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestLibraryView)
#include "tst_libraryview.moc"
