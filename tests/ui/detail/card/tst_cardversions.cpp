/*
 * Each test builds a card over its own view-model and library file, saves versions straight into
 * the library before the card exists, then drives the card by clicks and keys and reads it back
 * through its named child widgets and the rendered page's text. Fixture owns every object, and its
 * members are built in declaration order, so the core fixture and the temporary folder exist
 * before the library and the model that use them. Pages load asynchronously, so every check on
 * shown text goes through waitUntilShown, which polls until the web view is ready, visible and
 * contains the text. The failure tests point the model settings at a faked or a closed server and
 * shorten the idle timeout to one second.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/card/AIInsightCard.h"
#include "library/AnalysisLibrary.h"
#include "markdown/MarkdownWebView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each version's answer opens with a level-2 heading naming its number, so a page containing "第 N
// 版分析" shows version N; the heading and the bold word are what the copy test looks for in the
// HTML.
QString answerOf(int version)
{
    return u"## 第 %1 版分析\n\n订阅收入稳定，**客户**以自由职业者为主。\n"_s.arg(version);
}

// Statistics saved with every outcome but Stopped and Running; the card's statistics line reads
// eval_count back as "生成 266 token".
QJsonObject statistics()
{
    return {{u"done_reason"_s, u"stop"_s}, {u"eval_count"_s, 266}, {u"eval_duration"_s, 8123456789LL},
        {u"total_duration"_s, 9123456789LL}};
}

// The card of a startup over a window's state object that saves into a library file of its own,
// with the model server faked on loopback.
class Fixture
{
public:
    // An empty folder puts the library inside the fixture's own temporary folder; a given folder
    // is used as it stands, which lets a test hand it a path that cannot be written.
    explicit Fixture(const QString& folder = QString())
        : library(folder.isEmpty() ? dir.filePath(u"library"_s) : folder)
        , model(core.trustMRR, core.ollama, library)
    {
        // Settings and the selected startup are set on the model before any card exists; showCard
        // builds the card over this model later.
        model.setSettings(&core.settings);
        model.setSelectedStartup(startup);
    }

    // A version saved before the card exists, `minutesAgo` before now.
    qint64 save(int version, RunOutcome outcome, int minutesAgo, const QString& modelName = u"qwen3:8b"_s)
    {
        // The start time orders the versions: more minutes ago is older. Two saves at zero minutes
        // fall in the same minute, as the undo-naming test needs.
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-60 * qint64(minutesAgo));
        // The id returned by beginRun is what the later save uses and what tests compare against
        // the library's list.
        const qint64 id
            = library.beginRun(RunStart {startup, RunSettings {modelName, u"zh"_s, u"auto"_s, {}}, at})
                  .value();
        // A Running outcome saves progress only and never finishes the run, leaving a version like
        // one cut off by the app closing. Every other outcome finishes it, with a cause only for
        // Failed and empty statistics for Stopped. The reasoning text is saved beside each answer,
        // so tests can check it stays out of the page and the copy.
        if (outcome == RunOutcome::Running) {
            library.saveProgress(id, RunText {answerOf(version), u"先想一想"_s});
        } else {
            library.finishRun(id,
                RunEnd {outcome, outcome == RunOutcome::Failed ? u"连接中断"_s : QString(),
                    outcome == RunOutcome::Stopped ? QJsonObject() : statistics(),
                    RunText {answerOf(version), u"先想一想"_s}});
        }
        return id;
    }

    // Again for a card made anew.
    void showCard()
    {
        // Each call makes a new card; the layout, its stretch and the window size are made only on
        // the first call, and each card is inserted at index 0, above the stretch, so it sits at
        // the top.
        card = new AIInsightCard(startup, model, &window);
        if (!window.layout()) {
            auto* layout = new QVBoxLayout(&window);
            layout->addStretch();
            window.resize(620, 760);
        }
        qobject_cast<QVBoxLayout*>(window.layout())->insertWidget(0, card);
        window.show();
    }

    template<typename T>
    T* part(const QString& name) const
    {
        // Returns null when the card has no child of that name and type.
        return card->findChild<T*>(name);
    }
    bool shows(const QString& name) const
    {
        const auto* widget = card->findChild<QWidget*>(name);
        // A part counts as shown only while visible, so a hidden part, or any part of a window not
        // yet shown, counts as not shown.
        return widget && widget->isVisible();
    }
    QString text(const QString& name) const
    {
        const auto* label = card->findChild<QLabel*>(name);
        // A hidden or absent label reads as an empty string, so comparing with an empty string
        // passes for both.
        return label && label->isVisible() ? label->text() : QString();
    }
    void click(const QString& name) const { QTest::mouseClick(part<QAbstractButton>(name), Qt::LeftButton); }

    // The first web view under the card, or null when the card shows no answer page.
    MarkdownWebView* webView() const { return card->findChild<MarkdownWebView*>(); }

    static QString pageText(const MarkdownWebView& view)
    {
        // Same shared-pointer pattern as in the measuring test: the callback may fire after this
        // call's stack frame is gone.
        auto result = std::make_shared<std::pair<bool, QString>>();
        view.findChild<QWebEngineView*>()->page()->runJavaScript(
            u"document.getElementById('content').textContent"_s, [result](const QVariant& value) {
                *result = {true, value.toString()};
            });
        // Waits for the callback; the wait's result is ignored, so on a timeout the default empty
        // string is returned and a contains check fails.
        WebEngineWait::until([&] { return result->first; });
        return result->second;
    }

    // The page shows `visible`.
    bool waitUntilShown(const QString& visible) const
    {
        return WebEngineWait::until([&] {
            // The view is found again on each poll, because the card may show a different one
            // after a change of version.
            const MarkdownWebView* view = webView();
            return view && view->isReady() && view->isVisible() && pageText(*view).contains(visible);
        });
    }

    const Startup startup = SampleStartups::detailStartup();
    CoreFixture core;
    QTemporaryDir dir;
    AnalysisLibrary library;
    AppViewModel model;
    QWidget window;
    AIInsightCard* card = nullptr;
};

} // namespace

// Lets a QTest data column hold an optional script, where an empty one stands for an address with
// no server.
Q_DECLARE_METATYPE(std::optional<FakeHttpScript>)

// The analysis card with the library: the saved versions of its startup, shown at once, stepped
// through, deleted and brought back; the line that says a run is not saved; copy's rendered HTML.
class TestCardVersions final : public QObject
{
    Q_OBJECT

private slots:
    void latestSavedShowsAtOnce();
    void stepsThroughTheVersions();
    void versionSavedAsRunningShowsUnfinished();
    void versionBarShowsTheMark_data();
    void versionBarShowsTheMark();
    void regeneratingAddsAVersion();
    void deleteAndUndo();
    void undoNamesTheVersionToTheSecond();
    void deletingTheLastVersionOffersToGenerate();
    void notSavedLineUntilSavingResumes();
    void failureBeforeAnyTextSaysWhatToDo_data();
    void failureBeforeAnyTextSaysWhatToDo();
    void copyPutsRenderedHtmlBesideTheMarkdown();
    void screens();
};

void TestCardVersions::latestSavedShowsAtOnce()
{
    Fixture f;
    // Version 2 is newer and was cut at the length limit with another model, so the card must open
    // on it and show both.
    f.save(1, RunOutcome::Finished, 90);
    f.save(2, RunOutcome::CutAtLimit, 30, u"gemma3:4b"_s);
    f.showCard();
    // No request: what the card shows comes from the file.
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    // Nothing reached the faked server: showing saved versions makes no request.
    QVERIFY(f.core.modelServer.requests().isEmpty());
    QVERIFY(f.shows(u"versionBar"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 2"_s);
    QVERIFY(f.text(u"versionDescription"_s).endsWith(u" · gemma3:4b"_s));
    QCOMPARE(f.text(u"endMarkText"_s), u"已达长度上限，回答不完整"_s);
    QVERIFY(f.text(u"runStatistics"_s).startsWith(u"gemma3:4b · 生成 266 token"_s));
    QVERIFY(f.shows(u"copyButton"_s));
    QVERIFY(f.shows(u"exportButton"_s));
    QVERIFY(f.shows(u"regenerateButton"_s));
    QVERIFY(!f.shows(u"generateButton"_s));
    QVERIFY(!f.webView()->isStreaming());
    // The reasoning is kept apart, as for a run of the window.
    QVERIFY(f.shows(u"reasoningSection"_s));
    // The saved reasoning must not appear in the answer page's text.
    QVERIFY(!f.pageText(*f.webView()).contains(u"先想一想"_s));
    QVERIFY(f.card->exportableAnalysis());
    QCOMPARE(f.card->exportableAnalysis()->answer, answerOf(2));
}

void TestCardVersions::stepsThroughTheVersions()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 90);
    f.save(2, RunOutcome::Stopped, 60);
    f.save(3, RunOutcome::Failed, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 3 版分析"_s));
    // With three versions and the newest shown, only the older arrow is enabled.
    auto* older = f.part<QToolButton>(u"olderVersionButton"_s);
    auto* newer = f.part<QToolButton>(u"newerVersionButton"_s);
    QVERIFY(older->isEnabled());
    QVERIFY(!newer->isEnabled());
    // It failed part way: the headline says so, the cause says why.
    QCOMPARE(f.text(u"endMarkText"_s), u"回答在中途中断，以上内容不完整。"_s);
    QCOMPARE(f.text(u"failureCause"_s), u"连接中断"_s);

    // By the keyboard: the arrows are in the tab chain and take Space.
    older->setFocus(Qt::TabFocusReason);
    QTest::keyClick(older, Qt::Key_Space);
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 3"_s);
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    QCOMPARE(f.text(u"endMarkText"_s), u"已停止"_s);
    // The stopped version was saved without statistics, so its statistics label is hidden.
    QVERIFY(f.text(u"runStatistics"_s).isEmpty());
    QTest::keyClick(older, Qt::Key_Space);
    QCOMPARE(f.text(u"versionPosition"_s), u"1 / 3"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    // A finished version carries no end mark.
    QVERIFY(f.text(u"endMarkText"_s).isEmpty());
    // At the oldest the focus moves to the other arrow rather than leave the bar.
    QVERIFY(!older->isEnabled());
    QVERIFY(newer->hasFocus());
    f.click(u"newerVersionButton"_s);
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 3"_s);
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
}

void TestCardVersions::versionSavedAsRunningShowsUnfinished()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 90);
    f.save(2, RunOutcome::Running, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    QCOMPARE(f.text(u"endMarkText"_s), u"未完成：生成时应用已退出，这里是最后一次保存的内容"_s);
    QVERIFY(!f.webView()->isStreaming());
    QVERIFY(f.shows(u"copyButton"_s));
    QVERIFY(f.shows(u"deleteVersionButton"_s));
}

void TestCardVersions::versionBarShowsTheMark_data()
{
    QTest::addColumn<RunOutcome>("outcome");
    QTest::addColumn<QString>("mark");
    // A finished version has no mark, so an empty string is expected; the newest version, finished
    // in every row, shows none either.
    QTest::newRow("finished") << RunOutcome::Finished << QString();
    QTest::newRow("stopped") << RunOutcome::Stopped << u"已停止"_s;
    QTest::newRow("cut at the length limit") << RunOutcome::CutAtLimit << u"已截断"_s;
    QTest::newRow("failed") << RunOutcome::Failed << u"失败"_s;
    QTest::newRow("unfinished") << RunOutcome::Running << u"未完成"_s;
}

// Each version says in the bar how it ended, as the reader steps to it.
void TestCardVersions::versionBarShowsTheMark()
{
    QFETCH(RunOutcome, outcome);
    QFETCH(QString, mark);
    Fixture f;
    // The version under test is the older one, so the card opens on a finished version and the
    // mark appears only after stepping back.
    f.save(1, outcome, 90);
    f.save(2, RunOutcome::Finished, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    QCOMPARE(f.text(u"versionMark"_s), QString());
    f.click(u"olderVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QCOMPARE(f.text(u"versionMark"_s), mark);
}

void TestCardVersions::regeneratingAddsAVersion()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 90);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));

    f.core.modelServer.enqueue(
        ModelStream::generateStreamScript({u"## 新的一版\n\n"_s, u"增长稳健。"_s}, 20));
    f.click(u"regenerateButton"_s);
    // While it streams the bar steps aside; the live run is what shows.
    QVERIFY(!f.shows(u"versionBar"_s));
    QVERIFY(WebEngineWait::until([&] { return !f.model.isAILoading(); }));
    QVERIFY(f.waitUntilShown(u"增长稳健"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 2"_s);
    // The finished run is saved as a second version in the library.
    QCOMPARE(f.library.versions(f.startup.slug).value().size(), 2);
    f.click(u"olderVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    f.click(u"newerVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"增长稳健"_s));
}

void TestCardVersions::deleteAndUndo()
{
    Fixture f;
    const qint64 first = f.save(1, RunOutcome::Finished, 90);
    const qint64 second = f.save(2, RunOutcome::Finished, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));

    // Deleting the shown, newest version moves the card to the remaining one, puts focus on undo,
    // and takes the version out of the library at once.
    f.click(u"deleteVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"1 / 1"_s);
    QVERIFY(f.text(u"undoLabel"_s).startsWith(u"已删除 "_s));
    QVERIFY(f.shows(u"undoButton"_s));
    QVERIFY(f.part<QPushButton>(u"undoButton"_s)->hasFocus());
    QCOMPARE(f.library.versions(f.startup.slug).value().size(), 1);
    QCOMPARE(f.library.versions(f.startup.slug).value().first().id, first);

    // Undo from the keyboard: the deleted version is back, whole, and shown.
    QTest::keyClick(f.part<QPushButton>(u"undoButton"_s), Qt::Key_Space);
    QVERIFY(!f.shows(u"undoRow"_s));
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 2"_s);
    // The brought-back version keeps its id and its whole answer.
    QCOMPARE(f.library.analysis(second).value().answer, answerOf(2));
}

// Two versions of the same minute: the notice names the deleted one to the second, with its model.
void TestCardVersions::undoNamesTheVersionToTheSecond()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 0, u"qwen3:8b"_s);
    f.save(2, RunOutcome::Finished, 0, u"gemma3:4b"_s);
    // The time is read from the library's own list and written to the second in local time, as the
    // notice must show it.
    const QDateTime created = f.library.versions(f.startup.slug).value().first().createdAt;
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
    f.click(u"deleteVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QCOMPARE(f.text(u"undoLabel"_s),
        u"已删除 %1 · gemma3:4b 的版本"_s.arg(created.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s)));
}

void TestCardVersions::deletingTheLastVersionOffersToGenerate()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    f.click(u"deleteVersionButton"_s);
    // Polled, because the card returns to its empty state only after the event loop has run.
    QTRY_VERIFY(f.shows(u"generateButton"_s));
    QVERIFY(!f.shows(u"versionBar"_s));
    QVERIFY(!f.webView());
    QVERIFY(!f.card->exportableAnalysis());
    QVERIFY(f.shows(u"undoButton"_s));
    f.click(u"undoButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
}

void TestCardVersions::notSavedLineUntilSavingResumes()
{
    // A file where the library's folder should be: it cannot be written, whoever runs the test.
    QTemporaryDir dir;
    const QString blocked = dir.filePath(u"blocked"_s);
    QFile blocker(blocked);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The library's folder would lie under a path that is a file, so it can be neither created nor
    // written.
    Fixture f(blocked + u"/library"_s);
    f.showCard();
    f.core.modelServer.enqueue(ModelStream::generateStreamScript({u"## 分析\n\n"_s, u"增长稳健。"_s}));
    f.click(u"generateButton"_s);
    QVERIFY(WebEngineWait::until([&] { return !f.model.isAILoading(); }));
    // The analysis is there, copyable, and the card says it is not saved.
    QVERIFY(f.waitUntilShown(u"增长稳健"_s));
    QVERIFY(f.shows(u"copyButton"_s));
    QVERIFY(f.shows(u"libraryLine"_s));
    QVERIFY(f.text(u"libraryLine"_s).contains(u"无法写入"_s));
    QVERIFY(f.text(u"libraryLine"_s).contains(u"能写入时会自动保存"_s));
    ScreenGrab::save(f.window, u"card-not-saved"_s);

    // Removing the file frees the path; the card must save on its own within ten seconds, after
    // which the line hides and the library holds the one run.
    QVERIFY(QFile::remove(blocked));
    QVERIFY(WebEngineWait::until([&] { return !f.shows(u"libraryLine"_s); }, 10000));
    QCOMPARE(f.library.versions(f.startup.slug).value().size(), 1);
    QCOMPARE(f.text(u"versionPosition"_s), u"1 / 1"_s);
}

void TestCardVersions::failureBeforeAnyTextSaysWhatToDo_data()
{
    QTest::addColumn<std::optional<FakeHttpScript>>("answer"); // none: nothing listens at the address
    QTest::addColumn<QString>("cause"); // %1: the server's host and port

    QTest::newRow("a model the server does not have")
        << std::optional(FakeHttpScript::json(404, R"({"error":"model 'gemma3:4b' not found"})"))
        << u"%1 上没有模型 gemma3:4b。请在设置中换用服务器上已有的模型，或在服务器上拉取它：ollama pull gemma3:4b"_s;
    QTest::newRow("no model server running")
        << std::optional<FakeHttpScript>()
        << u"%1 没有回应（模型 gemma3:4b）：连接被拒绝，这个地址上没有运行 "
           u"Ollama。请启动 Ollama，或在设置中改正服务器地址。"_s;
    QTest::newRow("a page not found in plain text")
        << std::optional(
               FakeHttpScript::response(404, "404 page not found", {{"Content-Type", "text/plain"}}))
        << u"%1 返回 HTTP 404（模型 gemma3:4b）：这个地址上的服务不是 Ollama。请在设置中检查服务器地址。"_s;
    QTest::newRow("a server error page")
        << std::optional(
               FakeHttpScript::response(500, "<html><body><h1>500 Internal Server Error</h1></body></html>",
                   {{"Content-Type", "text/html"}}))
        << u"%1 返回 HTTP 500（模型 gemma3:4b）：服务器出错了。请稍后重试，或查看服务器的日志。"_s;
    // A held script sends nothing, so with the one-second idle timeout set in the test the run
    // gives up.
    QTest::newRow("nothing before the idle timeout")
        << std::optional(FakeHttpScript().hold())
        << u"%1 在 1 秒内没有送来任何内容（模型 gemma3:4b），已放弃。模型可能仍在载入，可以稍后重试；否则请检查服务器。"_s;
}

// A run that fails before any text says so, why, and what to do, above the saved versions, until
// the card is made anew.
void TestCardVersions::failureBeforeAnyTextSaysWhatToDo()
{
    QFETCH(std::optional<FakeHttpScript>, answer);
    QFETCH(QString, cause);

    Fixture f;
    // A server that has stopped listening gives a real loopback address where the connection is
    // refused, for the row without a script.
    FakeHttpServer closed;
    closed.stopListening();
    const FakeHttpServer& server = answer ? f.core.modelServer : closed;
    // The model URL points at whichever server the row needs; the same server's port fills the
    // cause's placeholder.
    f.core.settings.setOllamaBaseURL(server.url().toString());
    f.core.ollama.setIdleTimeout(std::chrono::seconds(1));
    if (answer) {
        f.core.modelServer.enqueue(*answer);
    }
    f.save(1, RunOutcome::Finished, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QSignalSpy settingsRequested(f.card, &AIInsightCard::settingsRequested);

    f.click(u"regenerateButton"_s);
    // Ten seconds leaves room for the idle-timeout row, which fails only after its second of
    // silence.
    QTRY_VERIFY_WITH_TIMEOUT(f.shows(u"failureActions"_s), 10000);
    QCOMPARE(f.text(u"endMarkText"_s), u"AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。"_s);
    QCOMPARE(f.text(u"failureCause"_s), cause.arg(u"127.0.0.1:"_s + QString::number(server.port())));
    QVERIFY(!f.webView());
    // Not a version of its own: nothing of it is saved, and the saved one is a step away.
    QCOMPARE(f.text(u"versionPosition"_s), u"2 / 2"_s);
    QVERIFY(!f.shows(u"deleteVersionButton"_s));
    QCOMPARE(f.library.versions(f.startup.slug).value().size(), 1);
    // Spaces in the data tag become dashes so each row's screenshot gets its own file name.
    ScreenGrab::save(
        f.window, u"card-failed-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));

    // Both offers are in the tab chain after the header, with names a screen reader says.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    auto* retry = f.part<QPushButton>(u"retryButton"_s);
    auto* openSettings = f.part<QPushButton>(u"openSettingsButton"_s);
    QCOMPARE(retry->accessibleName(), u"重新尝试分析"_s);
    QCOMPARE(openSettings->accessibleName(), u"打开设置"_s);
    f.part<QToolButton>(u"regenerateButton"_s)->setFocus(Qt::TabFocusReason);
    QList<QWidget*> reached;
    // Tabs forward from the regenerate button, at most twelve steps, collecting each focused
    // widget until the settings button is reached; both offers must turn up in that stretch.
    while (reached.size() < 12 && !reached.contains(openSettings)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    QVERIFY(reached.contains(retry));
    QVERIFY(reached.contains(openSettings));
    QTest::keyClick(openSettings, Qt::Key_Space);
    QCOMPARE(settingsRequested.size(), 1);

    // Stepping to the saved version hides the failure; stepping back to position 2 shows it again.
    f.click(u"olderVersionButton"_s);
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"1 / 2"_s);
    QVERIFY(!f.shows(u"failureActions"_s));
    f.click(u"newerVersionButton"_s);
    QVERIFY(f.shows(u"failureActions"_s));

    // Trying again starts a run of the startup at once.
    QSignalSpy running(&f.model, &AppViewModel::analysisRunningChanged);
    retry->setFocus(Qt::TabFocusReason);
    QTest::keyClick(retry, Qt::Key_Space);
    QVERIFY(!running.isEmpty());
    QCOMPARE(running.constFirst(), (QVariantList {f.startup.slug, true}));
    QTRY_VERIFY_WITH_TIMEOUT(!f.model.isAILoading(), 10000);

    // A card made anew, after another startup was selected, shows the saved version as before.
    f.model.setSelectedStartup(SampleStartups::listStartup(3));
    delete f.card;
    f.model.setSelectedStartup(f.startup);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    QCOMPARE(f.text(u"versionPosition"_s), u"1 / 1"_s);
    QVERIFY(!f.shows(u"failureActions"_s));
    QVERIFY(f.text(u"endMarkText"_s).isEmpty());
}

void TestCardVersions::copyPutsRenderedHtmlBesideTheMarkdown()
{
    Fixture f;
    f.save(1, RunOutcome::Finished, 30);
    f.showCard();
    QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
    // Cleared first, so text left from another run cannot pass the checks.
    QGuiApplication::clipboard()->clear();
    f.click(u"copyButton"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), answerOf(1));
    // The HTML arrives after the plain text, so it is polled for.
    QVERIFY(WebEngineWait::until([] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && data->hasHtml();
    }));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The plain text stays exactly the Markdown; the HTML is its rendering, without the reasoning.
    QCOMPARE(data->text(), answerOf(1));
    QVERIFY(data->html().contains(u"<h2>第 1 版分析</h2>"_s));
    QVERIFY(data->html().contains(u"<strong>客户</strong>"_s));
    QVERIFY(!data->html().contains(u"先想一想"_s));
    QVERIFY(!data->text().contains(u"先想一想"_s));
}

void TestCardVersions::screens()
{
    // Skipped unless the environment variable names a folder for the screenshots.
    if (qEnvironmentVariableIsEmpty("QUARNEL_SCREENSHOTS")) {
        QSKIP("QUARNEL_SCREENSHOTS names no folder");
    }
    // Each appearance builds its own fixture inside the loop, so both passes start from a fresh
    // library of three versions; light appearance is restored afterwards.
    for (const bool dark : {false, true}) {
        ScreenGrab::setAppearance(dark);
        Fixture f;
        f.save(1, RunOutcome::Finished, 90);
        f.save(2, RunOutcome::Running, 30);
        f.save(3, RunOutcome::Finished, 10);
        f.showCard();
        QVERIFY(f.waitUntilShown(u"第 3 版分析"_s));
        QVERIFY(WebEngineWait::untilPainted(*f.webView()));
        ScreenGrab::save(f.window, dark ? u"card-versions-dark"_s : u"card-versions-light"_s);
        f.click(u"olderVersionButton"_s);
        QVERIFY(f.waitUntilShown(u"第 2 版分析"_s));
        QVERIFY(WebEngineWait::untilPainted(*f.webView()));
        ScreenGrab::save(f.window, dark ? u"card-unfinished-dark"_s : u"card-unfinished-light"_s);
        f.click(u"deleteVersionButton"_s);
        QVERIFY(f.waitUntilShown(u"第 1 版分析"_s));
        QVERIFY(WebEngineWait::untilPainted(*f.webView()));
        ScreenGrab::save(f.window, dark ? u"card-deleted-dark"_s : u"card-deleted-light"_s);
    }
    ScreenGrab::setAppearance(false);
}

QUARNEL_UI_TEST_MAIN(TestCardVersions)
#include "tst_cardversions.moc"
