#include "AccessibleTree.h"
#include "AppHarness.h"
#include "ModelStream.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/AIInsightCard.h"
#include "detail/DetailView.h"
#include "sidebar/StartupListView.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QListView>
#include <QTest>

using namespace Qt::StringLiterals;

// Each window as a screen reader walks it: every control it can reach has a name.
class TestAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName_data();
    void everyControlHasAName();
};

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("reached"); // a few names the walk must come across
    QTest::newRow("main window asking for the key") << u"setup"_s << QStringList {u"TrustMRR API Key"_s};
    QTest::newRow("main window with the list and an analysis")
        << u"analysis"_s << QStringList {u"项目列表"_s, u"扫描"_s, u"重新生成"_s};
    QTest::newRow("settings window") << u"settings"_s
                                     << QStringList {u"TrustMRR API Key"_s, u"Ollama Model"_s};
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, reached);
    AppHarness harness;
    if (screen != u"setup"_s) {
        harness.storeKey(u"tmrr_accessible"_s);
    }
    harness.modelServer.enqueue(ModelStream::generateStreamScript({u"## 结论\n\n"_s, u"增长稳健。"_s}));
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QWidget* walked = window;
    if (screen == u"setup"_s) {
        QTRY_COMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);
    } else if (screen == u"analysis"_s) {
        QTRY_COMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);
        QWidget* sidebar = window->mainView().sidebarWidget();
        auto* list = sidebar->findChild<StartupListView*>();
        QVERIFY(list);
        list->applyFilters();
        auto* rows = sidebar->findChild<QListView*>(u"startupList"_s);
        QTRY_VERIFY(rows->isVisible() && rows->model()->rowCount() > 2);
        QTest::mouseClick(
            rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
        auto* card = window->mainView().detailView()->findChild<AIInsightCard*>();
        QVERIFY(card);
        QTest::mouseClick(card->findChild<QAbstractButton*>(u"generateButton"_s), Qt::LeftButton);
        AppViewModel& state = window->mainView().viewModel();
        QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
        QVERIFY(WebEngineWait::until([&] {
            auto* copy = card->findChild<QAbstractButton*>(u"copyButton"_s);
            return copy && copy->isVisible();
        }));
    } else {
        walked = app.showSettingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(walked));
    }
    const QStringList unnamed = AccessibleTree::unnamedControls(*walked);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"\n"_s)));
    const QStringList names = AccessibleTree::controlNames(*walked);
    for (const QString& name : std::as_const(reached)) {
        QVERIFY2(names.contains(name), qPrintable(name + u" not in "_s + names.join(u" | "_s)));
    }
    if (screen == u"analysis"_s) {
        // The button lives in the list's viewport, which Qt's accessible list does not expose: Tab
        // reaches it, a screen reader's walk does not.
        QEXPECT_FAIL("main window with the list and an analysis",
            "the list's footer is outside Qt's accessible list", Continue);
        QVERIFY(names.contains(u"加载更多案例"_s));
    }
}

QUARNEL_UI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
