#include "AppHarness.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "app/WindowPlacement.h"
#include "detail/DetailView.h"
#include "settings/AppSettings.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/rows/LogoCache.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using Key = StartupProxyModel::SortKey;

namespace {

StartupListView* listOf(MainWindow& window)
{
    if (!QTest::qWaitFor([&] { return window.mainView().startupList() != nullptr; }, 10000)) {
        qWarning("the window never showed the startup list");
    }
    return window.mainView().startupList();
}

QSplitter* splitterOf(MainWindow& window)
{
    return window.mainView().findChild<QSplitter*>();
}

QString fieldText(MainWindow& window, const QString& name)
{
    return listOf(window)->findChild<QLineEdit*>(name)->text();
}

bool scanned(MainWindow& window)
{
    listOf(window)->applyFilters();
    return QTest::qWaitFor(
        [&] {
            const AppViewModel& state = window.mainView().viewModel();
            return !state.isLoading() && !state.startups().isEmpty();
        },
        10000);
}

bool clickRowOf(MainWindow& window, const QString& slug)
{
    auto* rows = listOf(window)->findChild<QListView*>(u"startupList"_s);
    for (int row = 0; row < rows->model()->rowCount(); ++row) {
        const QModelIndex index = rows->model()->index(row, 0);
        if (index.data(StartupListModel::SlugRole).toString() == slug) {
            rows->scrollTo(index);
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(index).center());
            return window.mainView().viewModel().selectedStartup().has_value();
        }
    }
    return false;
}

qsizetype listRequests(const AppHarness& harness)
{
    qsizetype count = 0;
    for (const RecordedRequest& request : harness.trustServer.requests()) {
        count += request.path() == "/api/v1/startups" ? 1 : 0;
    }
    return count;
}

} // namespace

// Windows that come back as they were: place, sidebar width, revenue range, order and selection,
// one by one as they were open, and onto a screen that is there.
class TestWindowSession final : public QObject
{
    Q_OBJECT

private slots:
    void firstRunStartsFresh();
    void windowComesBackAsItWas();
    void everyOpenWindowComesBack();
    void offScreenWindowComesBackOnScreen_data();
    void offScreenWindowComesBackOnScreen();
    void unreadablePreferencesStartFresh();
    void screenshots();
    // A quit of the platform's own ends with every window closed: keep it last.
    void platformQuitRemembersEveryWindow();
};

void TestWindowSession::firstRunStartsFresh()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    const QList<MainWindow*> windows = harness.start().restoreSession();
    QCOMPARE(windows.size(), 1);
    MainWindow& window = *windows.constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    listOf(window);
    QTRY_COMPARE(splitterOf(window)->sizes().constFirst(), MainView::initialSidebarWidth);
    QCOMPARE(fieldText(window, u"minRevenueField"_s), u"0"_s);
    QCOMPARE(fieldText(window, u"maxRevenueField"_s), u"1000"_s);
    QCOMPARE(listOf(window)->sortKey(), Key::ServerOrder);
    QCOMPARE(listRequests(harness), 0);
}

void TestWindowSession::windowComesBackAsItWas()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    MainWindow* window = harness.start().restoreSession().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(1040, 700);
    window->move(60, 40);
    splitterOf(*window)->setSizes({430, 610});
    StartupListView* list = listOf(*window);
    list->setRevenueTexts(u"200"_s, u"5000"_s);
    auto* sort = list->findChild<QComboBox*>(u"sortKey"_s);
    sort->setCurrentIndex(sort->findText(u"MRR"_s));
    emit sort->activated(sort->currentIndex());
    QVERIFY(scanned(*window));
    const QString picked = window->mainView().viewModel().startups().at(7).slug;
    QVERIFY(clickRowOf(*window, picked));
    QTRY_COMPARE(window->size(), QSize(1040, 700));
    const QPoint position = window->pos();
    const int sidebarWidth = splitterOf(*window)->sizes().constFirst();

    window->quitAction()->trigger();
    QTRY_VERIFY(harness.app().mainWindows().isEmpty());
    QCOMPARE(harness.app().settings().savedWindows().size(), 1);
    harness.quit();

    // The next run: where it was, as wide, the same range and order; nothing asked of the service.
    const qsizetype requestsBefore = listRequests(harness);
    MainWindow* again = harness.start().restoreSession().constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(again));
    StartupListView* restored = listOf(*again);
    QCOMPARE(again->size(), QSize(1040, 700));
    QCOMPARE(again->pos(), position);
    QTRY_COMPARE(splitterOf(*again)->sizes().constFirst(), sidebarWidth);
    QCOMPARE(fieldText(*again, u"minRevenueField"_s), u"200"_s);
    QCOMPARE(fieldText(*again, u"maxRevenueField"_s), u"5000"_s);
    QCOMPARE(restored->sortKey(), Key::Mrr);
    QCOMPARE(restored->sortOrder(), Qt::DescendingOrder);
    QCOMPARE(restored->findChild<QComboBox*>(u"sortKey"_s)->currentText(), u"MRR"_s);
    QCOMPARE(listRequests(harness), requestsBefore);
    QVERIFY(!again->mainView().viewModel().selectedStartup());
    QCOMPARE(restored->pendingSelection(), std::optional(picked));

    // The user's next scan lists it: picked again and shown.
    QVERIFY(scanned(*again));
    QCOMPARE(harness.trustServer.requests().constLast().query().contains("minRevenue=20000"), true);
    QTRY_VERIFY(again->mainView().viewModel().selectedStartup().has_value());
    QCOMPARE(again->mainView().viewModel().selectedStartup()->slug, picked);
    QCOMPARE(restored->selectionSlug(), std::optional(picked));
    QTRY_COMPARE(again->mainView().detailView()->findChild<QLabel*>(u"startupName"_s)->text(),
        again->mainView().viewModel().selectedStartup()->name);
}

void TestWindowSession::everyOpenWindowComesBack()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    QuarnelApp& app = harness.start();
    MainWindow* first = app.restoreSession().constFirst();
    MainWindow* second = app.openMainWindow();
    MainWindow* third = app.openMainWindow();
    for (MainWindow* window : {first, second, third}) {
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    listOf(*first)->setRevenueTexts(u"1"_s, u"10"_s);
    listOf(*second)->setRevenueTexts(u"2"_s, u"20"_s);
    listOf(*third)->setRevenueTexts(u"3"_s, u"30"_s);

    // A window closed on its own is not part of the session any more.
    second->close();
    QTRY_COMPARE(app.mainWindows().size(), 2);
    QCOMPARE(app.settings().savedWindows().size(), 2);
    first->quitAction()->trigger();
    QTRY_VERIFY(app.mainWindows().isEmpty());
    harness.quit();

    QList<MainWindow*> windows = harness.start().restoreSession();
    QCOMPARE(windows.size(), 2);
    QCOMPARE(fieldText(*windows.at(0), u"maxRevenueField"_s), u"10"_s);
    QCOMPARE(fieldText(*windows.at(1), u"maxRevenueField"_s), u"30"_s);

    // The last window closed by itself is remembered too.
    windows.at(0)->close();
    QTRY_COMPARE(harness.app().mainWindows().size(), 1);
    listOf(*windows.at(1))->setRevenueTexts(u"4"_s, u"40"_s);
    windows.at(1)->close();
    QTRY_VERIFY(harness.app().mainWindows().isEmpty());
    harness.quit();
    windows = harness.start().restoreSession();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(fieldText(*windows.constFirst(), u"maxRevenueField"_s), u"40"_s);
}

void TestWindowSession::offScreenWindowComesBackOnScreen_data()
{
    QTest::addColumn<QPoint>("savedAt");
    QTest::newRow("where a screen of another desktop was") << QPoint(6000, 4000);
    QTest::newRow("all but a sliver off the left edge") << QPoint(-1150, 200);
    QTest::newRow("title bar above the top") << QPoint(300, -300);
}

void TestWindowSession::offScreenWindowComesBackOnScreen()
{
    QFETCH(QPoint, savedAt);
    QCOMPARE(QGuiApplication::screens().size(), 2);
    AppHarness harness;
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->move(savedAt);
    QTRY_COMPARE(window->pos(), savedAt);
    const SavedWindow saved = window->savedWindow();
    const QSize size = window->size();
    window->close();

    MainWindow* restored = app.openMainWindow(saved);
    QVERIFY(QTest::qWaitForWindowExposed(restored));
    // On one of the screens, as large as it was, its title bar within reach.
    const QRect frame = restored->frameGeometry();
    const QRect titleBar(frame.topLeft(), QSize(frame.width(), WindowPlacement::titleBarHeight));
    const auto reaches = [&titleBar](const QScreen* screen) {
        const QRect reached = screen->availableGeometry().intersected(titleBar);
        return reached.height() == titleBar.height() && reached.width() >= titleBar.width() / 2;
    };
    QVERIFY2(std::ranges::any_of(QGuiApplication::screens(), reaches),
        qPrintable(u"%1,%2 %3x%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QCOMPARE(restored->size(), size);
}

void TestWindowSession::unreadablePreferencesStartFresh()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    {
        QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
        preferences.beginWriteArray(u"windows"_s, 50);
        for (int i = 0; i < 50; ++i) {
            preferences.setArrayIndex(i);
            preferences.setValue(u"geometry"_s, QByteArray("not a geometry"));
            preferences.setValue(u"splitterState"_s, QByteArray("nor a splitter"));
            preferences.setValue(u"sortKey"_s, u"profit"_s);
        }
        preferences.endArray();
    }
    // At most a handful come back, each as a new window would start.
    const QList<MainWindow*> windows = harness.start().restoreSession();
    QCOMPARE(windows.size(), SavedWindow::maxWindows);
    MainWindow& window = *windows.constFirst();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1180, 760));
    QTRY_COMPARE(splitterOf(window)->sizes().constFirst(), MainView::initialSidebarWidth);
    QCOMPARE(listOf(window)->sortKey(), Key::ServerOrder);
}

void TestWindowSession::screenshots()
{
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("set QUARNEL_SCREENSHOTS to a folder to write the screenshots");
    }
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        AppHarness harness;
        harness.storeKey(u"tmrr_abc"_s);
        MainWindow* window = harness.start().openMainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->resize(window->minimumSize());
        QVERIFY(scanned(*window));
        listOf(*window)->setOrder(Key::Growth, Qt::DescendingOrder);
        const QString top = window->mainView().viewModel().startups().at(49).slug;
        QVERIFY(clickRowOf(*window, top));
        QTRY_COMPARE(harness.app().logoCache().pendingCount(), 0);
        QCoreApplication::processEvents();
        ScreenGrab::save(*window, u"window-minimum"_s + (dark ? u"-dark"_s : u"-light"_s));
    }
    ScreenGrab::setAppearance(false);
}

void TestWindowSession::platformQuitRemembersEveryWindow()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    QuarnelApp& app = harness.start();
    MainWindow* first = app.openMainWindow();
    MainWindow* second = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    listOf(*first)->setRevenueTexts(u"5"_s, u"50"_s);
    listOf(*second)->setRevenueTexts(u"6"_s, u"60"_s);

    // The platform asks to quit (its application menu, the end of the session): the windows close
    // one after another, and each of them is remembered all the same.
    QEvent quit(QEvent::Quit);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    QTRY_VERIFY(!first->isVisible() && !second->isVisible());
    const QList<SavedWindow> saved = app.settings().savedWindows();
    QCOMPARE(saved.size(), 2);
    QCOMPARE(saved.at(0).maximumRevenue, std::optional(u"50"_s));
    QCOMPARE(saved.at(1).maximumRevenue, std::optional(u"60"_s));
}

// The screen test's main, on an offscreen desktop of two screens.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUARNEL_SCREENS_CONFIG);
    QuarnelApp::prepareRendering();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestWindowSession test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowsession.moc"
