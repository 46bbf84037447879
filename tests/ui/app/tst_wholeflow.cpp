/*
 * A whole first session through the real windows: a key is pasted into setup, the list is scanned
 * and a row is selected, an answer is generated and shown, and the Markdown is copied. A second
 * window then opens empty, and clearing the key in settings sends both windows back to setup. The
 * model server has exactly one scripted response queued, for the single generate request. pageText
 * reads the rendered page through JavaScript, so checks on the page wait for WebEngine and not
 * only for widgets.
 */
#include "AppHarness.h"
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "app/MainView.h"
#include "app/MainWindow.h"
#include "app/QuarnelApp.h"
#include "detail/DetailView.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"
#include "sidebar/browse/StartupListModel.h"
#include "state/AppViewModel.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// What the page shows as text, read from the page itself.
QString pageText(QWebEngineView& view)
{
    // runJavaScript answers asynchronously, so the callback sets a flag that is waited on for up
    // to 10000 ms; if no answer arrives, the text stays empty and the caller's check fails.
    QString text;
    bool answered = false;
    view.page()->runJavaScript(u"document.body.innerText"_s, [&](const QVariant& result) {
        text = result.toString();
        answered = true;
    });
    WebEngineWait::until([&] { return answered; }, 10000);
    return text;
}

} // namespace

// A user's whole first session with the real windows, against fake servers on loopback.
class TestWholeFlow final : public QObject
{
    Q_OBJECT

private slots:
    void firstSession();
};

void TestWholeFlow::firstSession()
{
    AppHarness harness;
    const QString answer = SampleAnswer::markdown();
    harness.modelServer.enqueue(ModelStream::generateStreamScript(SampleAnswer::pieces(answer, 40), 5));
    QuarnelApp& app = harness.start();
    MainWindow* window = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // No key is stored by the harness here, so the window opens on the Setup sidebar.
    QTRY_COMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);

    // A key pasted into the setup screen.
    auto* keyField = window->mainView().sidebarWidget()->findChild<QLineEdit*>(u"apiKeyField"_s);
    QVERIFY(keyField);
    keyField->setFocus();
    QGuiApplication::clipboard()->setText(u"tmrr_whole_flow"_s);
    QTest::keySequence(keyField, QKeySequence::Paste);
    // Both comparisons run with no wait, so the paste alone stores the key and switches the
    // sidebar.
    QCOMPARE(app.settings().apiKey(), u"tmrr_whole_flow"_s);
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::StartupList);

    // A scan from the sidebar's toolbar, then a click on the second row.
    QWidget* sidebar = window->mainView().sidebarWidget();
    auto* toolbar = sidebar->findChild<QToolBar*>(u"sidebarToolbar"_s);
    QVERIFY(toolbar);
    QWidget* scan = toolbar->widgetForAction(sidebar->findChild<QAction*>(u"scanAction"_s));
    QVERIFY(scan);
    QTest::mouseClick(scan, Qt::LeftButton);
    auto* rows = sidebar->findChild<QListView*>(u"startupList"_s);
    QTRY_VERIFY(rows && rows->isVisible() && rows->model()->rowCount() > 2);
    // The list request must carry the pasted key as a bearer token.
    QCOMPARE(harness.trustServer.requests().first().headerLine("Authorization"),
        QByteArray("Authorization: Bearer tmrr_whole_flow"));
    QTest::mouseClick(
        rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    AppViewModel& state = window->mainView().viewModel();
    QTRY_VERIFY(state.selectedStartup().has_value());
    const QString slug = state.selectedStartup()->slug;
    QCOMPARE(window->mainView().detailView()->findChild<QLabel*>(u"startupName"_s)->text(),
        state.selectedStartup()->name);

    // Generate: the answer streams in and the page shows all of it.
    auto* card = window->mainView().detailView()->findChild<AIInsightCard*>();
    QVERIFY(card);
    QCOMPARE(card->slug(), slug);
    auto* generate = card->findChild<QAbstractButton*>(u"generateButton"_s);
    QVERIFY(generate && generate->isVisible());
    QTest::mouseClick(generate, Qt::LeftButton);
    QVERIFY(WebEngineWait::until([&] { return !state.isAILoading(); }));
    QCOMPARE(state.aiInsight(slug), std::optional<QString>(answer));
    const QByteArray request = harness.modelServer.requests().first().body;
    // The prompt field of the JSON body must name the selected startup.
    QVERIFY(QJsonDocument::fromJson(request)[u"prompt"_s].toString().contains(state.selectedStartup()->name));

    auto* markdown = card->findChild<MarkdownWebView*>();
    QVERIFY(markdown);
    QVERIFY(WebEngineWait::until([&] { return markdown->isReady() && markdown->webViewHeight() > 300; }));
    auto* page = markdown->findChild<QWebEngineView*>();
    QVERIFY(page);
    // Both section headings must appear and no ** may remain, which shows that the page rendered
    // the Markdown and did not print its source.
    QVERIFY(WebEngineWait::until([&] {
        const QString shown = pageText(*page);
        return shown.contains(u"一、商业模式拆解"_s) && shown.contains(u"四、可以借鉴的打法"_s)
            && !shown.contains(u"**"_s);
    }));

    // Copy: the Markdown source, as it was written.
    auto* copy = card->findChild<QAbstractButton*>(u"copyButton"_s);
    QVERIFY(copy && copy->isVisible());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(copy, Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), answer);

    // A second window starts empty and stays so.
    MainWindow* second = app.openMainWindow();
    QVERIFY(QTest::qWaitForWindowExposed(second));
    QCOMPARE(second->mainView().sidebar(), MainView::Sidebar::StartupList);
    QVERIFY(second->mainView().viewModel().startups().isEmpty());
    QVERIFY(!second->mainView().viewModel().selectedStartup().has_value());
    QVERIFY(second->mainView().detailView()->findChild<QLabel*>(u"detailHint"_s)->isVisible());

    // The key cleared in the settings window: both windows ask for it again.
    QWidget* settingsWindow = app.showSettingsWindow();
    auto* settingsKey = settingsWindow->findChild<QLineEdit*>(u"apiKeyField"_s);
    QVERIFY(settingsKey);
    settingsKey->setFocus();
    settingsKey->selectAll();
    QTest::keyClick(settingsKey, Qt::Key_Delete);
    QCOMPARE(app.settings().apiKey(), QString());
    QCOMPARE(window->mainView().sidebar(), MainView::Sidebar::Setup);
    QCOMPARE(second->mainView().sidebar(), MainView::Sidebar::Setup);
    // The first window keeps what it had.
    QCOMPARE(state.aiInsight(slug), std::optional<QString>(answer));
    QVERIFY(state.selectedStartup().has_value());
}

QUARNEL_UI_TEST_MAIN(TestWholeFlow)
#include "tst_wholeflow.moc"
