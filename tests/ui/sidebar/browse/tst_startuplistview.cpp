/*
 * Drives StartupListView over a real AppViewModel, with the startup service and a separate logo
 * host faked as FakeHttpServer instances on loopback. It checks which content area shows, what
 * scans, lookups and further pages send, mouse and keyboard selection, the accessibility tree,
 * logos, and layout at narrow widths. The Sidebar helper gives each test a fresh view, and a
 * QAbstractItemModelTester on the list's model turns any breach of the model contract into a
 * failure of the running test. Its scan and waitIdle helpers poll the view model's loading flag. A
 * few tests call helpers directly: contentFor, ListKeyNavigation, FooterListView, SpinnerClock and
 * SelectionFade.
 */
#include "AccessibleTree.h"
#include "CoreFixture.h"
#include "SampleLogos.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "app/InterfaceTranslator.h"
#include "common/Theme.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/list/FooterListView.h"
#include "sidebar/list/ListKeyNavigation.h"
#include "sidebar/list/SelectionFade.h"
#include "sidebar/list/SpinnerClock.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/LogoPainter.h"
#include "sidebar/rows/StartupRowDelegate.h"

#include <QAbstractAnimation>
#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The key the fixture installs. The logo test expects it as a Bearer header on every API request
// and nowhere on a logo request.
const QString apiKey = u"tmrr_live_8f2a1c"_s;
// Shown after a scan finds nothing; beforeFirstScanText shows instead while no scan has run.
const QString emptyText = u"没有找到符合条件的项目\n尝试调整收入范围或输入准确的 Slug"_s;
const QString beforeFirstScanText = u"按 扫描 加载 30 天收入在此范围内的项目"_s;
// The error label's text after a failed request.
const QString loadFailed = u"请求失败，请检查网络或 API Key。"_s;

bool isLookup(const RecordedRequest& request)
{
    // A lookup has the slug after the trailing slash. The list request's path, /api/v1/startups,
    // has no trailing slash and does not match.
    return request.path().startsWith("/api/v1/startups/");
}

// The sidebar of one window over the real state object, with the startup service and the logo
// host faked on loopback. Logos of the sample records are served by `logos`.
class Sidebar
{
public:
    Sidebar()
    {
        // The key is set before the view exists, so every request the view sends can carry it.
        core.setApiKey(apiKey);
        // Every test starts without logos kept by an earlier one.
        QDir(LogoCache::defaultDiskFolder()).removeRecursively();
        // Each logo path gets an image format from its ending and a seed from its hash, in the
        // range 0 to 96. One path therefore gets the same image every time within a run.
        logos.setHandler([](const RecordedRequest& request) {
            const int seed = static_cast<int>(qHash(request.path()) % 97);
            if (request.path().endsWith(".ico")) {
                return FakeHttpScript::response(
                    200, SampleLogos::ico({16, 32, 48}, seed), {{"Content-Type", "image/x-icon"}});
            }
            if (request.path().endsWith(".svg")) {
                return FakeHttpScript::response(
                    200, SampleLogos::svg(seed), {{"Content-Type", "image/svg+xml"}});
            }
            return FakeHttpScript::response(
                200, SampleLogos::png(128, seed), {{"Content-Type", "image/png"}});
        });
        // The view is made only after the logo handler is in place, so logo requests from its
        // first rows are answered.
        view = std::make_unique<StartupListView>(core.viewModel);
        list = view->findChild<QListView*>(u"startupList"_s);
        // In QtTest mode the tester reports any inconsistency of the list's model as a failure of
        // the running test.
        tester = std::make_unique<QAbstractItemModelTester>(
            list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view->resize(320, 640);
        view->show();
        // A view that is never exposed only produces a warning; the waits that follow then fail.
        if (!QTest::qWaitForWindowExposed(view.get())) {
            qWarning("sidebar never exposed");
        }
    }

    // A list page whose logos live on the logo host.
    QByteArray page(
        int count, int first = 0, qint64 total = 137, qint64 number = 1, bool hasMore = true) const
    {
        // The arguments go to listBody as the record count, the index of the first record, the
        // service's total, the page number and whether a page follows. withLogoHost then points
        // the icon links at the logos server.
        return SampleStartups::withLogoHost(
            SampleStartups::listBody(count, first, total, number, hasMore), logos.url());
    }
    // The lookup answer, its logo on the logo host.
    QByteArray single() const
    {
        // The lookup answer, with its icon on the logo host.
        return SampleStartups::withLogoHost(SampleStartups::singleBody(), logos.url());
    }

    template<typename T>
    T* find(const QString& name) const
    {
        // Null when no child has that name and type.
        return view->findChild<T*>(name);
    }
    QLineEdit* field(const QString& name) const { return find<QLineEdit>(name); }
    QAction* scanAction() const { return find<QAction>(u"scanAction"_s); }
    // The toolbar named sidebarToolbar holds the scan action; this is the button it made for that
    // action, which the tests click.
    QWidget* scanButton() const { return find<QToolBar>(u"sidebarToolbar"_s)->widgetForAction(scanAction()); }
    QPushButton* loadMoreButton() const { return find<QPushButton>(u"loadMoreButton"_s); }
    const StartupListModel& model() const { return *qobject_cast<const StartupListModel*>(list->model()); }

    void clickRow(int row) const
    {
        const QModelIndex index = list->model()->index(row, 0);
        // Scrolled into view first, so that visualRect lies in the viewport and the click lands on
        // the row.
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    }
    QComboBox* combo(const QString& name) const { return find<QComboBox>(name); }
    // Chooses an entry of a closed combo box with the arrow keys, as a keyboard user does.
    static bool choose(QComboBox* box, const QString& text)
    {
        box->setFocus();
        // Home starts from the first entry, whatever was current. The loop then presses Down at
        // most count times and stops on the match, so an entry at index 3 takes three presses. A
        // text the box lacks ends with false.
        QTest::keyClick(box, Qt::Key_Home);
        for (int step = 0; step < box->count() && box->currentText() != text; ++step) {
            QTest::keyClick(box, Qt::Key_Down);
        }
        return box->currentText() == text;
    }
    // Scrolls to the end of the list and presses "加载更多案例" there.
    bool clickLoadMore() const
    {
        // The footer button can only be reached at the end of the list.
        list->scrollToBottom();
        QPushButton* more = loadMoreButton();
        const auto shown = [&] {
            // The button's area, mapped into the viewport, must lie wholly inside it. Waits up to
            // 5 s, and returns false without clicking if that never happens.
            const QRect area(more->mapTo(list->viewport(), QPoint()), more->size());
            return more->isVisible() && list->viewport()->rect().contains(area);
        };
        if (!QTest::qWaitFor(shown, 5000)) {
            return false;
        }
        QTest::mouseClick(more, Qt::LeftButton);
        return true;
    }
    // The slugs of the rows as shown.
    QStringList shownSlugs() const
    {
        QStringList slugs;
        // In the order the list shows, which after sorting or filtering differs from the view
        // model's order.
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            slugs << list->model()->index(row, 0).data(StartupListModel::SlugRole).toString();
        }
        return slugs;
    }
    bool isHighlighted(int row) const
    {
        return list->model()->index(row, 0).data(StartupListModel::IsSelectedRole).toBool();
    }
    bool waitIdle() const
    {
        // Waits up to 10 s for the view model to stop loading.
        return QTest::qWaitFor([this] { return !core.viewModel.isLoading(); }, 10000);
    }
    QList<RecordedRequest> apiRequests() const { return core.trustServer.requests(); }
    // The query string of the request recorded last.
    QUrlQuery lastQuery() const { return QUrlQuery(QString::fromLatin1(apiRequests().constLast().query())); }

    // Scans with the fields as they are and waits for the first page.
    bool scan(const QByteArray& body)
    {
        // Counting first makes the wait require a new request, not just an idle model, which may
        // already be idle before the click.
        const auto before = apiRequests().size();
        // The enqueued answer goes to the next request, which is the one this click sends.
        core.trustServer.enqueue(FakeHttpScript::json(200, body));
        QTest::mouseClick(scanButton(), Qt::LeftButton);
        // False when no new request is recorded or the load does not finish within 10 s.
        return QTest::qWaitFor(
            [&] { return apiRequests().size() > before && !core.viewModel.isLoading(); }, 10000);
    }

    CoreFixture core;
    FakeHttpServer logos;
    std::unique_ptr<StartupListView> view;
    QListView* list = nullptr;
    // Declared after view, so it is destroyed first, while the model it watches still exists.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// Registers Content so that it can be a column of QTest data.
Q_DECLARE_METATYPE(StartupListView::Content)

// The sidebar driven with clicks and keys over the real state object and the fake servers.
class TestStartupListView final : public QObject
{
    Q_OBJECT

private slots:
    void contentFollowsState_data();
    void contentFollowsState();
    void contentAreaThroughScansAndFailures();
    void tricklingScanCanBeGivenUpOrRestarted();
    void resultRowAndClearSearch();
    void slugSubmission();
    void blankSlugDoesNothing();
    void scanReadsFieldsWhenItRunsAndClearsSlug();
    void scanLeavesTheFocusInTheList_data();
    void scanLeavesTheFocusInTheList();
    void nextPageAppendsRows();
    void loadMoreOnlyWithoutSlugText();
    void loadMoreIsAButtonAtTheEndOfTheList();
    void footerScrollsWithTheRows();
    void footerReadsAsTheListsEnd();
    void listKeys_data();
    void listKeys();
    void clicksAndArrowKeysSelect();
    void homeEndAndPageKeysSelect();
    void rowsAreAccessible();
    void listReadsRowsThenTheFooter();
    void listTreeFollowsTheModel_data();
    void listTreeFollowsTheModel();
    void pickedRowReadsAsSelected();
    void focusShowsOnThePickedRow_data();
    void focusShowsOnThePickedRow();
    void logosDownloadOncePerUrlWithoutTheKey();
    void rowsWithoutAUsableIconShowTheSymbol();
    void spinnerClockTicksOnlyWhileSpinnersArePainted();
    void selectionFadeRunsOnceFromTheOldRowToTheNew();
    void sortKeepsThePickedRowAndItsKeys();
    void filterNarrowsWhatIsLoadedAndMore();
    void categoriesComeFromTheLoadedRecords();
    void narrowSidebarKeepsChoicesReadable_data();
    void narrowSidebarKeepsChoicesReadable();
    void shortcutsReachTheFields();
    void orderControlsFitTheSidebar();
    void rememberedSelectionWaitsForItsRow();
    void screenshots();
};

void TestStartupListView::contentFollowsState_data()
{
    QTest::addColumn<bool>("isLoading");
    QTest::addColumn<bool>("hasError");
    QTest::addColumn<bool>("hasStartups");
    QTest::addColumn<StartupListView::Content>("content");

    using C = StartupListView::Content;
    // Read as an order of checks. A load with no rows shows Loading, even over an old error.
    // Otherwise an error shows, even over rows or a next page that is loading. Otherwise rows show
    // the List, with any next page loading beneath them. With none of these, the area is Empty.
    QTest::newRow("first load") << true << false << false << C::Loading;
    QTest::newRow("first load over an old error") << true << true << false << C::Loading;
    QTest::newRow("next page loads under the rows") << true << false << true << C::List;
    QTest::newRow("error over rows") << false << true << true << C::Error;
    QTest::newRow("error while a next page loads") << true << true << true << C::Error;
    QTest::newRow("error alone") << false << true << false << C::Error;
    QTest::newRow("rows") << false << false << true << C::List;
    QTest::newRow("nothing") << false << false << false << C::Empty;
}

void TestStartupListView::contentFollowsState()
{
    QFETCH(bool, isLoading);
    QFETCH(bool, hasError);
    QFETCH(bool, hasStartups);
    QFETCH(StartupListView::Content, content);
    // contentFor is a pure function, so no widget is built.
    QCOMPARE(StartupListView::contentFor(isLoading, hasError, hasStartups), content);
}

// A list answer that trickles in, a byte now and then, never ends on its own: the user gives the
// scan up with Esc, or starts a fresh one with "扫描".
void TestStartupListView::tricklingScanCanBeGivenUpOrRestarted()
{
    using C = StartupListView::Content;
    Sidebar sidebar;
    // The head promises 5000 bytes, but the body comes as 40 single bytes 250 ms apart, about 10 s
    // in all. A scan answered by it cannot finish within the test's waits.
    FakeHttpScript trickle
        = FakeHttpScript::head(200, {{"Content-Type", "application/json"}, {"Content-Length", "5000"}});
    for (int i = 0; i < 40; ++i) {
        trickle.write("{").wait(250);
    }

    // Esc anywhere in the sidebar.
    sidebar.core.trustServer.enqueue(trickle);
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    // Loading shows once the click starts the request, and the request count confirms the server
    // has it.
    QTRY_COMPARE(sidebar.view->content(), C::Loading);
    QTRY_COMPARE(sidebar.apiRequests().size(), 1);
    // Esc in the slug field ends the load with no error and brings back Empty, and the server sees
    // its connection close.
    QTest::keyClick(sidebar.find<QLineEdit>(u"slugField"_s), Qt::Key_Escape);
    QTRY_VERIFY(!sidebar.core.viewModel.isLoading());
    QCOMPARE(sidebar.view->content(), C::Empty);
    QVERIFY(!sidebar.core.viewModel.errorMessage());
    QTRY_COMPARE(sidebar.core.trustServer.openConnectionCount(), 0);

    // "扫描" again while one trickles: the fresh scan's answer is what shows.
    sidebar.core.trustServer.enqueue(trickle);
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(sidebar.view->content(), C::Loading);
    QTRY_COMPARE(sidebar.apiRequests().size(), 2);
    // The ready answer is queued while the second trickle still runs. The next click sends a third
    // request, and that request's 50 rows are what the list shows.
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(50)));
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(sidebar.view->content(), C::List);
    QCOMPARE(sidebar.apiRequests().size(), 3);
    QCOMPARE(sidebar.core.viewModel.startups().size(), 50);
}

void TestStartupListView::contentAreaThroughScansAndFailures()
{
    Sidebar sidebar;
    using C = StartupListView::Content;
    // Nothing searched yet: the area says how to start rather than that nothing was found.
    QCOMPARE(sidebar.view->content(), C::Empty);
    // Before any scan, the empty area explains how to start rather than saying nothing matched.
    QCOMPARE(sidebar.find<QLabel>(u"emptyLabel"_s)->text(), beforeFirstScanText);
    QVERIFY(!sidebar.find<QWidget>(u"resultRow"_s)->isVisible());
    QVERIFY(sidebar.scanAction()->isEnabled());

    // A slow first page: the spinner replaces the content; "扫描" stays there to start afresh.
    sidebar.core.trustServer.enqueue(
        FakeHttpScript().wait(300).append(FakeHttpScript::json(200, sidebar.page(50))));
    // The answer is held back 300 ms, long enough to see Loading.
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(sidebar.view->content(), C::Loading);
    QCOMPARE(sidebar.find<QLabel>(u"loadingLabel"_s)->text(), u"正在扫描优质案例..."_s);
    // The button stays usable during the load, so a new scan can replace the running one.
    QVERIFY(sidebar.scanButton()->isEnabled());

    QTRY_COMPARE(sidebar.view->content(), C::List);
    QVERIFY(sidebar.scanAction()->isEnabled());
    QVERIFY(sidebar.find<QWidget>(u"resultRow"_s)->isVisible());
    // The service's total, and how many of them the list shows.
    QCOMPARE(sidebar.find<QLabel>(u"resultLabel"_s)->text(), u"共找到 137 个案例，显示 50 个"_s);
    // With no slug text and many records, clearSearchButton stays hidden.
    QVERIFY(!sidebar.find<QPushButton>(u"clearSearchButton"_s)->isVisible());

    // A failing next page: the rows stay while it loads, then the message replaces them.
    sidebar.core.trustServer.enqueue(FakeHttpScript().wait(300).append(FakeHttpScript::response(500, "")));
    // Page 2 fails with status 500 after 300 ms. The button is held in a QPointer so the check
    // below can tell whether it still exists.
    QPointer<QPushButton> more = sidebar.loadMoreButton();
    QVERIFY(more);
    sidebar.list->scrollToBottom();
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(sidebar.core.viewModel.isLoading());
    QCOMPARE(sidebar.view->content(), C::List);
    // Disabled while its page loads, so it cannot be pressed twice.
    QVERIFY(!more->isEnabled());
    QTRY_COMPARE(sidebar.view->content(), C::Error);
    QCOMPARE(sidebar.find<QLabel>(u"errorLabel"_s)->text(), loadFailed);
    // The failure replaces the area but keeps the 50 loaded records in the view model.
    QCOMPARE(sidebar.core.viewModel.startups().size(), 50);

    // A scan that finds nothing shows the empty message and no count.
    QVERIFY(sidebar.scan(sidebar.page(0, 0, 0, 1, false)));
    QCOMPARE(sidebar.view->content(), C::Empty);
    QCOMPARE(sidebar.find<QLabel>(u"emptyLabel"_s)->text(), emptyText);
    QVERIFY(!sidebar.find<QWidget>(u"resultRow"_s)->isVisible());
}

void TestStartupListView::resultRowAndClearSearch()
{
    Sidebar sidebar;
    // Lookups get the one sample record. List requests get two records, with a total of 2 and no
    // page after.
    sidebar.core.trustServer.setHandler([&sidebar](const RecordedRequest& request) {
        if (isLookup(request)) {
            return FakeHttpScript::json(200, sidebar.single());
        }
        return FakeHttpScript::json(200, sidebar.page(2, 0, 2, 1, false));
    });
    QPushButton* clear = sidebar.find<QPushButton>(u"clearSearchButton"_s);
    QLineEdit* slug = sidebar.field(u"slugField"_s);

    // Two records: no "清除搜索", whatever the slug field holds.
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(sidebar.core.viewModel.startups().size(), 2);
    // Slug text alone does not offer clearing while two records show.
    QTest::keyClicks(slug, u"brisklet"_s);
    QCOMPARE(sidebar.find<QLabel>(u"resultLabel"_s)->text(), u"共找到 2 个案例"_s);
    QVERIFY(!clear->isVisible());

    // One record found by its slug, slug text present: offered.
    QTest::keyClick(slug, Qt::Key_Return);
    // Return in the slug field looks the record up. One record found while slug text is present
    // makes the clear button appear.
    QTRY_COMPARE(sidebar.core.viewModel.startups().size(), 1);
    QCOMPARE(sidebar.find<QLabel>(u"resultLabel"_s)->text(), u"共找到 1 个案例"_s);
    QVERIFY(clear->isVisible());
    // Emptying the field takes it away again.
    slug->clear();
    // The button follows the field's text: hidden when the field is emptied, shown again when text
    // is typed.
    QVERIFY(!clear->isVisible());
    QTest::keyClicks(slug, u"brisklet"_s);
    QVERIFY(clear->isVisible());

    const auto before = sidebar.apiRequests().size();
    // The focus goes to a revenue field first, so the check after the click shows that clearing
    // also moves the focus out of the filter fields.
    sidebar.field(u"minRevenueField"_s)->setFocus();
    QTest::mouseClick(clear, Qt::LeftButton);
    QCOMPARE(slug->text(), QString());
    QVERIFY(!sidebar.view->isFilterFocused());
    // Clearing empties the slug field and sends a list request, whose path has no slug. That
    // request brings back the two records and hides the button.
    QTRY_COMPARE(sidebar.apiRequests().size(), before + 1);
    QCOMPARE(sidebar.apiRequests().constLast().path(), QByteArray("/api/v1/startups"));
    QTRY_COMPARE(sidebar.core.viewModel.startups().size(), 2);
    QVERIFY(!clear->isVisible());
}

void TestStartupListView::slugSubmission()
{
    Sidebar sidebar;
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.single()));
    QLineEdit* slug = sidebar.field(u"slugField"_s);
    QLineEdit* min = sidebar.field(u"minRevenueField"_s);
    min->setText(u"250"_s);
    // The request path carries the text trimmed and in lower case, so this text reaches the server
    // as /api/v1/startups/brisklet.
    slug->setText(u"  Brisklet\n"_s);
    // The field's own text as stored, which the submission must leave as it was.
    const QString typed = slug->text();
    slug->setFocus();
    QTest::keyClick(slug, Qt::Key_Return);

    QTRY_COMPARE(sidebar.apiRequests().size(), 1);
    QCOMPARE(sidebar.apiRequests().constFirst().path(), QByteArray("/api/v1/startups/brisklet"));
    QCOMPARE(slug->text(), typed);
    QVERIFY(slug->hasFocus());
    // Submitting leaves the revenue fields untouched and the focus in the slug field.
    QCOMPARE(min->text(), u"250"_s);

    // The lookup selects the record, and its single row is highlighted as the detail pane's.
    QTRY_VERIFY(sidebar.core.viewModel.selectedStartup().has_value());
    QCOMPARE(sidebar.core.viewModel.selectedStartup()->slug, u"brisklet"_s);
    QCOMPARE(sidebar.view->selectionSlug(), std::optional(u"brisklet"_s));
    QTRY_VERIFY(sidebar.isHighlighted(0));
}

void TestStartupListView::blankSlugDoesNothing()
{
    Sidebar sidebar;
    QLineEdit* slug = sidebar.field(u"slugField"_s);
    // An empty string, spaces, a tab with a newline, and the ideographic space U+3000 all count as
    // blank, so none of them sends a lookup.
    for (const QString& blank : {QString(), u"   "_s, u" \t \n"_s, u"\u3000"_s}) {
        slug->setText(blank);
        QTest::keyClick(slug, Qt::Key_Return);
    }
    // The next request the server sees is the scan that follows.
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(3, 0, 3, 1, false)));
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    QTRY_COMPARE(sidebar.apiRequests().size(), 1);
    // The only recorded request is the list scan, so none of the blanks went out.
    QCOMPARE(sidebar.apiRequests().constFirst().path(), QByteArray("/api/v1/startups"));
}

void TestStartupListView::scanReadsFieldsWhenItRunsAndClearsSlug()
{
    Sidebar sidebar;
    sidebar.core.trustServer.setHandler([&sidebar](const RecordedRequest&) {
        // Every request gets the same five-record page.
        return FakeHttpScript::json(200, sidebar.page(5, 0, 5, 1, false));
    });
    QLineEdit* min = sidebar.field(u"minRevenueField"_s);
    QLineEdit* max = sidebar.field(u"maxRevenueField"_s);
    QLineEdit* slug = sidebar.field(u"slugField"_s);
    // The fields' defaults and placeholders as the view builds them.
    QCOMPARE(min->text(), u"0"_s);
    QCOMPARE(max->text(), u"1000"_s);
    QCOMPARE(min->placeholderText(), u"Min"_s);
    QCOMPARE(max->placeholderText(), u"Max"_s);

    // Return in a revenue field scans with both texts and lets go of the focus.
    QTest::keyClicks(slug, u"nimbus"_s);
    min->setFocus();
    min->selectAll();
    QTest::keyClicks(min, u"5"_s);
    max->selectAll();
    QTest::keyClicks(max, u"50"_s);
    // The filter fields hold the focus while being edited.
    QVERIFY(sidebar.view->isFilterFocused());
    QTest::keyClick(max, Qt::Key_Return);
    QVERIFY(!sidebar.view->isFilterFocused());
    QCOMPARE(slug->text(), QString());
    QTRY_COMPARE(sidebar.apiRequests().size(), 1);
    // The query carries each field's number times 100: min 5 becomes 500 and max 50 becomes 5000.
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"minRevenue"_s), u"500"_s);
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"maxRevenue"_s), u"5000"_s);
    // Waits for idle here, so the next request counted is the one applyFilters sends.
    QVERIFY(sidebar.waitIdle());

    // The texts are read when the load starts, not when it is asked for.
    sidebar.view->applyFilters();
    // Set after applyFilters asked for the load; the query below still carries these values.
    min->setText(u"7"_s);
    max->setText(u"not a number"_s);
    QTRY_COMPARE(sidebar.apiRequests().size(), 2);
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"minRevenue"_s), u"700"_s);
    // Min 7 gives 700, and the max that is not a number gives 100000.
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"maxRevenue"_s), u"100000"_s);
    QVERIFY(sidebar.waitIdle());

    // "扫描" empties the slug field too.
    QTest::keyClicks(slug, u"tally"_s);
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    // The slug field is emptied as soon as the click happens, before the answer arrives.
    QCOMPARE(slug->text(), QString());
    QTRY_COMPARE(sidebar.apiRequests().size(), 3);
    QCOMPARE(sidebar.apiRequests().constLast().path(), QByteArray("/api/v1/startups"));
}

void TestStartupListView::scanLeavesTheFocusInTheList_data()
{
    QTest::addColumn<QString>("from"); // the widget holding the focus when the scan starts
    QTest::addColumn<int>("key"); // 0: a click on "扫描"
    QTest::newRow("扫描 clicked from the list") << u"startupList"_s << 0;
    QTest::newRow("扫描 clicked from the slug field") << u"slugField"_s << 0;
    QTest::newRow("Return in the minimum field") << u"minRevenueField"_s << int(Qt::Key_Return);
    QTest::newRow("Return in the maximum field") << u"maxRevenueField"_s << int(Qt::Key_Return);
    QTest::newRow("F5 in the slug field") << u"slugField"_s << int(Qt::Key_F5);
}

// Each data row starts with the focus in one widget and scans by click or by key. The focus must
// leave the fields while the list loads and land in the list once rows arrive, so typed keys never
// edit a field.
void TestStartupListView::scanLeavesTheFocusInTheList()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    Sidebar sidebar;
    // Key clicks and focus checks need the window to be active.
    sidebar.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sidebar.view.get()));
    QVERIFY(sidebar.scan(sidebar.page(5, 0, 5, 1, false)));
    // Row 1 is picked before the scan under test.
    sidebar.clickRow(1);
    QLineEdit* min = sidebar.field(u"minRevenueField"_s);
    QLineEdit* max = sidebar.field(u"maxRevenueField"_s);
    QLineEdit* slug = sidebar.field(u"slugField"_s);
    // True while any of the three fields holds the focus.
    const auto fieldHasFocus = [&] { return min->hasFocus() || max->hasFocus() || slug->hasFocus(); };
    const auto typeIntoFocus = [](const QString& text) {
        // Types into whatever holds the focus, so keys go where a user's keys would go.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClicks(focus, text);
    };

    auto* start = sidebar.find<QWidget>(from);
    start->setFocus();
    QVERIFY(start->hasFocus());
    // Delayed 300 ms, so that the Loading state can be seen and typed into.
    sidebar.core.trustServer.enqueue(
        FakeHttpScript().wait(300).append(FakeHttpScript::json(200, sidebar.page(5, 0, 5, 1, false))));
    if (key == 0) {
        QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    } else {
        // Sends Key_F5 or Key_Return to the starting widget, as the data row gives.
        QTest::keyClick(start, Qt::Key(key));
    }
    // Keys typed while the list loads edit no field.
    QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::Loading);
    QVERIFY(!fieldHasFocus());
    typeIntoFocus(u"9"_s);
    QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::List);
    QVERIFY(sidebar.list->hasFocus());
    typeIntoFocus(u"9"_s);
    // Both 9s went elsewhere: the fields keep their defaults and the slug field stays empty.
    QCOMPARE(min->text(), u"0"_s);
    QCOMPARE(max->text(), u"1000"_s);
    QCOMPARE(slug->text(), QString());

    // The keys go on in the list.
    typeIntoFocus(u" "_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Down ends on startup-2, so the keys reached the list and not a field.
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-2"_s);

    // A scan that fails leaves the focus out of the fields too, and the next one that finds
    // startups brings it back to the list.
    sidebar.core.trustServer.enqueue(FakeHttpScript::response(500, ""));
    // F5 goes to the focused widget, which is the list by now. A 500 answer gives Error, with no
    // field focused.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::Error);
    QVERIFY(!fieldHasFocus());
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(5, 0, 5, 1, false)));
    // The next scan that returns records brings the focus back to the list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::List);
    QVERIFY(sidebar.list->hasFocus());
}

void TestStartupListView::nextPageAppendsRows()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    QAbstractItemModel* model = sidebar.list->model();
    QCOMPARE(model->rowCount(), 50);
    // isVisibleTo is used because the footer button can be scrolled out of the viewport while
    // still shown.
    QVERIFY(sidebar.loadMoreButton()->isVisibleTo(sidebar.list));

    // Pick a row near the end, then ask for the next page from the bottom of the list.
    sidebar.clickRow(47);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-47"_s);
    QPointer<QPushButton> more = sidebar.loadMoreButton();
    QVERIFY(more);
    sidebar.list->scrollToBottom();
    QScrollBar* scroll = sidebar.list->verticalScrollBar();
    // The scroll value at the end of the list, which must be kept after the page arrives.
    const int position = scroll->value();
    QVERIFY(position > 0);

    // A next page must insert rows, never reset the model.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    // The 200 ms delay makes the loading button observable.
    sidebar.core.trustServer.enqueue(
        FakeHttpScript().wait(200).append(FakeHttpScript::json(200, sidebar.page(50, 50, 137, 2, true))));
    QTest::mouseClick(more, Qt::LeftButton);
    QTRY_VERIFY(sidebar.core.viewModel.isLoading());
    // While loading, the button is disabled and shows no text, and the content stays List.
    QVERIFY(!more->isEnabled());
    QVERIFY(more->text().isEmpty());
    QVERIFY(more->findChild<QWidget*>()->isVisible()); // the spinner
    QCOMPARE(sidebar.view->content(), StartupListView::Content::List);

    QVERIFY(sidebar.waitIdle());
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"page"_s), u"2"_s);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(inserted.count(), 1);
    // rowsInserted's arguments are the parent, the first row and the last row, so this is one
    // insertion of rows 50 to 99.
    QCOMPARE(inserted.constFirst().at(1).toInt(), 50);
    QCOMPARE(inserted.constFirst().at(2).toInt(), 99);
    QCOMPARE(model->rowCount(), 100);
    // Position labels count from one and end with a period: row 0 is "1.", row 50 is "51.", row 99
    // is "100.".
    QCOMPARE(model->index(0, 0).data(StartupListModel::PositionLabelRole).toString(), u"1."_s);
    QCOMPARE(model->index(50, 0).data(StartupListModel::PositionLabelRole).toString(), u"51."_s);
    QCOMPARE(model->index(99, 0).data(StartupListModel::PositionLabelRole).toString(), u"100."_s);

    QCoreApplication::processEvents(); // the list lays the new rows out
    // The scroll position, the pick and its highlight stay where they were, and no neighbour takes
    // the highlight.
    QCOMPARE(scroll->value(), position);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-47"_s);
    QVERIFY(sidebar.isHighlighted(47));
    QVERIFY(!sidebar.isHighlighted(46));
    // Once idle, the button is enabled again and its text is back.
    QTRY_VERIFY(sidebar.loadMoreButton() && sidebar.loadMoreButton()->isEnabled());
    QVERIFY(!sidebar.loadMoreButton()->text().isEmpty());
}

void TestStartupListView::loadMoreOnlyWithoutSlugText()
{
    Sidebar sidebar;
    // Ten records out of 137, with a page after them.
    QVERIFY(sidebar.scan(sidebar.page(10, 0, 137, 1, true)));
    QPushButton* more = sidebar.loadMoreButton();
    QVERIFY(more->isVisible());
    QCOMPARE(more->text(), u"加载更多案例"_s);

    // Any slug text hides the button, and emptying the field shows it again.
    QTest::keyClicks(sidebar.field(u"slugField"_s), u"n"_s);
    QVERIFY(!more->isVisible());
    sidebar.field(u"slugField"_s)->clear();
    QVERIFY(more->isVisible());

    // The last page has none.
    QVERIFY(sidebar.scan(sidebar.page(10, 0, 10, 1, false)));
    // The same button object, now hidden because the answer said no page follows.
    QVERIFY(!more->isVisible());
    QCOMPARE(sidebar.list->model()->rowCount(), 10);
}

void TestStartupListView::loadMoreIsAButtonAtTheEndOfTheList()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    QPushButton* more = sidebar.loadMoreButton();
    // Screen readers find a Button whose name is its label text.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(more);
    QVERIFY(button);
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), u"加载更多案例"_s);

    // Below the last row, as tall as a row, out of sight until the list is scrolled to its end.
    QWidget* viewport = sidebar.list->viewport();
    const auto footerRect = [&] {
        // The footer is the button's parent, mapped into viewport coordinates.
        return QRect(more->parentWidget()->mapTo(viewport, QPoint()), more->parentWidget()->size());
    };
    const QRect lastRow = sidebar.list->visualRect(sidebar.list->model()->index(49, 0));
    // The footer begins on the pixel after row 49 ends and is exactly one row tall. It lies
    // outside the viewport before scrolling.
    QCOMPARE(footerRect().top(), lastRow.bottom() + 1);
    QCOMPARE(footerRect().height(), lastRow.height());
    QVERIFY(!viewport->rect().intersects(footerRect()));
    sidebar.list->scrollToBottom();
    QCoreApplication::processEvents();
    // At the end of the scroll range, the footer's bottom is the viewport's last row of pixels,
    // and the footer still follows row 49 directly.
    QCOMPARE(footerRect().bottom(), viewport->rect().bottom());
    QCOMPARE(footerRect().top(), sidebar.list->visualRect(sidebar.list->model()->index(49, 0)).bottom() + 1);

    // Reached with Tab from the list, pressed with Space; the list takes the focus back while
    // the button waits for the page.
    sidebar.clickRow(49);
    QVERIFY(sidebar.list->hasFocus());
    // Tab moves from the list to the button.
    QTest::keyClick(sidebar.list, Qt::Key_Tab);
    QVERIFY(more->hasFocus());
    sidebar.core.trustServer.enqueue(
        FakeHttpScript().wait(200).append(FakeHttpScript::json(200, sidebar.page(50, 50, 137, 2, true))));
    QTest::keyClick(more, Qt::Key_Space);
    QTRY_VERIFY(sidebar.core.viewModel.isLoading());
    QVERIFY(!more->isEnabled());
    // While the page loads, the focus goes back to the list. Afterwards the button is enabled, 100
    // rows show and the pick stays on row 49.
    QVERIFY(sidebar.list->hasFocus());
    QVERIFY(sidebar.waitIdle());
    QCOMPARE(sidebar.list->model()->rowCount(), 100);
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"page"_s), u"2"_s);
    QVERIFY(more->isEnabled());
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-49"_s);
}

void TestStartupListView::footerScrollsWithTheRows()
{
    // Fixed sizes, so the expected geometry can be computed.
    constexpr int rowHeight = 30;
    constexpr int footerHeight = 45;
    FooterListView list;
    QStringListModel model;
    QStringList rows;
    for (int row = 0; row < 20; ++row) {
        rows.append(u"row %1"_s.arg(row));
    }
    model.setStringList(rows);
    list.setModel(&model);
    list.setUniformItemSizes(true);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The style sheet makes each of the 20 items 30 px high.
    list.setStyleSheet(u"QListView::item { height: %1px; }"_s.arg(rowHeight));
    auto* footer = new QLabel(u"end"_s);
    footer->setMinimumHeight(footerHeight);
    footer->setMaximumHeight(footerHeight);
    list.setFooter(footer);
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    QScrollBar* scroll = list.verticalScrollBar();
    // The height of all the rows: the bottom of the last row in viewport coordinates, plus 1, plus
    // the per-pixel scroll offset. This gives the same total at any scroll position.
    const int rowsHeight = list.visualRect(model.index(19, 0)).bottom() + 1 + scroll->value();
    const int viewportHeight = list.viewport()->height();
    // The scroll range covers the rows and the footer. For example, 600 px of rows, a 45 px footer
    // and a 200 px viewport give a maximum of 445.
    QTRY_COMPARE(scroll->maximum(), rowsHeight + footerHeight - viewportHeight);
    for (const int value : {0, 100, scroll->maximum()}) {
        scroll->setValue(value);
        // At each scroll value the footer sits right under the rows, shifted up by that value. It
        // is as wide as the viewport and 45 px tall.
        QCOMPARE(footer->geometry(), QRect(0, rowsHeight - value, list.viewport()->width(), footerHeight));
    }
    // Scrolled to the maximum, the footer's bottom is the viewport's last pixel.
    QCOMPARE(footer->geometry().bottom(), viewportHeight - 1);

    // Hidden, it takes no room; shown again, it does.
    footer->hide();
    QCOMPARE(scroll->maximum(), rowsHeight - viewportHeight);
    footer->show();
    QCOMPARE(scroll->maximum(), rowsHeight + footerHeight - viewportHeight);

    // Rows added below: the footer moves down with the end of the list.
    rows.append(u"row 20"_s);
    model.setStringList(rows);
    QTRY_COMPARE(scroll->maximum(), rowsHeight + rowHeight + footerHeight - viewportHeight);
    scroll->setValue(0);
    // At the top, the footer now starts one row lower: rowsHeight plus 30.
    QCOMPARE(footer->geometry().top(), rowsHeight + rowHeight);
}

// Any footer list reads as its rows, then its footer, and what is in the footer leads up to the
// list; the rows' interfaces go with the view.
void TestStartupListView::footerReadsAsTheListsEnd()
{
    // Held in a unique_ptr so the view can be destroyed early, to check that its row interfaces go
    // with it.
    auto list = std::make_unique<FooterListView>();
    QStandardItemModel model;
    for (int row = 0; row < 20; ++row) {
        model.appendRow(new QStandardItem(u"row %1"_s.arg(row)));
    }
    // Row 1 gets its own accessible text and description, which its interface must report in place
    // of the display text.
    model.item(1)->setData(u"the second row"_s, Qt::AccessibleTextRole);
    model.item(1)->setData(u"below the first"_s, Qt::AccessibleDescriptionRole);
    list->setModel(&model);
    auto* footer = new QWidget;
    auto* more = new QPushButton(u"more"_s, footer);
    // Made before the list takes the footer, as Qt does when it tells a screen reader of a widget.
    QVERIFY(QAccessible::queryAccessibleInterface(footer));
    list->setFooter(footer);
    list->resize(200, 200);
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));

    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(list.get());
    // Twenty rows plus the footer.
    QCOMPARE(accessible->childCount(), 21);
    QCOMPARE(accessible->child(0)->text(QAccessible::Name), u"row 0"_s);
    QCOMPARE(accessible->child(1)->text(QAccessible::Name), u"the second row"_s);
    QCOMPARE(accessible->child(1)->text(QAccessible::Description), u"below the first"_s);
    QVERIFY(!accessible->child(0)->state().invisible);
    // A row outside the viewport reads as invisible but is still a child.
    QVERIFY(accessible->child(19)->state().invisible); // scrolled out of the viewport
    QAccessibleInterface* end = accessible->child(20);
    QCOMPARE(end->object(), footer);
    QCOMPARE(end->parent(), accessible);
    // The button inside the footer leads up to the footer's interface.
    QCOMPARE(QAccessible::queryAccessibleInterface(more)->parent(), end);

    QList<QAccessible::Id> rows;
    for (int row = 0; row < 20; ++row) {
        rows << QAccessible::uniqueId(accessible->child(row));
    }
    // Destroying the view must drop every row interface, so none of the saved ids resolves
    // afterwards.
    list.reset();
    for (const QAccessible::Id row : std::as_const(rows)) {
        QVERIFY(!QAccessible::accessibleInterface(row));
    }
}

void TestStartupListView::listKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<int>("row"); // -1: none

    // Each row gives the key and modifiers, the current and picked rows (-1 for none), the row
    // count and rows per page, whether the key belongs to the list, and the row it leads to.
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    QTest::newRow("down from the current row") << int(Qt::Key_Down) << none << 2 << -1 << 5 << 3 << true << 3;
    QTest::newRow("up from the current row") << int(Qt::Key_Up) << none << 2 << 4 << 5 << 3 << true << 1;
    QTest::newRow("down stops at the last row")
        << int(Qt::Key_Down) << none << 4 << -1 << 5 << 3 << true << 4;
    QTest::newRow("up stops at the first row") << int(Qt::Key_Up) << none << 0 << -1 << 5 << 3 << true << 0;
    QTest::newRow("down from nowhere picks the first row")
        << int(Qt::Key_Down) << none << -1 << -1 << 5 << 3 << true << 0;
    QTest::newRow("up from nowhere picks the first row")
        << int(Qt::Key_Up) << none << -1 << -1 << 5 << 3 << true << 0;
    // With no current row the step starts from the picked one, so Down from 3 gives 4.
    QTest::newRow("steps from the picked row without a current one")
        << int(Qt::Key_Down) << none << -1 << 3 << 5 << 3 << true << 4;
    // Current row 7 lies past the five rows, so the picked row 2 is the start and Up gives 1.
    QTest::newRow("a current row out of range counts as none")
        << int(Qt::Key_Up) << none << 7 << 2 << 5 << 3 << true << 1;
    // Picked row 9 is out of range as well, so Down from nothing picks the first row.
    QTest::newRow("a picked row out of range counts as none")
        << int(Qt::Key_Down) << none << -1 << 9 << 5 << 3 << true << 0;
    QTest::newRow("keypad arrow") << int(Qt::Key_Down) << keypad << 1 << -1 << 5 << 3 << true << 2;
    QTest::newRow("space picks the current row")
        << int(Qt::Key_Space) << none << 2 << 0 << 5 << 3 << true << 2;
    QTest::newRow("return picks the current row")
        << int(Qt::Key_Return) << none << 3 << -1 << 5 << 3 << true << 3;
    QTest::newRow("keypad enter picks the current row")
        << int(Qt::Key_Enter) << keypad << 3 << -1 << 5 << 3 << true << 3;
    // Return acts only on the current row; the picked row is not used for it.
    QTest::newRow("return without a current row picks nothing")
        << int(Qt::Key_Return) << none << -1 << 2 << 5 << 3 << true << -1;
    // With no rows nothing is targeted, though the key still counts as the list's.
    QTest::newRow("an empty list moves nothing")
        << int(Qt::Key_Down) << none << -1 << -1 << 0 << 3 << true << -1;
    // A page step adds rowsPerPage, so 2 + 5 = 7; Page Up from 12 likewise gives 7.
    QTest::newRow("page down steps a page")
        << int(Qt::Key_PageDown) << none << 2 << -1 << 20 << 5 << true << 7;
    QTest::newRow("page up steps a page") << int(Qt::Key_PageUp) << none << 12 << -1 << 20 << 5 << true << 7;
    // 17 + 5 = 22 is clamped to row 19, and 3 - 5 is clamped to row 0.
    QTest::newRow("page down stops at the last row")
        << int(Qt::Key_PageDown) << none << 17 << -1 << 20 << 5 << true << 19;
    QTest::newRow("page up stops at the first row")
        << int(Qt::Key_PageUp) << none << 3 << -1 << 20 << 5 << true << 0;
    QTest::newRow("page down from the picked row")
        << int(Qt::Key_PageDown) << none << -1 << 4 << 20 << 5 << true << 9;
    QTest::newRow("page down from nowhere picks the first row")
        << int(Qt::Key_PageDown) << none << -1 << -1 << 20 << 5 << true << 0;
    // A rowsPerPage of 0 still moves one row, from 2 to 3.
    QTest::newRow("a page of less than a row steps one")
        << int(Qt::Key_PageDown) << none << 2 << -1 << 20 << 0 << true << 3;
    QTest::newRow("home picks the first row") << int(Qt::Key_Home) << none << 12 << 3 << 20 << 5 << true << 0;
    QTest::newRow("end picks the last row") << int(Qt::Key_End) << none << -1 << -1 << 20 << 5 << true << 19;
    QTest::newRow("keypad end") << int(Qt::Key_End) << keypad << 2 << -1 << 20 << 5 << true << 19;
    QTest::newRow("home in an empty list moves nothing")
        << int(Qt::Key_Home) << none << -1 << -1 << 0 << 5 << true << -1;
    // Ctrl, Shift and keys outside the set are left to the view: not handled, and no target.
    QTest::newRow("ctrl+end is not the list's")
        << int(Qt::Key_End) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << -1 << 20 << 5 << false
        << -1;
    QTest::newRow("shift+down is not the list's")
        << int(Qt::Key_Down) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 2 << -1 << 5 << 3 << false << -1;
    QTest::newRow("ctrl+up is not the list's")
        << int(Qt::Key_Up) << Qt::KeyboardModifiers(Qt::ControlModifier) << 2 << -1 << 5 << 3 << false << -1;
    QTest::newRow("a letter is not the list's") << int(Qt::Key_A) << none << 2 << -1 << 5 << 3 << false << -1;
    QTest::newRow("tab is not the list's") << int(Qt::Key_Tab) << none << 2 << -1 << 5 << 3 << false << -1;
}

void TestStartupListView::listKeys()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, current);
    QFETCH(int, picked);
    QFETCH(int, rowCount);
    QFETCH(int, rowsPerPage);
    QFETCH(bool, handled);
    QFETCH(int, row);
    // isListKey and targetRow are checked together, so a key that is not handled must also give no
    // target.
    QCOMPARE(ListKeyNavigation::isListKey(key, modifiers), handled);
    // The rows are passed as a pair, current first and picked second.
    const std::optional<int> target
        = ListKeyNavigation::targetRow(key, modifiers, {current, picked}, rowCount, rowsPerPage);
    QCOMPARE(target.value_or(-1), row);
}

void TestStartupListView::clicksAndArrowKeysSelect()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(5, 0, 5, 1, false)));
    AppViewModel& viewModel = sidebar.core.viewModel;

    sidebar.clickRow(2);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-2"_s);
    QCOMPARE(viewModel.selectedStartup()->slug, u"startup-2"_s);
    QVERIFY(sidebar.isHighlighted(2));
    QVERIFY(!sidebar.isHighlighted(1));
    // A click gives the list the focus as well as the pick.
    QVERIFY(sidebar.list->hasFocus());

    // A row counts as selected when the view's slug, the view model's pick and the highlight all
    // agree on it.
    const auto expectSelected = [&](int row) {
        const QString slug = u"startup-%1"_s.arg(row);
        return sidebar.view->selectionSlug() == slug && viewModel.selectedStartup()->slug == slug
            && sidebar.isHighlighted(row);
    };
    QTest::keyClick(sidebar.list, Qt::Key_Down);
    QVERIFY(expectSelected(3));
    QTest::keyClick(sidebar.list, Qt::Key_Up);
    QTest::keyClick(sidebar.list, Qt::Key_Up);
    QVERIFY(expectSelected(1));
    QTest::keyClick(sidebar.list, Qt::Key_Up);
    QTest::keyClick(sidebar.list, Qt::Key_Up);
    QVERIFY(expectSelected(0));
    // Six Downs from row 0 stop at the last row, 4.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(sidebar.list, Qt::Key_Down);
    }
    QVERIFY(expectSelected(4));
    // The picked record equals the view model's fifth record, not just its slug.
    QCOMPARE(viewModel.selectedStartup(), viewModel.startups().at(4));

    // Clicking empty parts of a row selects it too.
    const QRect row1 = sidebar.list->visualRect(sidebar.list->model()->index(1, 0));
    // A point 20 px from the right edge and 8 px from the bottom of row 1.
    QTest::mouseClick(
        sidebar.list->viewport(), Qt::LeftButton, {}, QPoint(row1.right() - 20, row1.bottom() - 8));
    QVERIFY(expectSelected(1));
}

void TestStartupListView::homeEndAndPageKeysSelect()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 50, 1, false)));
    AppViewModel& viewModel = sidebar.core.viewModel;
    const int rowHeight = sidebar.list->visualRect(sidebar.list->model()->index(0, 0)).height();
    // The number of whole rows that fit in the viewport, for example 10 for a 600 px viewport and
    // 60 px rows.
    const int page = sidebar.list->viewport()->height() / rowHeight;
    // Keeps the page steps below inside the 50 rows and different from single steps.
    QVERIFY(page > 1 && page < 20);

    sidebar.clickRow(2);
    // Also requires the row to lie wholly in the viewport, so every move must scroll to it.
    const auto expectSelected = [&](int row) {
        const QString slug = u"startup-%1"_s.arg(row);
        const QRect shown = sidebar.list->visualRect(sidebar.list->model()->index(row, 0));
        return sidebar.view->selectionSlug() == slug && viewModel.selectedStartup()->slug == slug
            && sidebar.isHighlighted(row) && sidebar.list->viewport()->rect().contains(shown);
    };
    QTest::keyClick(sidebar.list, Qt::Key_End);
    QVERIFY(expectSelected(49));
    QTest::keyClick(sidebar.list, Qt::Key_PageUp);
    // One page up from the last row lands on 49 minus page.
    QVERIFY(expectSelected(49 - page));
    QTest::keyClick(sidebar.list, Qt::Key_Home);
    QVERIFY(expectSelected(0));
    QTest::keyClick(sidebar.list, Qt::Key_PageDown);
    QVERIFY(expectSelected(page));
    QTest::keyClick(sidebar.list, Qt::Key_PageUp);
    QTest::keyClick(sidebar.list, Qt::Key_PageUp);
    // Two pages up from row page would pass row 0, so they are clamped there.
    QVERIFY(expectSelected(0));
    QTest::keyClick(sidebar.list, Qt::Key_End, Qt::KeypadModifier);
    QVERIFY(expectSelected(49));
    QTest::keyClick(sidebar.list, Qt::Key_PageDown);
    // Page Down on the last row stays on it.
    QVERIFY(expectSelected(49));
}

void TestStartupListView::rowsAreAccessible()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(25, 0, 25, 1, false)));
    // The list's accessible name for screen readers.
    QCOMPARE(sidebar.list->accessibleName(), u"项目列表"_s);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    QVERIFY(list);
    // At least the 25 rows; the footer may add one more child.
    QVERIFY(list->childCount() >= 25);

    // Row 24: growth -20 + 24 * 1.25 = 10, badge "+10%".
    const Startup startup = SampleStartups::listStartup(24);
    QString text;
    for (int i = 0; i < list->childCount(); ++i) {
        const QString name = list->child(i)->text(QAccessible::Name);
        // The row's name begins with the record's name, and the growth and revenue figures follow
        // in the same text.
        if (name.startsWith(startup.name)) {
            text = name;
        }
    }
    QVERIFY2(text.contains(u"+10%"_s), qPrintable(text));
    // The 30-day revenue appears with its label and dollar sign.
    QVERIFY2(text.contains(u"30d: $"_s), qPrintable(text));
}

// A screen reader walks the list's rows in order, then the footer with the real "加载更多案例"
// button; every child leads back up to the list, and both can be pressed.
void TestStartupListView::listReadsRowsThenTheFooter()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(5, 0, 137, 1, true)));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::List);
    // Five rows plus the footer, since the answer says a page follows.
    QCOMPARE(list->childCount(), 6);
    for (int row = 0; row < 5; ++row) {
        QAccessibleInterface* child = list->child(row);
        QVERIFY(child);
        QCOMPARE(child->role(), QAccessible::ListItem);
        QCOMPARE(child->text(QAccessible::Name),
            sidebar.list->model()->index(row, 0).data(Qt::AccessibleTextRole).toString());
        QCOMPARE(child->parent(), list);
        QCOMPARE(list->indexOfChild(child), row);
        // Each row also reports its index through the table cell interface.
        QCOMPARE(child->tableCellInterface()->rowIndex(), row);
        // Asked twice, the list returns the same interface, so its id stays valid.
        QCOMPARE(list->child(row), child); // kept, so its id holds
    }

    QPushButton* more = sidebar.loadMoreButton();
    QAccessibleInterface* footer = list->child(5);
    QVERIFY(footer);
    // The footer child is the button's parent widget, and its index comes right after the rows.
    QCOMPARE(footer->object(), more->parentWidget());
    QCOMPARE(footer->parent(), list);
    QCOMPARE(list->indexOfChild(footer), 5);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(more);
    QCOMPARE(button->parent(), footer);
    // The button is reachable by walking down from the footer.
    QVERIFY(AccessibleTree::walk(footer).contains(button));
    QCOMPARE(button->role(), QAccessible::Button);
    QCOMPARE(button->text(QAccessible::Name), u"加载更多案例"_s);

    // A row's press action picks it as a click does.
    list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-3"_s);
    // After the press, the interface reads row 3 as selected and as the table's only selected row.
    QVERIFY(list->child(3)->state().selected);
    QCOMPARE(list->tableInterface()->selectedRows(), QList<int> {3});

    // The button's press action loads the next page, which ends up above the footer.
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(5, 5, 137, 2, true)));
    // Page 2, with five more records, answers the button's press.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(sidebar.list->model()->rowCount(), 10);
    QVERIFY(sidebar.waitIdle());
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"page"_s), u"2"_s);
    QCOMPARE(list->childCount(), 11);
    QCOMPARE(list->child(9)->text(QAccessible::Name),
        sidebar.list->model()->index(9, 0).data(Qt::AccessibleTextRole).toString());
    // The new rows come before the footer, which keeps its interface at the new index 10.
    QCOMPARE(list->child(10), footer);

    // A hidden footer is no child.
    QTest::keyClicks(sidebar.field(u"slugField"_s), u"n"_s);
    // Slug text hides the footer, so it drops out of the children.
    QVERIFY(more->parentWidget()->isHidden());
    QCOMPARE(list->childCount(), 10);
    QCOMPARE(list->child(10), nullptr);
    QCOMPARE(list->indexOfChild(footer), -1);
}

void TestStartupListView::listTreeFollowsTheModel_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("keepsRows"); // the records still listed keep their interfaces
    QTest::addColumn<bool>("told");
    // With a screen reader running, Qt tells the list's interface of the change; without one, the
    // interface finds out when it is next asked for a row.
    for (const bool told : {true, false}) {
        const char* how = told ? "told" : "not told";
        // Changes that only append, reorder or narrow the rows keep their records' interfaces. A
        // new scan or a lookup replaces the rows, so no old interface may remain.
        QTest::addRow("next page, %s", how) << u"next page"_s << true << told;
        QTest::addRow("sorted, %s", how) << u"sorted"_s << true << told;
        QTest::addRow("narrowed by the filter, %s", how) << u"narrowed"_s << true << told;
        QTest::addRow("new scan, %s", how) << u"new scan"_s << false << told;
        QTest::addRow("slug lookup, %s", how) << u"lookup"_s << false << told;
    }
}

// After the rows change, the list's children are the model's rows again, then the footer while it
// shows; a record still listed keeps its interface, the interface of one gone is gone.
void TestStartupListView::listTreeFollowsTheModel()
{
    QFETCH(QString, change);
    QFETCH(bool, keepsRows);
    QFETCH(bool, told);
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(6, 0, 137, 1, true)));
    QAbstractItemModel* model = sidebar.list->model();
    // The slug of a row in the list's current order.
    const auto slugAt
        = [&](int row) { return model->index(row, 0).data(StartupListModel::SlugRole).toString(); };
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    // Maps each of the six rows' slugs to its interface id before the change.
    QHash<QString, QAccessible::Id> before;
    for (int row = 0; row < model->rowCount(); ++row) {
        before.insert(slugAt(row), QAccessible::uniqueId(list->child(row)));
    }

    if (change == u"next page"_s) {
        sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(6, 6, 137, 2, true)));
        QVERIFY(sidebar.clickLoadMore());
        // The footer is clicked at the end of the list, and page 2 adds six rows.
        QTRY_COMPARE(model->rowCount(), 12);
    } else if (change == u"sorted"_s) {
        sidebar.view->setOrder(StartupProxyModel::SortKey::Name, Qt::DescendingOrder);
    } else if (change == u"narrowed"_s) {
        sidebar.field(u"listFilterField"_s)->setText(u"startup-1"_s);
        // Of the six loaded slugs, only startup-1 contains this text; startup-10 is not loaded.
        QCOMPARE(model->rowCount(), 1);
    } else if (change == u"new scan"_s) {
        // A new scan whose four records start at index 20, sharing no slug with the six before.
        QVERIFY(sidebar.scan(sidebar.page(4, 20, 137, 1, true)));
    } else {
        sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.single()));
        QTest::keyClicks(sidebar.field(u"slugField"_s), u"startup-2"_s);
        QTest::keyClick(sidebar.field(u"slugField"_s), Qt::Key_Return);
        // The lookup has gone out once its request is recorded; its answer is the sample's single
        // record.
        QTRY_VERIFY(isLookup(sidebar.apiRequests().constLast()));
    }
    QVERIFY(sidebar.waitIdle());
    if (told) {
        AccessibleTree::refresh(*sidebar.list);
    }

    const bool footerShown = !sidebar.loadMoreButton()->parentWidget()->isHidden();
    // One child per row, then the footer while it is not hidden.
    QCOMPARE(list->childCount(), model->rowCount() + (footerShown ? 1 : 0));
    QStringList listed;
    for (int row = 0; row < model->rowCount(); ++row) {
        QAccessibleInterface* child = list->child(row);
        QCOMPARE(
            child->text(QAccessible::Name), model->index(row, 0).data(Qt::AccessibleTextRole).toString());
        QCOMPARE(list->indexOfChild(child), row);
        listed << slugAt(row);
        if (keepsRows && before.contains(slugAt(row))) {
            // A record that stayed listed keeps the interface id it had before.
            QCOMPARE(QAccessible::uniqueId(child), before.value(slugAt(row)));
        }
    }
    if (footerShown) {
        QCOMPARE(list->child(model->rowCount())->object(), sidebar.loadMoreButton()->parentWidget());
    }
    // Every saved id whose record left the list, or every saved id after a replacement, must no
    // longer resolve.
    for (const auto [slug, id] : before.asKeyValueRange()) {
        if (!keepsRows || !listed.contains(slug)) {
            QVERIFY2(!QAccessible::accessibleInterface(id), qPrintable(slug + u" left behind"_s));
        }
    }
}

// A screen reader finds the picked row selected and focused, and no other row selected, however
// the pick was made and while the list is reordered or narrowed; the look stays the delegate's.
void TestStartupListView::pickedRowReadsAsSelected()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(8, 0, 8, 1, false)));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    QVERIFY(list);
    // The slugs of the rows a screen reader reads as selected, and of the focused one.
    const auto states = [&]() -> QString {
        // Refreshes the tree, then matches each model row to the child with the same accessible
        // name rather than trusting indexes. Returns the selected slugs joined by commas, then " /
        // ", then the focused slug. A row with no child returns a message instead, which fails the
        // comparison and names the row.
        AccessibleTree::refresh(*sidebar.list);
        QStringList selected;
        QString focused;
        for (int row = 0; row < sidebar.list->model()->rowCount(); ++row) {
            const QModelIndex index = sidebar.list->model()->index(row, 0);
            QAccessibleInterface* cell = nullptr;
            for (int i = 0; i < list->childCount() && !cell; ++i) {
                QAccessibleInterface* child = list->child(i);
                if (child->text(QAccessible::Name) == index.data(Qt::AccessibleTextRole).toString()) {
                    cell = child;
                }
            }
            if (!cell) {
                return u"row %1 not exposed"_s.arg(row);
            }
            const QString slug = index.data(StartupListModel::SlugRole).toString();
            if (cell->state().selected) {
                selected << slug;
            }
            if (cell->state().focused) {
                focused = slug;
            }
        }
        return selected.join(u',') + u" / "_s + focused;
    };
    // Nothing picked yet: nothing selected (the focus ring may stand on the first row).
    QVERIFY2(states().startsWith(u" / "_s), qPrintable(states()));

    sidebar.clickRow(2);
    // A click, Down and End each move both the selection and the focus to the picked row.
    QCOMPARE(states(), u"startup-2 / startup-2"_s);
    QTest::keyClick(sidebar.list, Qt::Key_Down);
    QCOMPARE(states(), u"startup-3 / startup-3"_s);
    QTest::keyClick(sidebar.list, Qt::Key_End);
    QCOMPARE(states(), u"startup-7 / startup-7"_s);

    // A Ctrl+click on the picked row, which takes a view's single selection away, leaves it
    // selected: it stays the picked one.
    sidebar.clickRow(1);
    QCOMPARE(states(), u"startup-1 / startup-1"_s);
    const QRect row1 = sidebar.list->visualRect(sidebar.list->model()->index(1, 0));
    QTest::mouseClick(sidebar.list->viewport(), Qt::LeftButton, Qt::ControlModifier, row1.center());
    // The pick is still startup-1 after the Ctrl+click.
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-1"_s);
    QCOMPARE(states(), u"startup-1 / startup-1"_s);

    // Reordered and narrowed, the selection stays on the picked record.
    sidebar.view->setOrder(StartupProxyModel::SortKey::Name, Qt::DescendingOrder);
    QCOMPARE(states(), u"startup-1 / startup-1"_s);
    sidebar.field(u"listFilterField"_s)->setText(u"startup-1"_s);
    // Of the eight rows, only startup-1 contains the filter text, and it stays selected and
    // focused.
    QCOMPARE(states(), u"startup-1 / startup-1"_s);
    sidebar.field(u"listFilterField"_s)->setText(u"no such startup"_s);
    // With no row left, nothing is selected in the view.
    QVERIFY(sidebar.list->selectionModel()->selectedIndexes().isEmpty());
    sidebar.field(u"listFilterField"_s)->clear();
    // Cleared again, startup-1 reads as selected; the focused part is not checked.
    QVERIFY(states().startsWith(u"startup-1 /"_s));
}

void TestStartupListView::focusShowsOnThePickedRow_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Whether the list holds the keyboard focus shows on the picked row itself: its edge takes the
// accent, which stands out from the window at 3:1, and loses it with the focus.
void TestStartupListView::focusShowsOnThePickedRow()
{
    QFETCH(bool, dark);
    ScreenGrab::setAppearance(dark);
    // Restores the light appearance however the test ends, failures included.
    const auto light = qScopeGuard([] { ScreenGrab::setAppearance(false); });
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(5, 0, 5, 1, false)));
    sidebar.clickRow(1);
    QVERIFY(sidebar.list->hasFocus());
    const QRect row = sidebar.list->visualRect(sidebar.list->model()->index(1, 0));
    const QColor accent = Theme::color(Theme::Color::Blue, sidebar.list->palette());
    // The most accent-like pixel along the middle of the row's left edge.
    const auto edge = [&] {
        const QImage image = sidebar.list->viewport()->grab().toImage();
        qreal best = 1000;
        QColor found;
        // Steps across the left part of the row, listPadding plus 4 px wide, at the row's vertical
        // middle. Coordinates are scaled from the viewport's logical size to the grabbed image's,
        // which can be larger on high-density screens.
        for (int x = row.left(); x < row.left() + StartupRowDelegate::listPadding + 4; ++x) {
            const QColor pixel = image.pixelColor(x * image.width() / sidebar.list->viewport()->width(),
                row.center().y() * image.height() / sidebar.list->viewport()->height());
            // The distance is the sum of the absolute red, green and blue differences, at most 3,
            // so the starting best of 1000 is always beaten.
            const qreal distance = std::abs(pixel.redF() - accent.redF())
                + std::abs(pixel.greenF() - accent.greenF()) + std::abs(pixel.blueF() - accent.blueF());
            if (distance < best) {
                best = distance;
                found = pixel;
            }
        }
        return found;
    };
    const QColor focused = edge();
    // Focused, the edge stands out from the window colour at 3:1 or more and is within a ratio of
    // 1.2 of the accent.
    QVERIFY2(Theme::contrastRatio(focused, sidebar.list->palette().color(QPalette::Window)) >= 3.0,
        qPrintable(focused.name()));
    QVERIFY2(Theme::contrastRatio(focused, accent) < 1.2, qPrintable(focused.name()));

    sidebar.field(u"slugField"_s)->setFocus();
    QTRY_VERIFY(!sidebar.list->hasFocus());
    // Once the list loses the focus, the edge moves away from the accent, beyond a ratio of 1.5.
    QVERIFY2(Theme::contrastRatio(edge(), accent) > 1.5, qPrintable(edge().name()));
}

void TestStartupListView::logosDownloadOncePerUrlWithoutTheKey()
{
    Sidebar sidebar;
    // The API host serves the logos too: no key may reach it on a logo request.
    FakeHttpServer& host = sidebar.core.trustServer;
    // One logo address on the API host, shared by every record.
    const QByteArray logo = host.url().toEncoded() + "/icons/shared.png";
    QString text = QString::fromUtf8(SampleStartups::listBody(12, 0, 12, 1, false));
    // Every sample icon link is replaced by the shared address; records without a link keep none.
    text.replace(QRegularExpression(u"https://files\\.example\\.invalid/icons/[a-z0-9-]+\\.png"_s),
        QString::fromLatin1(logo));
    const QByteArray body = text.toUtf8();
    host.setHandler([body](const RecordedRequest& request) {
        if (request.path() == "/icons/shared.png") {
            // The logo answer is delayed 50 ms, so other rows ask for it while the first download
            // is pending. Even so, only one request may reach the server.
            return FakeHttpScript().wait(50).append(
                FakeHttpScript::response(200, SampleLogos::png(128), {{"Content-Type", "image/png"}}));
        }
        return FakeHttpScript::json(200, body);
    });
    QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
    const QUrl url(QString::fromLatin1(logo));
    // Waits until the cache holds the image for that address.
    QTRY_COMPARE(sidebar.view->logoCache().logo(url).state, LogoCache::State::Ready);

    int logoRequests = 0;
    for (const RecordedRequest& request : host.requests()) {
        if (request.path() == "/icons/shared.png") {
            ++logoRequests;
            // Logo requests carry no Authorization header and no cookie holding the key; every
            // other request carries the key as a Bearer token.
            QVERIFY(!request.hasHeader("Authorization"));
            QVERIFY(!request.header("Cookie").contains(apiKey.toUtf8()));
        } else {
            QCOMPARE(request.header("Authorization"), "Bearer " + apiKey.toUtf8());
        }
    }
    QCOMPARE(logoRequests, 1);
    // Every row with an icon shows the one image; the records without one show the symbol.
    for (int row = 0; row < 12; ++row) {
        const QVariant icon = sidebar.list->model()->index(row, 0).data(StartupListModel::IconRole);
        const LogoPainter painter(icon.isValid() ? std::optional(icon.toString()) : std::nullopt, false);
        // The test expects the symbol at rows 3 and 8, where row % 5 is 3, and the shared image
        // everywhere else.
        QCOMPARE(painter.content(sidebar.view->logoCache()),
            row % 5 == 3 ? LogoPainter::Content::Symbol : LogoPainter::Content::Image);
    }
}

void TestStartupListView::rowsWithoutAUsableIconShowTheSymbol()
{
    Sidebar sidebar;
    // Six links that must not be fetched: a script link, a local file, an FTP address, text that
    // is not an address, an empty string and a relative path.
    const QList<QByteArray> icons {"javascript:alert(1)", "file:///etc/passwd", "ftp://127.0.0.1/a.png",
        "not a url", "", "/icons/relative.png"};
    QByteArray body = SampleStartups::listBody(static_cast<int>(icons.size()), 0, 6, 1, false);
    for (qsizetype i = 0; i < icons.size(); ++i) {
        // The sample's icon link for record i, replaced by the i-th value.
        const QByteArray from
            = "https://files.example.invalid/icons/startup-" + QByteArray::number(i) + ".png";
        body.replace(from, icons[i]);
    }
    QVERIFY(sidebar.scan(body));
    // Lets any logo request the rows would start be queued before counting.
    QCoreApplication::processEvents();
    for (int row = 0; row < icons.size(); ++row) {
        const QVariant icon = sidebar.list->model()->index(row, 0).data(StartupListModel::IconRole);
        QCOMPARE(LogoPainter(icon.isValid() ? std::optional(icon.toString()) : std::nullopt, false)
                     .content(sidebar.view->logoCache()),
            LogoPainter::Content::Symbol);
    }
    // Nothing is pending, the API server saw only the scan, and the logo host saw no request.
    QCOMPARE(sidebar.view->logoCache().pendingCount(), 0);
    QCOMPARE(sidebar.apiRequests().size(), 1);
    QCOMPARE(sidebar.logos.requests().size(), 0);
}

void TestStartupListView::spinnerClockTicksOnlyWhileSpinnersArePainted()
{
    SpinnerClock clock;
    QSignalSpy ticks(&clock, &SpinnerClock::ticked);
    QVERIFY(!clock.isTicking());
    // The phase lies in [0, 1) even before the first tick.
    QVERIFY(clock.phase() >= 0 && clock.phase() < 1);

    // A spinner drawn after every tick keeps the clock going.
    clock.notePainted();
    // One paint starts the clock.
    QVERIFY(clock.isTicking());
    for (int tick = 1; tick <= 3; ++tick) {
        // Each paint after a tick earns the next one, so ticks 1, 2 and 3 arrive.
        QTRY_COMPARE(ticks.count(), tick);
        clock.notePainted();
    }
    // None drawn since the last tick: the clock stops on the next one, without a tick of its own.
    QTRY_VERIFY(!clock.isTicking());
    // Four ticks: the paint after tick 3 earned tick 4, and with no paint after it, the clock
    // stops at the following one.
    QCOMPARE(ticks.count(), 4);

    // A new paint starts the clock again.
    clock.notePainted();
    QTRY_COMPARE(ticks.count(), 5);
}

void TestStartupListView::selectionFadeRunsOnceFromTheOldRowToTheNew()
{
    SelectionFade fade;
    // When idle, the fade is complete and nothing is fading out.
    QCOMPARE(fade.progress(), 1.0);
    QCOMPARE(fade.fadingOutSlug(), std::nullopt);

    QList<std::pair<std::optional<QString>, qreal>> seen;
    // Records the slug and the progress at every change.
    connect(&fade, &SelectionFade::changed, this, [&] {
        seen.append({fade.fadingOutSlug(), fade.progress()});
    });
    fade.start(u"startup-1"_s);
    // The first change reports the slug passed to start, at progress 0.
    QCOMPARE(seen.constFirst(), std::pair(std::optional(u"startup-1"_s), 0.0));
    QTRY_COMPARE(fade.progress(), 1.0);
    QCOMPARE(fade.fadingOutSlug(), std::nullopt);
    // Between the first and the last change, the slug stays the same and the progress never falls;
    // the last change is the end state, with no slug.
    for (qsizetype i = 1; i + 1 < seen.size(); ++i) {
        QCOMPARE(seen[i].first, std::optional(u"startup-1"_s));
        QVERIFY(seen[i].second >= seen[i - 1].second);
    }

    // Picked again while a fade runs: it starts over from the row picked just before.
    fade.start(u"startup-2"_s);
    fade.start(u"startup-3"_s);
    // The second call replaces the first: the fade now runs from startup-3 at progress 0 rather
    // than going on from startup-2.
    QCOMPARE(fade.fadingOutSlug(), std::optional(u"startup-3"_s));
    QCOMPARE(fade.progress(), 0.0);
    QTRY_COMPARE(fade.fadingOutSlug(), std::nullopt);
    QCOMPARE(fade.progress(), 1.0);
}

void TestStartupListView::sortKeepsThePickedRowAndItsKeys()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    AppViewModel& viewModel = sidebar.core.viewModel;
    sidebar.clickRow(7);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-7"_s);

    // The sort key is chosen from the keyboard.
    QVERIFY(Sidebar::choose(sidebar.combo(u"sortKey"_s), u"MRR"_s));
    QList<Startup> expected = viewModel.startups();
    // The expected order is by monthly revenue, highest first. A stable sort keeps records with
    // equal revenue in the service's order, which the shown order must match.
    std::stable_sort(expected.begin(), expected.end(),
        [](const Startup& a, const Startup& b) { return *a.revenue.mrr > *b.revenue.mrr; });
    QStringList slugs;
    for (const Startup& startup : std::as_const(expected)) {
        slugs << startup.slug;
    }
    QCOMPARE(sidebar.shownSlugs(), slugs);
    QCOMPARE(sidebar.find<QToolButton>(u"sortOrderButton"_s)->text(), u"降序 ↓"_s);
    // The state object's list stays in the service's order.
    QCOMPARE(viewModel.startups().at(7).slug, u"startup-7"_s);

    // The same startup stays picked, highlighted where it now stands, and in view.
    const auto picked = static_cast<int>(slugs.indexOf(u"startup-7"_s));
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-7"_s);
    QCOMPARE(viewModel.selectedStartup()->slug, u"startup-7"_s);
    QVERIFY(sidebar.isHighlighted(picked));
    // The picked row, wherever it moved, must be at least partly in the viewport.
    QVERIFY(sidebar.list->viewport()->rect().intersects(
        sidebar.list->visualRect(sidebar.list->model()->index(picked, 0))));

    // Keys, clicks, positions, logos and what assistive technology reads follow the shown order.
    sidebar.list->setFocus();
    // The row below the picked one, or the row above when it is the last.
    const int next = picked + 1 < slugs.size() ? picked + 1 : picked - 1;
    QTest::keyClick(sidebar.list, next > picked ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(viewModel.selectedStartup()->slug, slugs.at(next));
    QVERIFY(sidebar.isHighlighted(next));
    sidebar.clickRow(0);
    QCOMPARE(viewModel.selectedStartup(), expected.constFirst());
    const QModelIndex top = sidebar.list->model()->index(0, 0);
    QCOMPARE(top.data(StartupListModel::PositionLabelRole).toString(), u"1."_s);
    // Row 0's position label and icon belong to the first record in shown order.
    QCOMPARE(top.data(StartupListModel::IconRole).toString(), expected.constFirst().icon.value_or(QString()));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar.list);
    // Its accessible name also begins with that record's name.
    QVERIFY(list->child(0)->text(QAccessible::Name).startsWith(expected.constFirst().name));

    // The other direction: the smallest first, the picked row still the same.
    QTest::mouseClick(sidebar.find<QToolButton>(u"sortOrderButton"_s), Qt::LeftButton);
    QCOMPARE(sidebar.find<QToolButton>(u"sortOrderButton"_s)->text(), u"升序 ↑"_s);
    // Ascending shows the old last record first. The pick, which is the first record of the
    // descending order clicked above, is now at row 49.
    QCOMPARE(sidebar.shownSlugs().constFirst(), slugs.constLast());
    QCOMPARE(sidebar.view->selectionSlug(), expected.constFirst().slug);
    QVERIFY(sidebar.isHighlighted(49));

    // Names: the choice brings its own direction, A first.
    QVERIFY(Sidebar::choose(sidebar.combo(u"sortKey"_s), u"名称"_s));
    // Choosing names switches the direction to ascending.
    QCOMPARE(sidebar.view->sortOrder(), Qt::AscendingOrder);
    QCOMPARE(sidebar.view->sortKey(), StartupProxyModel::SortKey::Name);
    QVERIFY(Sidebar::choose(sidebar.combo(u"sortKey"_s), u"服务器顺序"_s));
    // Server order puts the rows back as startup-0 through startup-49.
    QCOMPARE(sidebar.shownSlugs().constFirst(), u"startup-0"_s);
    QCOMPARE(sidebar.shownSlugs().constLast(), u"startup-49"_s);
}

void TestStartupListView::filterNarrowsWhatIsLoadedAndMore()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    AppViewModel& viewModel = sidebar.core.viewModel;
    sidebar.clickRow(7);
    QLineEdit* filter = sidebar.field(u"listFilterField"_s);
    QLabel* result = sidebar.find<QLabel>(u"resultLabel"_s);
    QLabel* noMatch = sidebar.find<QLabel>(u"noMatchLabel"_s);

    // The first of the sample's ten names, any case: rows 0, 10, 20, 30 and 40.
    QTest::keyClicks(filter, u"NIMBUS"_s);
    QCOMPARE(sidebar.shownSlugs(),
        QStringList({u"startup-0"_s, u"startup-10"_s, u"startup-20"_s, u"startup-30"_s, u"startup-40"_s}));
    // The label keeps the service's total, 137, and counts only the shown rows, 5.
    QCOMPARE(result->text(), u"共找到 137 个案例，显示 5 个"_s);
    QVERIFY(!noMatch->isVisible());
    // Other scripts too.
    filter->setText(u"ペーパーボット"_s);
    QCOMPARE(sidebar.shownSlugs().constFirst(), u"startup-1"_s);
    filter->setText(u"NIMBUS"_s);
    // The picked startup is hidden, not dropped: the detail pane keeps showing it.
    QCOMPARE(viewModel.selectedStartup()->slug, u"startup-7"_s);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-7"_s);
    // startup-7 is not among the five, so no shown row is highlighted.
    for (int row = 0; row < 5; ++row) {
        QVERIFY(!sidebar.isHighlighted(row));
    }

    // The next page comes in the service's order and is narrowed as it arrives.
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(50, 50, 137, 2, true)));
    QVERIFY(sidebar.clickLoadMore());
    QTRY_VERIFY(sidebar.core.viewModel.startups().size() == 100);
    QCOMPARE(sidebar.lastQuery().queryItemValue(u"page"_s), u"2"_s);
    QCOMPARE(viewModel.startups().size(), 100);
    // Of the 100 loaded records, 10 contain the name: 0, 10 and so on up to 90.
    QCOMPARE(sidebar.shownSlugs().size(), 10);
    QCOMPARE(sidebar.shownSlugs().constLast(), u"startup-90"_s);
    QCOMPARE(result->text(), u"共找到 137 个案例，显示 10 个"_s);

    // Nothing matches: a line says so, and more pages can still be loaded.
    filter->clear();
    QTest::keyClicks(filter, u"no such startup"_s);
    QCOMPARE(sidebar.list->model()->rowCount(), 0);
    QVERIFY(noMatch->isVisible());
    QCOMPARE(sidebar.view->content(), StartupListView::Content::List);
    // The area stays List with no rows, and more pages can still be asked for.
    QVERIFY(sidebar.loadMoreButton()->isVisible());

    // Cleared: every loaded row, the picked one highlighted again.
    QTest::mouseClick(filter, Qt::LeftButton);
    filter->clear();
    QVERIFY(!noMatch->isVisible());
    QCOMPARE(sidebar.list->model()->rowCount(), 100);
    // Row 7 is startup-7 again and highlighted, and the label counts all 100.
    QVERIFY(sidebar.isHighlighted(7));
    QCOMPARE(result->text(), u"共找到 137 个案例，显示 100 个"_s);
}

void TestStartupListView::categoriesComeFromTheLoadedRecords()
{
    Sidebar sidebar;
    QComboBox* categories = sidebar.combo(u"categoryFilter"_s);
    // Before any scan, only the all-categories entry exists.
    QCOMPARE(categories->count(), 1);
    QCOMPARE(categories->itemText(0), u"全部分类"_s);
    QVERIFY(sidebar.scan(sidebar.page(3, 0, 137, 1, true))); // SaaS, AI, Marketing
    // The all-categories entry plus three categories.
    QCOMPARE(categories->count(), 4);
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    QStringList texts;
    for (int i = 0; i < categories->count(); ++i) {
        texts << categories->itemText(i);
    }
    // After 50 records, five categories follow 全部分类, in alphabetical order.
    QCOMPARE(texts,
        QStringList(
            {u"全部分类"_s, u"AI"_s, u"Developer Tools"_s, u"E-commerce"_s, u"Marketing"_s, u"SaaS"_s}));

    QVERIFY(Sidebar::choose(categories, u"AI"_s));
    QCOMPARE(sidebar.shownSlugs().size(), 10);
    for (const QString& slug : sidebar.shownSlugs()) {
        // mid(8) drops the eight characters of "startup-", and the number must leave 1 after
        // division by 5. The AI records are 1, 6, 11 and so on, 10 of the 50.
        QCOMPARE(slug.mid(8).toInt() % 5, 1);
    }
    // A new scan keeps the choice and narrows the new rows as they come.
    QVERIFY(sidebar.scan(sidebar.page(20, 100, 137, 1, true)));
    QCOMPARE(categories->currentText(), u"AI"_s);
    // Records 100 to 119 include four AI ones: 101, 106, 111 and 116.
    QCOMPARE(sidebar.shownSlugs().size(), 4);
    QVERIFY(Sidebar::choose(categories, u"全部分类"_s));
    // All 20 show again.
    QCOMPARE(sidebar.shownSlugs().size(), 20);
}

void TestStartupListView::narrowSidebarKeepsChoicesReadable_data()
{
    QTest::addColumn<InterfaceLanguage::Language>("language");
    QTest::addColumn<int>("width");

    // The sidebar as it opens, and narrowed as far as it goes (about 240 wide in the smallest window).
    for (const auto language : {InterfaceLanguage::Language::Chinese, InterfaceLanguage::Language::English}) {
        const char* name = language == InterfaceLanguage::Language::English ? "English" : "Chinese";
        QTest::addRow("%s, as it opens", name) << language << 360;
        QTest::addRow("%s, narrowest", name) << language << 240;
    }
}

void TestStartupListView::narrowSidebarKeepsChoicesReadable()
{
    QFETCH(InterfaceLanguage::Language, language);
    QFETCH(int, width);

    InterfaceTranslator translator;
    // Applied before the Sidebar is made, so its texts come in the chosen language.
    translator.apply(language);
    Sidebar sidebar;
    sidebar.view->resize(width, 640);
    const QString longCategory = u"Developer Tools and Infrastructure"_s;
    // One category is made long enough to be cut in a narrow box.
    QVERIFY(
        sidebar.scan(sidebar.page(50, 0, 137, 1, true).replace("Developer Tools", longCategory.toUtf8())));
    QComboBox* categories = sidebar.combo(u"categoryFilter"_s);
    QComboBox* sort = sidebar.combo(u"sortKey"_s);
    // Pending layouts are run so the widths are final before measuring and grabbing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString name = u"sidebar-refine-%1-%2"_s.arg(
        language == InterfaceLanguage::Language::English ? u"en"_s : u"zh"_s, QString::number(width));
    ScreenGrab::save(*sidebar.view, name);

    // As it opens, the first choices are whole words; narrower, what is cut is told whole in the tip.
    for (const QComboBox* box : {categories, sort}) {
        const QString tip = box->toolTip();
        // At 360 no tip is set; when narrower, a tip is either empty or the whole current text.
        QVERIFY2(width < 360 ? tip.isEmpty() || tip == box->currentText() : tip.isEmpty(),
            qPrintable(box->currentText()));
    }

    // A choice longer than its box ends in an ellipsis and is told whole in the tip.
    QVERIFY(Sidebar::choose(categories, longCategory));
    // Once chosen, the long entry gets its whole text as the tip; choosing a short one clears it
    // again.
    QCOMPARE(categories->toolTip(), longCategory);
    ScreenGrab::save(*sidebar.view, name + u"-long"_s);
    QVERIFY(Sidebar::choose(categories, u"AI"_s));
    QVERIFY(categories->toolTip().isEmpty());
}

void TestStartupListView::shortcutsReachTheFields()
{
    Sidebar sidebar;
    sidebar.view->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(sidebar.view.get()));
    QVERIFY(sidebar.scan(sidebar.page(5, 0, 5, 1, false)));
    // A scan that returns rows leaves the focus in the list.
    QVERIFY(sidebar.list->hasFocus());
    QLineEdit* filter = sidebar.field(u"listFilterField"_s);
    filter->setText(u"nimbus"_s);
    // The Find key sequence moves to the filter field and selects its text.
    QTest::keySequence(sidebar.list, QKeySequence::Find);
    QVERIFY(filter->hasFocus());
    QCOMPARE(filter->selectedText(), u"nimbus"_s);
    // Ctrl+L moves to the slug field.
    QTest::keySequence(filter, QKeySequence(Qt::CTRL | Qt::Key_L));
    QVERIFY(sidebar.field(u"slugField"_s)->hasFocus());

    // Tab walks the new controls in reading order, then to the list.
    QCOMPARE(sidebar.field(u"slugField"_s)->nextInFocusChain(), filter);
    QStringList order;
    QWidget* widget = sidebar.field(u"slugField"_s);
    // Six Tabs record the focus chain from the slug field onward.
    for (int step = 0; step < 6; ++step) {
        order << widget->objectName();
        QTest::keyClick(widget, Qt::Key_Tab);
        widget = QApplication::focusWidget();
    }
    QCOMPARE(order,
        QStringList({u"slugField"_s, u"listFilterField"_s, u"categoryFilter"_s, u"sortKey"_s,
            u"sortOrderButton"_s, u"startupList"_s}));
    for (const QString& name : order) {
        // Each control in the chain has an accessible name.
        QVERIFY2(!sidebar.find<QWidget>(name)->accessibleName().isEmpty(), qPrintable(name));
    }
}

void TestStartupListView::orderControlsFitTheSidebar()
{
    Sidebar sidebar;
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    // The window's sidebar starts 360 wide and can be narrowed to what it needs.
    QVERIFY(sidebar.view->minimumSizeHint().width() <= 360);
    // Checked at the starting width and at the view's minimum width.
    for (const int width : {360, sidebar.view->minimumSizeHint().width()}) {
        sidebar.view->resize(width, 640);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const QString& name : {u"listFilterField"_s, u"categoryFilter"_s, u"sortKey"_s,
                 u"sortOrderButton"_s, u"slugField"_s, u"resultLabel"_s}) {
            auto* widget = sidebar.find<QWidget>(name);
            const QRect area(widget->mapTo(sidebar.view.get(), QPoint()), widget->size());
            // Each control lies wholly inside the view and is at least as wide as its own minimum.
            QVERIFY2(sidebar.view->rect().contains(area), qPrintable(name));
            QVERIFY2(widget->width() >= widget->minimumSizeHint().width(), qPrintable(name));
        }
        auto* result = sidebar.find<QLabel>(u"resultLabel"_s);
        // The result label is wide enough for its whole text.
        QVERIFY(result->width() >= result->sizeHint().width());
    }
}

void TestStartupListView::rememberedSelectionWaitsForItsRow()
{
    Sidebar sidebar;
    AppViewModel& viewModel = sidebar.core.viewModel;
    // The slug is remembered, and nothing is picked yet.
    sidebar.view->reselectWhenListed(u"startup-57"_s);
    QCOMPARE(sidebar.view->pendingSelection(), std::optional(u"startup-57"_s));
    QVERIFY(!viewModel.selectedStartup());

    // Not on the first page: it waits; on the second it is picked and shown.
    QVERIFY(sidebar.scan(sidebar.page(50, 0, 137, 1, true)));
    QVERIFY(!viewModel.selectedStartup());
    sidebar.core.trustServer.enqueue(FakeHttpScript::json(200, sidebar.page(50, 50, 137, 2, true)));
    QVERIFY(sidebar.clickLoadMore());
    // Page 2 holds records 50 to 99, so startup-57 arrives and is picked.
    QTRY_VERIFY(viewModel.selectedStartup().has_value());
    QCOMPARE(viewModel.selectedStartup()->slug, u"startup-57"_s);
    QCOMPARE(sidebar.view->selectionSlug(), u"startup-57"_s);
    QVERIFY(sidebar.isHighlighted(57));
    // The row is scrolled into view, and the remembered slug is dropped.
    QTRY_VERIFY(sidebar.list->viewport()->rect().intersects(
        sidebar.list->visualRect(sidebar.list->model()->index(57, 0))));
    QVERIFY(!sidebar.view->pendingSelection());

    // The user's own pick wins over one still waiting.
    sidebar.view->reselectWhenListed(u"startup-120"_s);
    sidebar.clickRow(3);
    // The click drops startup-120 and picks row 3.
    QVERIFY(!sidebar.view->pendingSelection());
    QCOMPARE(viewModel.selectedStartup()->slug, u"startup-3"_s);
}

void TestStartupListView::screenshots()
{
    // Without a folder, the screenshots are skipped.
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("set QUARNEL_SCREENSHOTS to a folder to write the screenshots");
    }
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        const QString suffix = dark ? u"-dark"_s : u"-light"_s;
        Sidebar sidebar;
        ScreenGrab::save(*sidebar.view, u"sidebar-empty"_s + suffix);

        // The first scan fails with status 500 after 500 ms, so both the loading grab and the
        // error grab can be taken.
        sidebar.core.trustServer.enqueue(
            FakeHttpScript().wait(500).append(FakeHttpScript::response(500, "")));
        QTest::mouseClick(sidebar.scanButton(), Qt::LeftButton);
        QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::Loading);
        ScreenGrab::save(*sidebar.view, u"sidebar-loading"_s + suffix);
        QTRY_COMPARE(sidebar.view->content(), StartupListView::Content::Error);
        ScreenGrab::save(*sidebar.view, u"sidebar-error"_s + suffix);

        // Logos of every kind: PNG, favicon, SVG, and records without one.
        QByteArray body = sidebar.page(50, 14, 137, 1, true);
        for (int i = 14; i < 64; ++i) {
            const QByteArray png = "/icons/startup-" + QByteArray::number(i) + ".png";
            // Chosen by i % 3: 0 takes .ico, 1 takes .svg and 2 stays .png, across records 14 to
            // 63.
            const char* kind = i % 3 == 0 ? ".ico" : i % 3 == 1 ? ".svg" : ".png";
            const QByteArray to = "/icons/startup-" + QByteArray::number(i) + kind;
            body.replace(png, to);
        }
        QVERIFY(sidebar.scan(body));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The focus is given as if by Tab before the grab.
        sidebar.list->setFocus(Qt::TabFocusReason);
        ScreenGrab::save(*sidebar.view, u"sidebar-list-placeholders-focus"_s + suffix);
        sidebar.clickRow(2);
        // The grabs wait for every pending logo.
        QTRY_COMPARE(sidebar.view->logoCache().pendingCount(), 0);
        const auto* fade = sidebar.view->findChild<QAbstractAnimation*>(u"selectionFade"_s);
        // They also wait for the selection fade to finish.
        QTRY_COMPARE(fade->state(), QAbstractAnimation::Stopped);
        ScreenGrab::save(*sidebar.view, u"sidebar-list"_s + suffix);
        sidebar.list->scrollToBottom();
        QTRY_COMPARE(sidebar.view->logoCache().pendingCount(), 0);
        ScreenGrab::save(*sidebar.view, u"sidebar-list-end"_s + suffix);

        // A next page that fails 500 ms late, for the grab of the loading footer.
        sidebar.core.trustServer.enqueue(
            FakeHttpScript().wait(500).append(FakeHttpScript::response(500, "")));
        QTest::mouseClick(sidebar.loadMoreButton(), Qt::LeftButton);
        QTRY_VERIFY(sidebar.core.viewModel.isLoading());
        ScreenGrab::save(*sidebar.view, u"sidebar-loading-more"_s + suffix);
        QVERIFY(sidebar.waitIdle());

        // Ordered and narrowed, at the start width and at the narrowest the sidebar allows.
        QVERIFY(sidebar.scan(body));
        // A fresh scan, then the list is sorted by growth, narrowed to AI and filtered by text.
        sidebar.clickRow(4);
        sidebar.view->resize(360, 640);
        QVERIFY(Sidebar::choose(sidebar.combo(u"sortKey"_s), u"30 天增长"_s));
        QVERIFY(Sidebar::choose(sidebar.combo(u"categoryFilter"_s), u"AI"_s));
        QTest::keyClicks(sidebar.field(u"listFilterField"_s), u"helps"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTRY_COMPARE(sidebar.view->logoCache().pendingCount(), 0);
        ScreenGrab::save(*sidebar.view, u"sidebar-sorted-filtered"_s + suffix);
        sidebar.view->resize(sidebar.view->minimumSizeHint().width(), 640);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenGrab::save(*sidebar.view, u"sidebar-narrowest"_s + suffix);
        sidebar.field(u"listFilterField"_s)->setText(u"no such startup"_s);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        ScreenGrab::save(*sidebar.view, u"sidebar-no-match"_s + suffix);
    }
    // Back to the light appearance for whatever runs next.
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestStartupListView)
#include "tst_startuplistview.moc"
