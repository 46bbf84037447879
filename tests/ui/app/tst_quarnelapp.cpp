/*
 * Tests QuarnelApp and its MainWindows through AppHarness. The harness starts the app against fake
 * servers, `trustServer` for the startup list API and `modelServer` for streamed analyses, plus a
 * credential store holding a key or none. Helpers find named children, wait for a sidebar kind,
 * activate a window, run a scan and flatten the menu bar to text. The tests cover the sidebar
 * chosen when the key arrives or goes, per-window view models sharing one AppSettings, menus,
 * shortcuts, focus-driven copy, Esc stopping an analysis, teardown with requests in flight,
 * isolation of record texts, and a quit that waits for a key save.
 */
#include "AppHarness.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "settings/AppSettings.h"
#include "sidebar/browse/StartupListView.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

template<class T>
T* child(QWidget* parent, const QString& name)
{
    // A null parent gives null. The warning names the class and object name, so a failing lookup
    // says what was missing.
    T* found = parent ? parent->findChild<T*>(name) : nullptr;
    if (!found) {
        qWarning("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    }
    return found;
}

// The browse list inside the sidebar, below its switch to the library.
StartupListView* browseList(MainWindow& window)
{
    // The sidebar widget can be null, for example before a sidebar is chosen.
    QWidget* sidebar = window.mainView().sidebarWidget();
    return sidebar ? sidebar->findChild<StartupListView*>() : nullptr;
}

bool waitForSidebar(MainWindow& window, MainView::Sidebar kind)
{
    // Returns false after 10 s without the wanted sidebar.
    return QTest::qWaitFor([&] { return window.mainView().sidebar() == kind; }, 10000);
}

bool activate(QWidget& window)
{
    window.activateWindow();
    // `activateWindow` only asks for activation; the wait confirms it.
    return QTest::qWaitForWindowActive(&window);
}

void scan(MainWindow& window)
{
    auto* list = browseList(window);
    QVERIFY(list);
    list->applyFilters();
    // QVERIFY and QTRY return from this helper only. The calling test goes on, but the failure is
    // still recorded.
    QTRY_VERIFY(!window.mainView().viewModel().startups().isEmpty());
}

QStringList actionTexts(QMenuBar* bar)
{
    QStringList texts;
    for (QAction* menu : bar->actions()) {
        texts << menu->text();
        // Each top-level action is expected to carry a menu. Separators are skipped, and item
        // texts get two leading spaces so that they differ from menu titles.
        for (QAction* action : menu->menu()->actions()) {
            if (!action->isSeparator()) {
                texts << u"  "_s + action->text();
            }
        }
    }
    return texts;
}

} // namespace

// The application object and its main windows: which sidebar shows when, what the menus do, and a
// teardown with work in flight.
class TestQuarnelApp final : public QObject
{
    Q_OBJECT

private slots:
    void firstWindow_data();
    void firstWindow();
    void keyEnteredByHandLandsWhole_data();
    void keyEnteredByHandLandsWhole();
    void sidebarReturnsWithTheListButFreshViewState();
    void windowsAreIndependentAndShareTheSettings();
    void menusAndShortcuts();
    void findAndSlugKeysWorkAnywhereInTheWindow();
    void settingsWindowGoesWithTheLastMainWindow();
    void sidebarKeepsItsWidth();
    void copyFollowsTheFocus();
    void escapeStopsTheShownAnalysis();
    void quitWithWorkInFlight_data();
    void quitWithWorkInFlight();
    void recordTextsAreShownIsolated();
    // Runs the application's event loop, whose end the web engine takes as the end of the
    // process: keep it last.
    void quitWaitsForTheKeyOnItsWay();
};

void TestQuarnelApp::firstWindow_data()
{
    QTest::addColumn<QString>("storedKey");
    QTest::addColumn<MainView::Sidebar>("sidebar");
    QTest::newRow("no key: setup screen") << QString() << MainView::Sidebar::Setup;
    QTest::newRow("a key: list") << u"tmrr_abc"_s << MainView::Sidebar::StartupList;
    // A key of three blanks is still a key.
    QTest::newRow("three blanks count as a key") << u"   "_s << MainView::Sidebar::StartupList;
}

void TestQuarnelApp::firstWindow()
{
    QFETCH(QString, storedKey);
    QFETCH(MainView::Sidebar, sidebar);
    AppHarness harness;
    harness.storeKey(storedKey);
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();

    // The key is on its way from the credential store: no sidebar is chosen before it arrives, so
    // a user with a key never sees the setup screen flash.
    QSignalSpy chosen(&window->mainView(), &MainView::sidebarChanged);
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::WaitingForKey);
    QVERIFY(waitForSidebar(*window, sidebar));
    QCOMPARE(chosen.size(), 1);

    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->windowTitle(), u"Quarnel 💰"_s);
    QCOMPARE(window->minimumSize(), MainWindow::smallestSize);
    window->resize(640, 480);
    // The 640×480 request is clamped, so neither side goes below `smallestSize`.
    QVERIFY(window->width() >= MainWindow::smallestSize.width()
        && window->height() >= MainWindow::smallestSize.height());
    QVERIFY(child<QLabel>(window->mainView().detailView(), u"detailHint"_s)->isVisible());
    // Each window's view model uses the app's one settings object.
    QCOMPARE(window->mainView().viewModel().settings(), &app.settings());

    // Nothing was sent at start: the first request the list service ever sees is the scan's.
    QVERIFY(harness.modelServer.requests().isEmpty());
    if (sidebar == MainView::Sidebar::StartupList) {
        scan(*window);
        // The scan is the first and only request, with the stored key sent verbatim. For example,
        // "tmrr_abc" gives "Authorization: Bearer tmrr_abc".
        QCOMPARE(harness.trustServer.requests().size(), 1);
        QCOMPARE(harness.trustServer.requests().first().path(), QByteArray("/api/v1/startups"));
        QCOMPARE(harness.trustServer.requests().first().headerLine("Authorization"),
            "Authorization: Bearer " + storedKey.toUtf8());
    } else {
        // On the setup screen nothing is sent.
        QVERIFY(harness.trustServer.requests().isEmpty());
    }
}

void TestQuarnelApp::keyEnteredByHandLandsWhole_data()
{
    QTest::addColumn<QString>("finish");
    QTest::newRow("typed, then Return") << u"return"_s;
    QTest::newRow("typed, then the focus moves on") << u"tab"_s;
    QTest::newRow("pasted") << u"paste"_s;
}

// The key is stored as it is entered, but the window leaves the setup screen only once the entry is
// finished, so a key typed at a person's pace lands whole and nothing typed lands in another field.
void TestQuarnelApp::keyEnteredByHandLandsWhole()
{
    QFETCH(QString, finish);
    const QString key = u"tmrr_abc123"_s;

    AppHarness harness;
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::Setup));
    QVERIFY(activate(*window));
    auto* keyField = child<QLineEdit>(window->mainView().sidebarWidget(), u"apiKeyField"_s);
    QVERIFY(keyField);
    keyField->setFocus();
    QTRY_VERIFY(keyField->hasFocus());

    if (finish == u"paste"_s) {
        QGuiApplication::clipboard()->setText(key);
        // A paste finishes the entry at once, with no separate finishing key.
        QTest::keySequence(keyField, QKeySequence::Paste);
    } else {
        // Each key is 30 ms apart, at a person's pace. The key is stored as it grows, yet the
        // sidebar stays Setup until the entry is finished.
        QTest::keyClicks(keyField, key, Qt::NoModifier, 30);
        QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);
        QCOMPARE(harness.app().settings().apiKey(), key);
        // Return or Tab finishes the entry.
        QTest::keyClick(keyField, finish == u"return"_s ? Qt::Key_Return : Qt::Key_Tab);
    }
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);
    QCOMPARE(harness.app().settings().apiKey(), key);

    // What is typed next lands in no field of the new sidebar, where it would show.
    QWidget* focus = QApplication::focusWidget();
    // The failure message names the focused widget's class, or "none".
    QVERIFY2(!qobject_cast<QLineEdit*>(focus), focus ? focus->metaObject()->className() : "none");
    // "secret" goes to whatever has focus, or to the window. No line edit of the new sidebar may
    // receive it.
    QTest::keyClicks(focus ? focus : window, u"secret"_s);
    const QList<QLineEdit*> fields = window->mainView().sidebarWidget()->findChildren<QLineEdit*>();
    QVERIFY(!fields.isEmpty());
    for (QLineEdit* field : fields) {
        QVERIFY2(!field->text().contains(u"secret"_s), qPrintable(field->objectName()));
    }
    QCOMPARE(harness.app().settings().apiKey(), key);
}

void TestQuarnelApp::sidebarReturnsWithTheListButFreshViewState()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* list = browseList(*window);
    // The maximum is changed before the scan, so the later "1000" shows that the fields were reset
    // and not kept.
    child<QLineEdit>(list, u"maxRevenueField"_s)->setText(u"5000"_s);
    scan(*window);
    auto* rows = child<QListView>(list, u"startupList"_s);
    // Clicks the centre of the second row.
    const QRect second = rows->visualRect(rows->model()->index(1, 0));
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, second.center());
    QTRY_VERIFY(window->mainView().viewModel().selectedStartup().has_value());
    const QString selectedName = window->mainView().viewModel().selectedStartup()->name;

    // The key is cleared in the settings window: the setup screen comes back at once.
    QWidget* settingsWindow = harness.app().showSettingsWindow();
    auto* settingsKey = child<QLineEdit>(settingsWindow, u"apiKeyField"_s);
    settingsKey->selectAll();
    QTest::keyClick(settingsKey, Qt::Key_Backspace);
    // Clearing the key switches the sidebar at once, without waiting.
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);

    // A key again: the list is still the state object's, the sidebar's own fields start afresh.
    auto* keyField = child<QLineEdit>(window->mainView().sidebarWidget(), u"apiKeyField"_s);
    keyField->setText(u"tmrr_new"_s);
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);
    list = browseList(*window);
    // The list keeps its 50 rows and the 120-case total, while the revenue fields are back to 0
    // and 1000 and nothing is selected in the list. The detail still names the selected startup,
    // and the single request shows that nothing was fetched again.
    QCOMPARE(child<QListView>(list, u"startupList"_s)->model()->rowCount(), 50);
    QCOMPARE(child<QLabel>(list, u"resultLabel"_s)->text(), u"共找到 120 个案例，显示 50 个"_s);
    QCOMPARE(child<QLineEdit>(list, u"minRevenueField"_s)->text(), u"0"_s);
    QCOMPARE(child<QLineEdit>(list, u"maxRevenueField"_s)->text(), u"1000"_s);
    QVERIFY(!list->selectionSlug().has_value());
    QCOMPARE(child<QLabel>(window->mainView().detailView(), u"startupName"_s)->text(), selectedName);
    QCOMPARE(harness.trustServer.requests().size(), 1);
}

void TestQuarnelApp::windowsAreIndependentAndShareTheSettings()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    QuarnelApp& app = harness.start();
    MainWindow* first = app.openMainWindow();
    MainWindow* second = app.openMainWindow();
    QVERIFY(waitForSidebar(*first, MainView::Sidebar::StartupList));
    QVERIFY(waitForSidebar(*second, MainView::Sidebar::StartupList));
    // Each window has its own view model.
    QVERIFY(&first->mainView().viewModel() != &second->mainView().viewModel());

    scan(*first);
    // A scan in one window leaves the other empty.
    QVERIFY(second->mainView().viewModel().startups().isEmpty());

    // The key lives in the shared settings, so clearing it switches both windows; the first keeps
    // its 50 startups.
    app.settings().setApiKey(QString());
    QCOMPARE(first->mainView().sidebar(), MainView::Sidebar::Setup);
    QCOMPARE(second->mainView().sidebar(), MainView::Sidebar::Setup);
    QCOMPARE(first->mainView().viewModel().startups().size(), 50);
}

void TestQuarnelApp::menusAndShortcuts()
{
    AppHarness harness;
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(activate(*window));

    // Exact titles, with their & mnemonics, in menu order.
    QCOMPARE(actionTexts(window->menuBar()),
        QStringList({u"文件(&F)"_s, u"  新建窗口(&N)"_s, u"  关闭窗口(&C)"_s, u"  导出分析(&E)…"_s,
            u"  导出列表(&L)…"_s, u"  设置(&S)…"_s, u"  退出(&Q)"_s, u"编辑(&E)"_s, u"  复制(&C)"_s,
            u"  复制报告(&R)"_s, u"分析(&A)"_s, u"  生成分析(&G)"_s}));
    // Nothing to export until an analysis is shown.
    QVERIFY(!window->exportAction()->isEnabled());
    // Menu roles let the platform place these actions in its own application menu.
    QCOMPARE(window->settingsAction()->menuRole(), QAction::PreferencesRole);
    QCOMPARE(window->quitAction()->menuRole(), QAction::QuitRole);
    const QList<QKeySequence> preferences = QKeySequence::keyBindings(QKeySequence::Preferences);
    // The platform's Preferences binding if it has one, otherwise Ctrl+Comma.
    QCOMPARE(window->settingsAction()->shortcut(),
        preferences.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Comma) : preferences.first());

    // New window: a state object of its own.
    QTest::keySequence(window, QKeySequence::New);
    // The New key sequence adds a second main window.
    QCOMPARE(app.mainWindows().size(), 2);
    MainWindow* second = app.mainWindows().last();
    QVERIFY(&second->mainView().viewModel() != &window->mainView().viewModel());

    // Preferences: the one settings window, opened or raised.
    QVERIFY(activate(*window));
    QTest::keySequence(window, window->settingsAction()->shortcut());
    QWidget* settings = app.settingsWindow();
    QVERIFY(settings);
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // The settings window opens at a fixed 500×580.
    QCOMPARE(settings->size(), QSize(500, 580));
    QVERIFY(activate(*second));
    second->settingsAction()->trigger();
    // Triggering from the other window raises the same settings window rather than opening
    // another.
    QCOMPARE(app.settingsWindow(), settings);
    QVERIFY(activate(*settings));
    QTest::keySequence(settings, QKeySequence::Close);
    // Waits until the app no longer reports a settings window.
    QTRY_VERIFY(!app.settingsWindow());
    // Esc closes it too.
    settings = app.showSettingsWindow();
    QVERIFY(activate(*settings));
    QTest::keyClick(settings, Qt::Key_Escape);
    QTRY_VERIFY(!app.settingsWindow());

    // Close Window closes only its own window.
    QVERIFY(activate(*second));
    QTest::keySequence(second, QKeySequence::Close);
    // Closing the second window leaves the first.
    QTRY_COMPARE(app.mainWindows().size(), 1);

    // Quit closes every main window and the settings window.
    window->quitAction()->trigger();
    QTRY_VERIFY(app.mainWindows().isEmpty());
    QTRY_VERIFY(!app.settingsWindow());
}

// Ctrl+F and Ctrl+L reach the sidebar's fields wherever the focus is in the window.
void TestQuarnelApp::findAndSlugKeysWorkAnywhereInTheWindow()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    QVERIFY(activate(*window));
    scan(*window);
    // Selecting the first startup fills the detail view, which brings up the website link.
    window->mainView().viewModel().setSelectedStartup(window->mainView().viewModel().startups().constFirst());
    auto* website = child<QLabel>(window->mainView().detailView(), u"websiteLink"_s);
    QTRY_VERIFY(website->isVisible());
    website->setFocus();
    QVERIFY(website->hasFocus());

    // Find from the detail view moves focus to the list filter; Ctrl+L moves it to the slug field.
    QTest::keySequence(website, QKeySequence::Find);
    QVERIFY(child<QLineEdit>(window->mainView().sidebarWidget(), u"listFilterField"_s)->hasFocus());
    website->setFocus();
    QTest::keySequence(website, QKeySequence(Qt::CTRL | Qt::Key_L));
    QVERIFY(child<QLineEdit>(window->mainView().sidebarWidget(), u"slugField"_s)->hasFocus());
}

// The settings window has no menus: it goes with the last main window rather than stay behind alone.
void TestQuarnelApp::settingsWindowGoesWithTheLastMainWindow()
{
    AppHarness harness;
    QuarnelApp& app = harness.start();
    MainWindow* first = app.openMainWindow();
    MainWindow* second = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QWidget* settings = app.showSettingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));

    // The settings window stays while a main window remains.
    first->close();
    QTRY_COMPARE(app.mainWindows().size(), 1);
    QVERIFY(app.settingsWindow() && app.settingsWindow()->isVisible());
    second->close();
    QTRY_VERIFY(app.mainWindows().isEmpty());
    // It closes once the last main window has closed.
    QTRY_VERIFY(!app.settingsWindow());
}

// The sidebar starts wide enough for long names and keeps the width the user gives it.
void TestQuarnelApp::sidebarKeepsItsWidth()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* splitter = window->mainView().findChild<QSplitter*>();
    QVERIFY(splitter);
    // The sidebar starts at `initialSidebarWidth`.
    QTRY_COMPARE(splitter->sizes().constFirst(), MainView::initialSidebarWidth);

    // The user's 440 holds when the window grows by 200, so the extra width goes to the other
    // pane.
    splitter->setSizes({440, window->width() - 440});
    QTRY_COMPARE(window->mainView().sidebarWidget()->width(), 440);
    window->resize(window->width() + 200, window->height());
    QTRY_COMPARE(splitter->sizes().constFirst(), 440);
    // Another sidebar screen takes the same place.
    harness.app().settings().setApiKey(QString());
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);
    // The setup sidebar takes the same 440 px.
    QTRY_COMPARE(window->mainView().sidebarWidget()->width(), 440);
}

void TestQuarnelApp::copyFollowsTheFocus()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    QVERIFY(activate(*window));
    auto* slug = child<QLineEdit>(window->mainView().sidebarWidget(), u"slugField"_s);
    slug->setFocus();
    QTest::keyClicks(slug, u"brisklet"_s);
    // Copy is disabled with no selection. Its state is refreshed when the Edit menu, second in the
    // bar, is about to show.
    QVERIFY(!window->copyAction()->isEnabled());
    slug->selectAll();
    emit window->menuBar()->actions().at(1)->menu()->aboutToShow();
    QVERIFY(window->copyAction()->isEnabled());
    QGuiApplication::clipboard()->clear();
    window->copyAction()->trigger();
    // Copy takes the selected text of the focused field.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"brisklet"_s);

    // Nothing to copy once the focus leaves the selection.
    window->mainView().setFocus();
    emit window->menuBar()->actions().at(1)->menu()->aboutToShow();
    QVERIFY(!window->copyAction()->isEnabled());
}

void TestQuarnelApp::escapeStopsTheShownAnalysis()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    // Every analysis request gets a stream that sends one chunk and then holds the connection
    // open, so each analysis stays running with that partial text.
    harness.modelServer.setHandler([](const RecordedRequest&) {
        return FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"## 商业模式\n"_s))
            .hold();
    });
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    QVERIFY(activate(*window));
    AppViewModel& state = window->mainView().viewModel();
    const Startup shown = SampleStartups::detailStartup();
    const Startup other = SampleStartups::listStartup(3);

    // Another startup's analysis runs while this one is shown: Esc leaves it alone.
    state.setSelectedStartup(other);
    state.generateAnalysis();
    state.setSelectedStartup(shown);
    QTest::keyClick(window, Qt::Key_Escape);
    // Esc with the shown startup idle leaves the other startup's run going.
    QVERIFY(state.isAnalysisRunning(other.slug));

    // The shown startup's own run stops, wherever the focus is in the window; what came stays.
    state.generateAnalysis();
    // Waits for the first chunk, so the run has produced text before it is stopped.
    QTRY_COMPARE(state.aiInsight(shown.slug), u"## 商业模式\n"_s);
    auto* field = child<QLineEdit>(window, u"minRevenueField"_s);
    field->setFocus();
    // Esc pressed inside a line edit still stops the shown run.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!state.isAnalysisRunning(shown.slug));
    // The run ends as Stopped and keeps the text that arrived, while the other startup's run goes
    // on.
    QCOMPARE(state.analysisRun(shown.slug)->ending, AnalysisRun::Ending::Stopped);
    QCOMPARE(state.aiInsight(shown.slug), u"## 商业模式\n"_s);
    QVERIFY(state.isAnalysisRunning(other.slug));
}

void TestQuarnelApp::quitWithWorkInFlight_data()
{
    QTest::addColumn<bool>("closeWindowsFirst");
    QTest::newRow("windows open when the app goes") << false;
    QTest::newRow("windows closed first") << true;
}

void TestQuarnelApp::quitWithWorkInFlight()
{
    QFETCH(bool, closeWindowsFirst);
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    // Every list request is held unanswered, so both the load and the lookup stay pending.
    harness.trustServer.setHandler([](const RecordedRequest&) { return FakeHttpScript().hold(); });
    // One queued script serves the single analysis: a first chunk, then the connection is held
    // open.
    harness.modelServer.enqueue(FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
                                    .chunk(ModelStream::generateLine(u"## 商业模式\n"_s))
                                    .hold());
    QuarnelApp& app = harness.start();
    MainWindow* first = app.openMainWindow();
    MainWindow* second = app.openMainWindow();
    QVERIFY(waitForSidebar(*first, MainView::Sidebar::StartupList));
    QVERIFY(QTest::qWaitForWindowExposed(second));

    // A list load and a lookup in one window, an analysis in the other, all waiting on the servers.
    AppViewModel& browsing = first->mainView().viewModel();
    browsing.loadStartups(u"0"_s, u"1000"_s, false);
    browsing.searchStartup(u"brisklet"_s);
    AppViewModel& analysing = second->mainView().viewModel();
    analysing.setSelectedStartup(SampleStartups::detailStartup());
    analysing.generateAnalysis();
    // Both list requests reached the server.
    QTRY_COMPARE(harness.trustServer.requests().size(), 2);
    // The first chunk arrived, so the analysis stream is open and in progress.
    QTRY_VERIFY(!analysing.aiInsight(u"brisklet"_s).value_or(QString()).isEmpty());
    QVERIFY(browsing.isLoading());
    QVERIFY(analysing.isAILoading());

    if (closeWindowsFirst) {
        // The second row closes every window before the app goes.
        QApplication::closeAllWindows();
        QTRY_VERIFY(app.mainWindows().isEmpty());
    }
    // After the harness quits the app, open connections must fall to zero, so no reply is left
    // hanging.
    harness.quit();
    // Every request was given up: the servers see their connections close.
    QTRY_COMPARE(harness.trustServer.openConnectionCount(), 0);
    QTRY_COMPARE(harness.modelServer.openConnectionCount(), 0);
}

void TestQuarnelApp::recordTextsAreShownIsolated()
{
    // A record whose name hides an extension behind an override and whose description is Hebrew.
    const QString name = u"Invoice\u202Egnp.exe"_s;
    const QString description = u"\u05E9\u05DC\u05D5\u05DD 42"_s;
    // Values taken out of a QJsonObject are copies, so the edited record is inserted back into the
    // body.
    QJsonObject body = QJsonDocument::fromJson(SampleStartups::singleBody()).object();
    QJsonObject record = body.value("data"_L1).toObject();
    record.insert("name"_L1, name);
    record.insert("description"_L1, description);
    body.insert("data"_L1, record);
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    // Every list request gets this one body.
    harness.trustServer.setHandler([answer = QJsonDocument(body).toJson()](
                                       const RecordedRequest&) { return FakeHttpScript::json(200, answer); });
    MainWindow* window = harness.start().openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));
    // The lookup selects the found record, which fills both the list and the detail.
    window->mainView().viewModel().searchStartup(u"brisklet"_s);
    QTRY_VERIFY(window->mainView().viewModel().selectedStartup().has_value());

    // U+2068 and U+2069 are the Unicode first-strong isolate and pop-directional isolate, so the
    // description is wrapped in an isolate.
    const QString isolatedDescription = QChar(0x2068) + description + QChar(0x2069);
    QAbstractItemModel* rows
        = child<QListView>(window->mainView().sidebarWidget(), u"startupList"_s)->model();
    // The name is shown without its U+202E: in the row text, at the start of the accessible text
    // before a full-width comma, and in the detail label.
    QCOMPARE(rows->index(0, 0).data(Qt::DisplayRole).toString(), u"Invoicegnp.exe"_s);
    QVERIFY(rows->index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(u"Invoicegnp.exe，"_s));
    QCOMPARE(child<QLabel>(window->mainView().detailView(), u"startupName"_s)->text(), u"Invoicegnp.exe"_s);
    QCOMPARE(
        child<QLabel>(window->mainView().detailView(), u"startupDescription"_s)->text(), isolatedDescription);
}

void TestQuarnelApp::quitWaitsForTheKeyOnItsWay()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_old"_s);
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(waitForSidebar(*window, MainView::Sidebar::StartupList));

    // Select all, delete, paste a new key and quit at once, before the credential store answers.
    QWidget* settingsWindow = app.showSettingsWindow();
    QVERIFY(activate(*settingsWindow));
    auto* keyField = child<QLineEdit>(settingsWindow, u"apiKeyField"_s);
    // Delete then paste. The settings hold the new key at once while its save is still pending.
    keyField->setFocus();
    keyField->selectAll();
    QTest::keyClick(keyField, Qt::Key_Delete);
    QGuiApplication::clipboard()->setText(u"tmrr_new"_s);
    QTest::keySequence(keyField, QKeySequence::Paste);
    QCOMPARE(app.settings().apiKey(), u"tmrr_new"_s);
    QVERIFY(app.settings().isSavingApiKey());
    // Queued with a zero timer, so the quit runs only once `exec` has started the event loop.
    QTimer::singleShot(0, window->quitAction(), &QAction::trigger);
    // A quit that never comes fails the test rather than hanging it.
    QTimer::singleShot(20000, &app, [] { QCoreApplication::exit(1); });
    QElapsedTimer elapsed;
    elapsed.start();
    // An exit code of 0 means the quit action ended the loop.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!app.settings().isSavingApiKey());
    // Quit waits for the save, but no longer than `keySaveWaitLimit`, with 1 s of slack. The
    // message shows the measured milliseconds.
    QVERIFY2(elapsed.elapsed() < QuarnelApp::keySaveWaitLimit.count() + 1000,
        QByteArray::number(elapsed.elapsed()).constData());
    // A quit followed by a new start acts as a restart. The new app is waited on until its key has
    // loaded, and it must read the new key back.
    harness.quit();

    // The next start finds the new key.
    QuarnelApp& next = harness.start();
    QTRY_VERIFY(next.settings().apiKeyStorage() != AppSettings::ApiKeyStorage::Loading);
    QCOMPARE(next.settings().apiKey(), u"tmrr_new"_s);
}

QUARNEL_UI_TEST_MAIN(TestQuarnelApp)
#include "tst_quarnelapp.moc"
