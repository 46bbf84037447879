#include "AppHarness.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "ScreenTexts.h"
#include "UiTestMain.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QAction>
#include <QListView>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;
using InterfaceLanguage::Setting;

namespace {

// Han characters, CJK punctuation and full-width forms: what an untranslated text shows.
bool hasChinese(const QString& text)
{
    static const QRegularExpression chinese(u"[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}"
                                            u"\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"_s);
    return text.contains(chinese);
}

// Every text the window and its children show or tell assistive technology, its actions (menus,
// toolbars) included, and what the visible list rows read aloud.
QStringList windowTexts(QWidget& window)
{
    QStringList texts = ScreenTexts::collect(window);
    for (const QAction* action : window.findChildren<QAction*>()) {
        texts << action->text() << action->toolTip() << action->statusTip() << action->whatsThis();
    }
    for (const QAbstractItemView* list : window.findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* model = list->model();
        for (int row = 0; model != nullptr && row < std::min(model->rowCount(), 20); ++row) {
            const QModelIndex index = model->index(row, 0);
            texts << index.data(Qt::DisplayRole).toString() << index.data(Qt::AccessibleTextRole).toString()
                  << index.data(Qt::ToolTipRole).toString();
        }
    }
    texts.removeAll(QString());
    return texts;
}

// The texts in Chinese, with the widget or action they belong to. The interface language menu
// names Chinese in Chinese on purpose.
QStringList chineseTexts(QWidget& window)
{
    QStringList found;
    for (const QString& text : windowTexts(window)) {
        if (hasChinese(text) && text != u"简体中文"_s) {
            found << text;
        }
    }
    found.removeDuplicates();
    return found;
}

void setStoredInterfaceLanguage(Setting language)
{
    QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
    preferences.setValue(u"interfaceLanguage"_s, InterfaceLanguage::settingName(language));
    preferences.sync();
}

// The list service with every record in plain ASCII, so that any Chinese on screen is the app's.
void serveAsciiRecords(AppHarness& harness)
{
    const QUrl logoHost = harness.logoServer.url();
    harness.trustServer.setHandler([logoHost](const RecordedRequest& request) {
        if (request.path() != "/api/v1/startups") {
            return FakeHttpScript::json(404, R"({"error":"not found"})");
        }
        QString body = QString::fromUtf8(
            SampleStartups::withLogoHost(SampleStartups::listBody(30, 0, 30, 1, false), logoHost));
        body.remove(QRegularExpression(u"[^\\x{0}-\\x{7F}]"_s));
        return FakeHttpScript::json(200, body.toUtf8());
    });
}

// Layouts asked for by the last changes are done before a grab.
void grab(QWidget& widget, const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ScreenGrab::save(widget, name);
}

bool waitForSidebar(MainWindow& window, MainView::Sidebar kind)
{
    return QTest::qWaitFor([&] { return window.mainView().sidebar() == kind; }, 10000);
}

// A scan, the first row chosen, and an English analysis that streams until it is stopped; the
// window is checked and grabbed while it streams.
void showAnalysedStartup(MainWindow& window, const QString& appearance)
{
    QWidget* sidebar = window.mainView().sidebarWidget();
    QVERIFY(sidebar);
    auto* scan = sidebar->findChild<QAction*>(u"scanAction"_s);
    QVERIFY(scan);
    scan->trigger();
    auto* rows = sidebar->findChild<QListView*>(u"startupList"_s);
    QTRY_VERIFY(rows && rows->isVisible() && rows->model()->rowCount() > 2);
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    AppViewModel& state = window.mainView().viewModel();
    QTRY_VERIFY(state.selectedStartup().has_value());
    const QString slug = state.selectedStartup()->slug;
    auto* card = window.mainView().detailView()->findChild<AIInsightCard*>();
    QVERIFY(card);
    auto* generate = card->findChild<QAbstractButton*>(u"generateButton"_s);
    QVERIFY(generate && generate->isVisible());
    QTest::mouseClick(generate, Qt::LeftButton);
    QTRY_VERIFY(!state.aiInsight(slug).value_or(QString()).isEmpty());

    grab(window, u"english-streaming-%1"_s.arg(appearance));
    const QStringList found = chineseTexts(window);
    QVERIFY2(found.isEmpty(), qPrintable(u"while streaming: "_s + found.join(u" | "_s)));

    auto* stop = card->findChild<QAbstractButton*>(u"stopButton"_s);
    QVERIFY(stop && stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY(!state.isAnalysisRunning(slug));
}

} // namespace

// The English interface: every window speaks it from the first one on, with nothing left in
// Chinese, and the language can change within one run without texts of the other left behind.
class TestEnglishInterface final : public QObject
{
    Q_OBJECT

private slots:
    void windowsShowNoChinese_data();
    void windowsShowNoChinese();
    void languageChangesForTheNextWindows();
};

void TestEnglishInterface::windowsShowNoChinese_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("dark");
    QTest::newRow("setup screen, light") << QString() << false;
    QTest::newRow("setup screen, dark") << QString() << true;
    QTest::newRow("list and analysis, light") << u"tmrr_abc"_s << false;
    QTest::newRow("list and analysis, dark") << u"tmrr_abc"_s << true;
}

void TestEnglishInterface::windowsShowNoChinese()
{
    QFETCH(QString, key);
    QFETCH(bool, dark);
    AppHarness harness;
    serveAsciiRecords(harness);
    harness.modelServer.enqueue(
        FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"## Business model\n\nIt sells **subscriptions**.\n"_s))
            .hold());
    harness.storeKey(key);
    // Chosen before the start on a Chinese system: the first window already speaks English.
    setStoredInterfaceLanguage(Setting::English);
    ScreenGrab::setAppearance(dark);
    QuarnelApp& app = harness.start();
    QCOMPARE(app.interfaceLanguage(), InterfaceLanguage::Language::English);
    MainWindow* window = app.openMainWindow();
    const bool withKey = !key.isEmpty();
    QVERIFY(waitForSidebar(*window, withKey ? MainView::Sidebar::StartupList : MainView::Sidebar::Setup));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->resize(window->minimumSize());
    if (withKey) {
        showAnalysedStartup(*window, dark ? u"dark"_s : u"light"_s);
    }
    QCOMPARE(window->windowTitle(), u"Quarnel 💰"_s);
    const QString appearance = dark ? u"dark"_s : u"light"_s;
    grab(*window, u"english-%1-%2"_s.arg(withKey ? u"list"_s : u"setup"_s, appearance));
    if (withKey) {
        // The top of the detail and the library sidebar as well.
        auto* detail = window->findChild<QScrollArea*>(u"detailScrollArea"_s);
        QVERIFY(detail);
        detail->verticalScrollBar()->setValue(0);
        grab(*window, u"english-detail-top-%1"_s.arg(appearance));
        auto* sidebarSwitch = window->findChild<QTabBar*>(u"sidebarSwitch"_s);
        QVERIFY(sidebarSwitch);
        sidebarSwitch->setCurrentIndex(1);
        grab(*window, u"english-library-%1"_s.arg(appearance));
    }
    QStringList found = chineseTexts(*window);
    QVERIFY2(found.isEmpty(), qPrintable(u"main window: "_s + found.join(u" | "_s)));

    QWidget* settings = app.showSettingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    QCOMPARE(settings->windowTitle(), u"Settings"_s);
    grab(*settings, u"english-settings-%1"_s.arg(appearance));
    if (auto* scroll = settings->findChild<QScrollArea*>(u"settingsScroll"_s)) {
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        grab(*settings, u"english-settings-end-%1"_s.arg(appearance));
    }
    found = chineseTexts(*settings);
    QVERIFY2(found.isEmpty(), qPrintable(u"settings window: "_s + found.join(u" | "_s)));
    ScreenGrab::setAppearance(false);
}

void TestEnglishInterface::languageChangesForTheNextWindows()
{
    AppHarness harness;
    harness.storeKey(u"tmrr_abc"_s);
    setStoredInterfaceLanguage(Setting::Chinese);
    QuarnelApp& app = harness.start();
    const auto openWindow = [&app] {
        MainWindow* window = app.openMainWindow();
        return waitForSidebar(*window, MainView::Sidebar::StartupList) ? window : nullptr;
    };
    MainWindow* chinese = openWindow();
    QVERIFY(chinese);
    const QStringList chineseTexts = windowTexts(*chinese);
    QVERIFY(chineseTexts.contains(u"扫描"_s));
    QWidget* settings = app.showSettingsWindow();
    QCOMPARE(settings->windowTitle(), u"设置"_s);
    settings->close();
    QTRY_VERIFY(!app.settingsWindow());

    app.settings().setInterfaceLanguage(Setting::English);
    MainWindow* english = openWindow();
    QVERIFY(english);
    const QStringList englishTexts = windowTexts(*english);
    QVERIFY(englishTexts.contains(u"Scan"_s));
    QStringList found = ::chineseTexts(*english);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u" | "_s)));
    settings = app.showSettingsWindow();
    QCOMPARE(settings->windowTitle(), u"Settings"_s);
    found = ::chineseTexts(*settings);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u" | "_s)));
    settings->close();
    QTRY_VERIFY(!app.settingsWindow());

    // Back to Chinese: a new window shows exactly what the first one did, no English left over.
    app.settings().setInterfaceLanguage(Setting::Chinese);
    MainWindow* again = openWindow();
    QVERIFY(again);
    QStringList first = chineseTexts;
    QStringList now = windowTexts(*again);
    first.sort();
    now.sort();
    QCOMPARE(now, first);
    QCOMPARE(app.showSettingsWindow()->windowTitle(), u"设置"_s);
}

QUARNEL_UI_TEST_MAIN(TestEnglishInterface)
#include "tst_englishinterface.moc"
