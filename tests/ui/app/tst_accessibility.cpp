#include "AccessibleTree.h"
#include "AppHarness.h"
#include "ModelStream.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"
#include "sidebar/browse/StartupListView.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// Each window as a screen reader walks it: every control it can reach has a name.
class TestAccessibility final : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName_data();
    void everyControlHasAName();
    void tabFollowsTheScreen_data();
    void tabFollowsTheScreen();

private:
    // The window of `screen`, opened in `harness` and brought to the state the screen names.
    static void openScreen(AppHarness& harness, const QString& screen, QWidget*& walked);
};

void TestAccessibility::openScreen(AppHarness& harness, const QString& screen, QWidget*& walked)
{
    if (screen != u"setup"_s) {
        harness.storeKey(u"tmrr_accessible"_s);
    }
    harness.modelServer.enqueue(ModelStream::generateStreamScript({u"## 结论\n\n"_s, u"增长稳健。"_s}));
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    walked = window;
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
        // Ready, the page has its focus widget and its place in the Tab chain.
        QVERIFY(WebEngineWait::until([&] {
            auto* page = card->findChild<MarkdownWebView*>();
            return page && page->isReady();
        }));
    } else {
        walked = app.showSettingsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(walked));
    }
}

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("reached"); // a few names the walk must come across
    QTest::newRow("main window asking for the key") << u"setup"_s << QStringList {u"TrustMRR API Key"_s};
    QTest::newRow("main window with the list and an analysis")
        << u"analysis"_s << QStringList {u"项目列表"_s, u"扫描"_s, u"加载更多案例"_s, u"重新生成"_s};
    QTest::newRow("settings window") << u"settings"_s
                                     << QStringList {u"TrustMRR API Key"_s, u"Ollama Model"_s};
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, screen);
    QFETCH(QStringList, reached);
    AppHarness harness;
    QWidget* walked = nullptr;
    openScreen(harness, screen, walked);
    if (QTest::currentTestFailed()) {
        return;
    }
    const QStringList unnamed = AccessibleTree::unnamedControls(*walked);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u"\n"_s)));
    const QStringList names = AccessibleTree::controlNames(*walked);
    for (const QString& name : std::as_const(reached)) {
        QVERIFY2(names.contains(name), qPrintable(name + u" not in "_s + names.join(u" | "_s)));
    }
}

void TestAccessibility::tabFollowsTheScreen_data()
{
    QTest::addColumn<QString>("screen");
    QTest::newRow("main window asking for the key") << u"setup"_s;
    QTest::newRow("main window with the list and an analysis") << u"analysis"_s;
    QTest::newRow("settings window") << u"settings"_s;
}

// Tab reaches every control on screen once a round, and goes through each pane from top to bottom
// (left to right along a line), the sidebar before the detail pane.
void TestAccessibility::tabFollowsTheScreen()
{
    QFETCH(QString, screen);
    AppHarness harness;
    QWidget* walked = nullptr;
    openScreen(harness, screen, walked);
    if (QTest::currentTestFailed()) {
        return;
    }
    walked->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(walked));

    const auto pageOf = [](QWidget* w) -> QWidget* {
        for (; w; w = w->parentWidget()) {
            if (w->inherits("QWebEngineView")) {
                return w;
            }
        }
        return nullptr;
    };
    const auto isInPage = [&](QWidget* w) { return pageOf(w) != nullptr; };
    QList<QWidget*> expected;
    for (QWidget* w : walked->findChildren<QWidget*>()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(walked) && w->isEnabled()
            && !w->focusProxy() && w->window() == walked && !isInPage(w)) {
            expected.append(w);
        }
    }
    QVERIFY(!expected.isEmpty());
    expected.first()->setFocus(Qt::TabFocusReason);
    QList<QWidget*> visited;
    for (int i = 0; i < 200; ++i) {
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        // The analysis page is the engine's: Tab moves through the page's own links there. It counts
        // as one stop, where the page sits.
        if (QWidget* page = pageOf(focused)) {
            if (!visited.contains(page)) {
                visited.append(page);
            }
            QWidget* next = focused->nextInFocusChain();
            while (next != focused
                && (isInPage(next) || (next->focusPolicy() & Qt::TabFocus) != Qt::TabFocus
                    || !next->isVisibleTo(walked) || !next->isEnabled())) {
                next = next->nextInFocusChain();
            }
            next->setFocus(Qt::TabFocusReason);
            continue;
        }
        // A label's links take a Tab each before the focus moves on.
        if (!visited.isEmpty() && visited.constLast() == focused) {
            QTest::keyClick(focused, Qt::Key_Tab);
            continue;
        }
        if (visited.contains(focused)) {
            break;
        }
        visited.append(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const auto describe = [walked](QWidget* w) {
        const QPoint at = w->mapTo(walked, QPoint(0, 0));
        return u"%1 %2 (%3,%4)"_s.arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
            .arg(at.x())
            .arg(at.y());
    };
    QStringList order;
    for (QWidget* w : std::as_const(visited)) {
        order.append(describe(w));
    }
    for (QWidget* w : std::as_const(expected)) {
        QVERIFY2(visited.contains(w), qPrintable(describe(w) + u" never reached in\n"_s + order.join(u'\n')));
    }

    // Where each stop is on screen: the pane first (the detail pane after the sidebar), then from
    // the top. A scroll area taking the focus is the pane itself, not a place in it.
    auto* main = qobject_cast<MainWindow*>(walked);
    const QWidget* detail = main ? main->mainView().detailView() : nullptr;
    QList<std::pair<int, int>> places;
    QList<QWidget*> stops;
    for (QWidget* w : std::as_const(visited)) {
        if (qobject_cast<QAbstractScrollArea*>(w) && !qobject_cast<QAbstractItemView*>(w)
            && !qobject_cast<QPlainTextEdit*>(w)) {
            continue;
        }
        const int pane = detail && detail->isAncestorOf(w) ? 1 : 0;
        places.append({pane, w->mapTo(walked, QPoint(0, 0)).y()});
        stops.append(w);
    }
    // The round may begin anywhere: it is read from its first place on screen.
    const qsizetype first = std::distance(places.cbegin(), std::min_element(places.cbegin(), places.cend()));
    const int lineSlack = 8; // controls on one line are centred on it, not aligned at their tops
    for (qsizetype i = 1; i < places.size(); ++i) {
        const qsizetype at = (first + i) % places.size();
        const qsizetype before = (first + i - 1) % places.size();
        const bool inOrder = places[at].first > places[before].first
            || (places[at].first == places[before].first
                && places[at].second >= places[before].second - lineSlack);
        QVERIFY2(inOrder,
            qPrintable(describe(stops[at]) + u" comes after "_s + describe(stops[before]) + u" in\n"_s
                + order.join(u'\n')));
    }
}

QUARNEL_UI_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
