/*
 * Drives the first-run path through the whole app: a fresh harness opens the main window, which
 * must land on the setup sidebar, and a key is then typed either into that sidebar or into the
 * settings window. The first test checks that saving the key moves the sidebar to the startup list
 * and that the fake list server got exactly one request, carrying the typed key as a bearer token.
 * The second checks that a key typed in settings also switches the sidebar but sends no request at
 * all.
 */
#include "AppHarness.h"
#include "UiTestMain.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "state/AppViewModel.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Returns the window only once it is active and showing the setup sidebar, and nullptr if either
// wait times out, so every caller checks it with QVERIFY before use.
MainWindow* openAtSetup(QuarnelApp& app)
{
    MainWindow* window = app.openMainWindow();
    // Asked for first because qWaitForWindowActive only waits and does not activate; the key
    // clicks below need the focused field in an active window.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)
        || !QTest::qWaitFor([window] { return window->mainView().sidebar() == MainView::Sidebar::Setup; })) {
        return nullptr;
    }
    return window;
}

} // namespace

// A new user's first minute: the key, then the list without being told to ask for it.
class TestFirstRun final : public QObject
{
    Q_OBJECT

private slots:
    void saveAndStartScansOnceByItself();
    void keyTypedInTheSettingsWindowDoesNotScan();
};

void TestFirstRun::saveAndStartScansOnceByItself()
{
    AppHarness harness;
    MainWindow* window = openAtSetup(harness.start());
    QVERIFY(window);
    auto* field = window->mainView().sidebarWidget()->findChild<QLineEdit*>(u"apiKeyField"_s);
    QVERIFY(field);
    field->setFocus();
    QTest::keyClicks(field, u"tmrr_first_run"_s);
    // Typing alone must not leave the setup sidebar; only the button click moves on.
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);
    QTest::mouseClick(
        window->mainView().sidebarWidget()->findChild<QPushButton*>(u"saveAndStartButton"_s), Qt::LeftButton);

    QTRY_COMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);
    auto* rows = window->mainView().sidebarWidget()->findChild<QListView*>(u"startupList"_s);
    QVERIFY(rows);
    QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > 0);
    QVERIFY(!window->mainView().viewModel().isLoading());
    // The count covers every request the fake list server recorded, so a second scan started by
    // the sidebar switch itself would show up here as 2.
    QCOMPARE(harness.trustServer.requests().size(), 1);
    QCOMPARE(harness.trustServer.requests().first().headerLine("Authorization"),
        QByteArray("Authorization: Bearer tmrr_first_run"));
}

// Half a key, typed elsewhere, is no reason to ask the service for anything.
void TestFirstRun::keyTypedInTheSettingsWindowDoesNotScan()
{
    AppHarness harness;
    QuarnelApp& app = harness.start();
    MainWindow* window = openAtSetup(app);
    QVERIFY(window);
    QWidget* settingsWindow = app.showSettingsWindow();
    auto* settingsKey = settingsWindow->findChild<QLineEdit*>(u"apiKeyField"_s);
    QVERIFY(settingsKey);
    settingsKey->setFocus();
    QTest::keyClicks(settingsKey, u"tmrr"_s);
    // The sidebar still reaches the list once a key exists; the zero request count below is what
    // shows that no scan was started.
    QTRY_COMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);
    // Lets any scan queued by the switch reach the server before the request count is read.
    QCoreApplication::processEvents();
    QVERIFY(!window->mainView().viewModel().isLoading());
    QCOMPARE(harness.trustServer.requests().size(), 0);
}

QUARNEL_UI_TEST_MAIN(TestFirstRun)
#include "tst_firstrun.moc"
