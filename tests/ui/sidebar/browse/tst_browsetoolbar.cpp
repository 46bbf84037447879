/*
 * Checks that the browse toolbar's scan command works from the keyboard, inside a window built
 * like the sidebar column: a tab bar above a container that holds the toolbar and then a line
 * edit. Each test makes its own CoreFixture and Host, then shows and activates the window. It then
 * counts scanRequested with a QSignalSpy after Tab, Space or F5.
 */
#include "CoreFixture.h"
#include "UiTestMain.h"
#include "sidebar/browse/BrowseToolbar.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A window laid out as the main window's sidebar column: tabs above the browse sidebar, whose
// toolbar comes first and a field after it.
struct Host
{
    // Every widget is a child of window or of sidebar, so all of them go with the Host. The
    // toolbar is constructed before the field, which puts it ahead of the field in the Tab chain
    // that scanButtonIsATabStop walks.
    explicit Host(AppViewModel& viewModel)
        : tabs(new QTabBar(&window))
        , sidebar(new QWidget(&window))
    {
        // These object names are what the F5 data rows pass to findChild.
        tabs->setObjectName(u"tabs"_s);
        tabs->addTab(u"浏览"_s);
        tabs->addTab(u"资料库"_s);
        // The tabs must accept focus, because the tests start from them.
        tabs->setFocusPolicy(Qt::StrongFocus);
        toolbar = new BrowseToolbar(viewModel, *sidebar, sidebar);
        field = new QLineEdit(sidebar);
        field->setObjectName(u"field"_s);
        auto* sidebarLayout = new QVBoxLayout(sidebar);
        sidebarLayout->addWidget(toolbar);
        sidebarLayout->addWidget(field);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tabs);
        layout->addWidget(sidebar);
        window.resize(320, 240);
    }

    // Focus and key clicks need an active window. Returns false when the window never becomes
    // active, and each test turns that into a failure.
    bool show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // The button that the toolbar made for the action named scanAction.
    QWidget* scanButton() const
    {
        return toolbar->widgetForAction(toolbar->findChild<QAction*>(u"scanAction"_s));
    }

    QWidget window;
    QTabBar* tabs;
    QWidget* sidebar;
    BrowseToolbar* toolbar = nullptr;
    QLineEdit* field = nullptr;
};

} // namespace

// The browse toolbar's "扫描" for keyboard users.
class TestBrowseToolbar final : public QObject
{
    Q_OBJECT

private slots:
    void scanButtonIsATabStop();
    void f5ScansOnceFromAnywhereInTheWindow_data();
    void f5ScansOnceFromAnywhereInTheWindow();
    void f5DoesNothingWhileTheSidebarIsHidden();
};

void TestBrowseToolbar::scanButtonIsATabStop()
{
    CoreFixture core;
    Host host(core.viewModel);
    QVERIFY(host.show());
    host.tabs->setFocus(Qt::OtherFocusReason);
    // One Tab from the tabs must land on the scan button before anything else in the sidebar.
    QTest::keyClick(host.tabs, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.scanButton());

    // Space on it scans.
    QSignalSpy scans(host.toolbar, &BrowseToolbar::scanRequested);
    QTest::keyClick(host.scanButton(), Qt::Key_Space);
    // Exactly one emission, so a press handled twice would fail.
    QCOMPARE(scans.count(), 1);
    // Tab from the button goes on to the field, so the button sits between the tabs and the field.
    QTest::keyClick(host.scanButton(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), host.field);
}

void TestBrowseToolbar::f5ScansOnceFromAnywhereInTheWindow_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("the tabs above the sidebar") << u"tabs"_s;
    QTest::newRow("a field of the sidebar") << u"field"_s;
}

void TestBrowseToolbar::f5ScansOnceFromAnywhereInTheWindow()
{
    QFETCH(QString, focus);
    CoreFixture core;
    Host host(core.viewModel);
    QVERIFY(host.show());
    auto* focused = host.window.findChild<QWidget*>(focus);
    focused->setFocus(Qt::OtherFocusReason);
    QVERIFY(focused->hasFocus());
    QSignalSpy scans(host.toolbar, &BrowseToolbar::scanRequested);
    // The count must be 1 whether the focus sits outside the sidebar or inside it.
    QTest::keyClick(focused, Qt::Key_F5);
    QCOMPARE(scans.count(), 1);
}

void TestBrowseToolbar::f5DoesNothingWhileTheSidebarIsHidden()
{
    CoreFixture core;
    Host host(core.viewModel);
    QVERIFY(host.show());
    host.sidebar->hide(); // another tab's page in its place
    host.tabs->setFocus(Qt::OtherFocusReason);
    QSignalSpy scans(host.toolbar, &BrowseToolbar::scanRequested);
    // With the sidebar hidden, F5 pressed on the tabs must emit nothing.
    QTest::keyClick(host.tabs, Qt::Key_F5);
    QCOMPARE(scans.count(), 0);
}

QUARNEL_UI_TEST_MAIN(TestBrowseToolbar)
#include "tst_browsetoolbar.moc"
