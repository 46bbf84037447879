#include "AppHarness.h"
#include "ScreenGrab.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "app/WindowPlacement.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A window with the list scanned and one startup picked, at the screen's mercy.
MainWindow* openWithAStartup(AppHarness& harness)
{
    harness.storeKey(u"tmrr_small"_s);
    MainWindow* window = harness.start().openMainWindow();
    if (!QTest::qWaitForWindowExposed(window)
        || !QTest::qWaitFor([window] { return window->mainView().startupList() != nullptr; }, 10000)) {
        return nullptr;
    }
    window->mainView().startupList()->applyFilters();
    auto* rows = window->mainView().startupList()->findChild<QListView*>(u"startupList"_s);
    if (!QTest::qWaitFor([rows] { return rows->isVisible() && rows->model()->rowCount() > 2; }, 10000)) {
        return nullptr;
    }
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    if (!QTest::qWaitFor([window] { return window->mainView().viewModel().selectedStartup().has_value(); })) {
        return nullptr;
    }
    return window;
}

// The widget lies wholly inside `within`, and is at least as wide as it needs to be.
bool fitsIn(const QWidget& widget, const QWidget& within)
{
    const QRect area(widget.mapTo(&within, QPoint()), widget.size());
    return within.rect().contains(area) && widget.width() >= widget.minimumSizeHint().width();
}

} // namespace

// A window on an 800 × 600 screen, the smallest one it must fit.
class TestWindowSize final : public QObject
{
    Q_OBJECT

private slots:
    void opensWithinTheScreen();
    void smallestWindowCutsNothing_data();
    void smallestWindowCutsNothing();
};

void TestWindowSize::opensWithinTheScreen()
{
    AppHarness harness;
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QRect available = window->screen()->availableGeometry();
    QCOMPARE(available.size(), QSize(800, 600));
    QVERIFY(window->minimumSize().width() <= 800 && window->minimumSize().height() <= 600);
    QVERIFY2(available.contains(window->frameGeometry()), "the first size fits the screen");
    QCOMPARE(window->size(), QSize(800, 600) - WindowPlacement::frameAllowance);
}

void TestWindowSize::smallestWindowCutsNothing_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the whole screen") << QSize(800, 600);
    QTest::newRow("the least a window can be") << MainWindow::smallestSize;
}

void TestWindowSize::smallestWindowCutsNothing()
{
    QFETCH(QSize, size);
    AppHarness harness;
    MainWindow* window = openWithAStartup(harness);
    QVERIFY(window);
    // What the window's contents need is within the least it can be made.
    const QSize needed = window->layout()->minimumSize();
    QVERIFY2(needed.width() <= MainWindow::smallestSize.width()
            && needed.height() <= MainWindow::smallestSize.height(),
        qPrintable(u"needs %1 × %2"_s.arg(needed.width()).arg(needed.height())));

    window->resize(size);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(window->size(), size);
    QWidget* sidebar = window->mainView().sidebarWidget();
    for (const QString& name :
        {u"minRevenueField"_s, u"maxRevenueField"_s, u"slugField"_s, u"sortKey"_s, u"startupList"_s}) {
        auto* widget = sidebar->findChild<QWidget*>(name);
        QVERIFY2(widget && fitsIn(*widget, *sidebar), qPrintable(name));
    }
    auto* detail = window->mainView().findChild<QWidget*>(u"detailScrollArea"_s);
    QVERIFY(detail);
    for (const QString& name : {u"startupName"_s, u"startupFigures"_s, u"generateButton"_s}) {
        auto* widget = detail->findChild<QWidget*>(name);
        QVERIFY2(widget && widget->isVisible(), qPrintable(name));
        const QRect area(widget->mapTo(detail, QPoint()), widget->size());
        QVERIFY2(area.left() >= 0 && area.right() < detail->width(), qPrintable(name));
    }
    ScreenGrab::save(*window, u"window-%1x%2"_s.arg(size.width()).arg(size.height()));
}

// The test's main, on an offscreen desktop of one 800 × 600 screen.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" QUARNEL_SCREENS_CONFIG);
    QuarnelApp::prepareRendering();
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    TestWindowSize test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowsize.moc"
