/*
 * Tests that changing the interface language at runtime retranslates every open window. The app
 * starts in Chinese against fake servers whose records are ASCII-only, so any Chinese on screen
 * must come from the app itself. The test sets up a finished analysis, a held queue run and the
 * settings window, then switches to English and walks every top-level widget, child widget, action
 * and list model to collect texts. Any text still holding CJK characters, other than the
 * deliberately native language name, fails the test. Switching back then checks that Chinese
 * returns, including texts built from state such as the run statistics.
 */
#include "AppHarness.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/queue/AnalysisQueuePanel.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

using namespace Qt::StringLiterals;
using InterfaceLanguage::Setting;

namespace {

// Han characters, CJK punctuation and full-width forms: what a text left in Chinese shows.
bool hasChinese(const QString& text)
{
    // Static so the pattern is compiled once, since it is matched against every collected text on
    // each of the repeated walks.
    static const QRegularExpression chinese(u"[\\x{3000}-\\x{303F}\\x{3400}-\\x{4DBF}\\x{4E00}-\\x{9FFF}"
                                            u"\\x{F900}-\\x{FAFF}\\x{FF00}-\\x{FFEF}]"_s);
    return text.contains(chinese);
}

// Texts that are Chinese in every interface language: the interface language menu names each
// language in that language, so that a reader who does not understand the current one finds theirs.
bool isChineseOnPurpose(const QString& text)
{
    // Exact match only, so a longer text that merely contains this name is still reported.
    return text == u"简体中文"_s;
}

// Where a text was met: the object's class and name, up to its window.
QString whereIs(const QObject* object)
{
    QStringList path;
    // Walks from the object up to its root parent, prepending each step so the path reads from the
    // window down; an unnamed object shows its class name, e.g. a label named title inside an
    // unnamed QWidget window gives "QWidget/title".
    for (; object != nullptr; object = object->parent()) {
        path.prepend(object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                                    : object->objectName());
    }
    return path.join(u'/');
}

// One text found during a walk, with the object path it was read from, so a failure can say where
// the text sits.
struct Met
{
    QString where;
    QString text;
};

void addTexts(QList<Met>& into, const QObject* object, const QStringList& texts)
{
    for (const QString& text : texts) {
        // Empty texts are dropped, so objects with no tooltip, title or similar add nothing.
        if (!text.isEmpty()) {
            into.append({whereIs(object), text});
        }
    }
}

void addActionTexts(QList<Met>& into, const QAction* action)
{
    addTexts(into, action,
        {action->text(), action->iconText(), action->toolTip(), action->statusTip(), action->whatsThis()});
}

void addModelTexts(QList<Met>& into, const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    // A view without a model contributes only its widget texts.
    if (model == nullptr) {
        return;
    }
    // Horizontal headers are read once per column; then, for each row, the vertical header and
    // column 0's display, accessible and tooltip roles. Other columns' cells are not read.
    for (int column = 0; column < model->columnCount(); ++column) {
        addTexts(into, view, {model->headerData(column, Qt::Horizontal).toString()});
    }
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        addTexts(into, view,
            {model->headerData(row, Qt::Vertical).toString(), index.data(Qt::DisplayRole).toString(),
                index.data(Qt::AccessibleTextRole).toString(),
                index.data(Qt::AccessibleDescriptionRole).toString(),
                index.data(Qt::ToolTipRole).toString()});
    }
}

void addWidgetTexts(QList<Met>& into, QWidget* widget)
{
    addTexts(into, widget,
        {widget->windowTitle(), widget->toolTip(), widget->statusTip(), widget->whatsThis(),
            widget->accessibleName(), widget->accessibleDescription()});
    // The accessibility interface is queried as well, so the name and description a screen reader
    // receives are checked even where they differ from the widget's own properties.
    if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
        addTexts(
            into, widget, {accessible->text(QAccessible::Name), accessible->text(QAccessible::Description)});
    }
    // The qobject_cast chain stops at the first match, so each widget contributes at most one kind
    // of extra text; a QAbstractItemView reaches addModelTexts only when no earlier class matched.
    if (const auto* label = qobject_cast<QLabel*>(widget)) {
        addTexts(into, widget, {label->text()});
    } else if (const auto* button = qobject_cast<QAbstractButton*>(widget)) {
        addTexts(into, widget, {button->text()});
    } else if (const auto* field = qobject_cast<QLineEdit*>(widget)) {
        addTexts(into, widget, {field->placeholderText()});
    } else if (const auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        addTexts(into, widget, {plain->placeholderText()});
    } else if (const auto* rich = qobject_cast<QTextEdit*>(widget)) {
        addTexts(into, widget, {rich->placeholderText()});
    } else if (const auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
        addTexts(into, widget, {spin->specialValueText(), spin->text()});
    } else if (const auto* menu = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < menu->count(); ++i) {
            addTexts(into, widget, {menu->itemText(i)});
        }
    } else if (const auto* tabs = qobject_cast<QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            addTexts(into, widget, {tabs->tabText(i), tabs->tabToolTip(i)});
        }
    } else if (const auto* popup = qobject_cast<QMenu*>(widget)) {
        addTexts(into, widget, {popup->title()});
    } else if (const auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        addModelTexts(into, view);
    }
    // Actions added to a widget need not be its children, so they are read here as well as through
    // findChildren in everyText.
    for (const QAction* action : widget->actions()) {
        addActionTexts(into, action);
    }
}

// Every text a user or a screen reader meets in the application's windows, shown or hidden: their
// widgets, actions and menus, and what the lists' models give their views.
QList<Met> everyText()
{
    QList<Met> met;
    // topLevelWidgets includes hidden windows, so texts of closed windows and hidden parts are
    // read too; a window that has a parent can also be found among its parent's children, so a
    // text may be met twice.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        addWidgetTexts(met, window);
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            addWidgetTexts(met, widget);
        }
        for (const QAction* action : window->findChildren<QAction*>()) {
            addActionTexts(met, action);
        }
    }
    return met;
}

// "where: text" for each text still in Chinese.
QStringList leftInChinese()
{
    QStringList found;
    for (const Met& met : everyText()) {
        if (hasChinese(met.text) && !isChineseOnPurpose(met.text)) {
            found.append(met.where + u": "_s + met.text);
        }
    }
    // Removes the repeats that arise when one object is reached by more than one route, such as an
    // action read from its widget and again as a child of the window.
    found.removeDuplicates();
    return found;
}

// Texts without their locations, used for presence checks in either language.
QStringList allTexts()
{
    QStringList texts;
    for (const Met& met : everyText()) {
        texts.append(met.text);
    }
    return texts;
}

void setStoredInterfaceLanguage(Setting language)
{
    // Written and synced before harness.start(), so the app that starts afterwards finds the
    // stored language.
    QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
    preferences.setValue(u"interfaceLanguage"_s, InterfaceLanguage::settingName(language));
    preferences.sync();
}

// Three records in plain ASCII, so that whatever Chinese is on screen is the app's own.
void serveAsciiRecords(AppHarness& harness)
{
    // The logo server's URL is captured by value, so the records' logos point at the fake logo
    // server.
    harness.trustServer.setHandler([logoHost = harness.logoServer.url()](const RecordedRequest&) {
        QString body = QString::fromUtf8(
            SampleStartups::withLogoHost(SampleStartups::listBody(3, 0, 3, 1, false), logoHost));
        // Removes every character outside the 0-127 range from the whole body before it is served.
        body.remove(QRegularExpression(u"[^\\x{0}-\\x{7F}]"_s));
        return FakeHttpScript::json(200, body.toUtf8());
    });
}

// The first analysis ends with its statistics; every later one (the queue's) stays under way.
void serveAnalyses(AppHarness& harness)
{
    // The counter lives inside the mutable lambda, so each call sees how many generate requests
    // came before; requests to other paths get a 404 and are not counted.
    harness.modelServer.setHandler([generated = 0](const RecordedRequest& request) mutable {
        if (request.path() != "/api/generate") {
            return FakeHttpScript::json(404, R"({"error":"not found"})");
        }
        // Only the first generate request finishes; each later one sends a single chunk and holds
        // the connection open, which keeps the queue's current analysis running through both
        // language switches.
        if (generated++ == 0) {
            return ModelStream::generateStreamScript({u"## Verdict\n\n"_s, u"Worth a look.\n"_s});
        }
        return FakeHttpScript::head(
            200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}})
            .chunk(ModelStream::generateLine(u"Working"_s))
            .hold();
    });
}

} // namespace

// A change of the interface language reaches every open window at once: its sidebar and menus,
// the detail with its card, the queue's strip and the settings window, hidden parts included.
class TestLanguageSwitch final : public QObject
{
    Q_OBJECT

private slots:
    void openWindowsFollowTheInterfaceLanguage();
};

void TestLanguageSwitch::openWindowsFollowTheInterfaceLanguage()
{
    AppHarness harness;
    serveAsciiRecords(harness);
    serveAnalyses(harness);
    harness.storeKey(u"tmrr_abc"_s);
    setStoredInterfaceLanguage(Setting::Chinese);
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // Waits up to ten seconds for the sidebar to reach the startup list.
    QTRY_COMPARE_WITH_TIMEOUT(window->mainView().sidebar(), MainView::Sidebar::StartupList, 10000);
    auto* sidebar = qobject_cast<SidebarPanel*>(window->mainView().sidebarWidget());
    QVERIFY(sidebar);

    // A startup chosen, with a finished analysis and its statistics.
    StartupListView* list = sidebar->startupList();
    list->applyFilters();
    auto* rows = list->findChild<QListView*>(u"startupList"_s);
    // Three rows, matching the three records served by serveAsciiRecords.
    QTRY_VERIFY(rows && rows->isVisible() && rows->model()->rowCount() == 3);
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    AppViewModel& state = window->mainView().viewModel();
    QTRY_VERIFY(state.selectedStartup().has_value());
    const QString slug = state.selectedStartup()->slug;
    auto* card = window->mainView().detailView()->findChild<AIInsightCard*>();
    QVERIFY(card);
    auto* generate = card->findChild<QAbstractButton*>(u"generateButton"_s);
    QVERIFY(generate && generate->isVisible());
    QTest::mouseClick(generate, Qt::LeftButton);
    // The run must both exist and have stopped running, meaning the first, finishing analysis is
    // done.
    QTRY_VERIFY(state.analysisRun(slug) && !state.analysisRun(slug)->isRunning());
    auto* statistics = card->findChild<QLabel*>(u"runStatistics"_s);
    QTRY_VERIFY(statistics && statistics->isVisible());

    // The queue's strip, with one analysis under way and the rest waiting.
    list->queueAllAction()->trigger();
    AnalysisQueue& queue = state.analysisQueue();
    // The queue's current analysis is the held one, so the queue panel shows a running item during
    // both switches.
    QTRY_VERIFY(queue.current().has_value());
    QTRY_VERIFY(sidebar->queuePanel()->isVisible());

    QWidget* settings = app.showSettingsWindow();
    QVERIFY(QTest::qWaitForWindowExposed(settings));
    // Baseline taken in Chinese: the app's own texts are present before the switch, so their later
    // absence means they were retranslated.
    const QStringList chinese = allTexts();
    QVERIFY(chinese.contains(u"扫描"_s));
    QVERIFY(chinese.contains(u"设置"_s));

    app.settings().setInterfaceLanguage(Setting::English);
    // A settings title in English shows the switch has started; the full walk below is the real
    // check.
    QTRY_COMPARE(settings->windowTitle(), u"Settings"_s);
    // qWaitFor repeats the whole walk until nothing is left or the wait times out; the list is
    // then read once more so each remaining text can be logged with its path.
    const bool allEnglish = QTest::qWaitFor([] { return leftInChinese().isEmpty(); });
    const QStringList left = leftInChinese();
    for (const QString& offender : left) {
        qWarning().noquote() << "left in Chinese:" << offender;
    }
    QVERIFY2(allEnglish && left.isEmpty(), qPrintable(u"%1 texts left in Chinese"_s.arg(left.size())));
    const QStringList english = allTexts();
    // Spot checks that English texts replaced the Chinese ones rather than the texts simply
    // vanishing.
    for (const QString& text : {u"Scan"_s, u"File"_s, u"Regenerate Analysis"_s, u"Browse"_s}) {
        QVERIFY2(english.contains(text), qPrintable(text));
    }

    // And back: the texts that depend on what is shown are Chinese again too.
    app.settings().setInterfaceLanguage(Setting::Chinese);
    QTRY_COMPARE(settings->windowTitle(), u"设置"_s);
    // Waits for the app's own texts to turn Chinese again before taking the full list.
    QTRY_VERIFY(allTexts().contains(u"扫描"_s));
    const QStringList again = allTexts();
    for (const QString& text : {u"文件(&F)"_s, u"重新生成分析(&G)"_s, u"浏览"_s, u"AI 商业洞察"_s, u"取消"_s,
             u"界面语言（Interface Language）"_s}) {
        QVERIFY2(again.contains(text), qPrintable(text));
    }
    // The statistics label was filled when the run finished, so Chinese text here shows that
    // state-dependent texts are rebuilt too, not only fixed ones.
    QVERIFY(statistics->text().contains(u"生成"_s));
    // Neither switch may cancel the held queue analysis.
    QVERIFY(queue.current().has_value());
}

QUARNEL_UI_TEST_MAIN(TestLanguageSwitch)
#include "tst_languageswitch.moc"
