/*
 * Drives the analysis card through its states against the real view model, model client and web
 * view, with the model server scripted on loopback, and checks what it shows and what its buttons,
 * keyboard focus and accessibility do. CardFixture builds one card in a shown window over
 * CoreFixture's objects. Each test queues a FakeHttpScript on core.modelServer and then clicks the
 * generate button. The fixture's state() folds the visible parts into one short string, so the
 * table-driven test can compare a whole screen per scenario, in light and dark, and save a grab of
 * each. Waits go through WebEngineWait because the page renders asynchronously.
 */
#include "CoreFixture.h"
#include "ModelStream.h"
#include "SampleStartups.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "common/ActivityIndicator.h"
#include "common/LiveStatus.h"
#include "common/Theme.h"
#include "detail/card/AIInsightCard.h"
#include "markdown/MarkdownWebView.h"

#include <QAccessible>
#include <QClipboard>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A complete stream of the given pieces; answer({}) gives a run that ends with no text, which
// FinishedWithoutText uses.
FakeHttpScript answer(const QStringList& pieces)
{
    return ModelStream::generateStreamScript(pieces);
}

// The first pieces (reasoning, then answer), then silence: the model is still at work.
FakeHttpScript unfinishedAnswer(const QStringList& pieces, const QStringList& reasoning = {})
{
    // The head declares a chunked NDJSON stream with status 200. Reasoning lines go out before
    // answer lines, and hold() sends no end chunk, so the run stays in progress until it is
    // stopped.
    FakeHttpScript script = FakeHttpScript::head(
        200, {{"Content-Type", "application/x-ndjson"}, {"Transfer-Encoding", "chunked"}});
    for (const QString& piece : reasoning) {
        script.chunk(ModelStream::thinkingLine(piece));
    }
    for (const QString& piece : pieces) {
        script.chunk(ModelStream::generateLine(piece));
    }
    return script.hold();
}

// Joined, these pieces are what the reasoning text area must show. Checks on the answer, page and
// clipboard look for the first piece's opening to prove the reasoning stays out of them.
const QStringList sampleReasoning {u"用户想知道这个项目的商业模式。"_s, u"先看收入：30 天 12,400 美元，"_s,
    u"增长 8%。再看客户：以自由职业者为主。"_s};

// Heading, bold, table and code block give the page several markdown kinds. mid(0, 3) ends with
// the bold customer sentence, whose text the unfinished scenarios wait for; only the last piece
// has the closing text that the finished scenarios wait for.
const QStringList sampleAnswer {u"## 一、商业模式\n\n"_s, u"Brisklet 按月订阅收费，"_s,
    u"主要客户是**自由职业者**。\n\n"_s, u"| 指标 | 数值 |\n|:---|---:|\n| MRR | $12,400 |\n\n"_s,
    u"```python\nprint(\"$9/月\")\n```\n\n结论：增长稳健。"_s};

// A card in a shown window over the core objects of one window with a faked model server.
class CardFixture
{
public:
    // Selects the startup the card is built for. OtherStartupAnalysed later changes the selection
    // to show that another startup's run stays off this card.
    CardFixture()
    {
        core.viewModel.setSelectedStartup(SampleStartups::detailStartup());
        // The window owns the card as its parent. It is shown so that isVisible in shows()
        // reflects the real layout.
        card = new AIInsightCard(SampleStartups::detailStartup(), core.viewModel, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(card);
        layout->addStretch();
        window.resize(560, 720);
        window.show();
    }

    // Finds a named child anywhere below the card, hidden or not; gives null if there is none of
    // that name and type.
    template<typename T>
    T* part(const QString& name) const
    {
        return card->findChild<T*>(name);
    }

    // isVisible is true only when the widget and all its ancestors are shown, so a child of a
    // hidden section counts as not shown. A missing child counts as not shown too.
    bool shows(const QString& name) const
    {
        const auto* widget = card->findChild<QWidget*>(name);
        return widget && widget->isVisible();
    }

    // The view can be absent and is replaced on regenerate, so callers look it up again each time
    // rather than keep the pointer.
    MarkdownWebView* webView() const { return card->findChild<MarkdownWebView*>(); }

    // The header's slots and the body as a short description, e.g. "thinking | - | web view".
    QString state() const
    {
        // Left slot: the thinking row wins over the copy button. Right slot: regenerate wins over
        // stop. A stopped run with text gives "copy | regenerate | web view, mark".
        const QString left = shows(u"thinkingRow"_s) ? u"thinking"_s
            : shows(u"copyButton"_s)                 ? u"copy"_s
                                                     : u"-"_s;
        const QString right = shows(u"regenerateButton"_s) ? u"regenerate"_s
            : shows(u"stopButton"_s)                       ? u"stop"_s
                                                           : u"-"_s;
        // Body parts are listed in a fixed order, not in layout order, so the expected strings
        // only need that order.
        QStringList body;
        for (const QString& name : {u"generateButton"_s, u"progressRow"_s}) {
            if (shows(name)) {
                body.append(name);
            }
        }
        // Open or closed depends only on whether the text area inside the shown section is
        // visible.
        if (shows(u"reasoningSection"_s)) {
            body.append(shows(u"reasoningText"_s) ? u"reasoning open"_s : u"reasoning closed"_s);
        }
        // A view that is still streaming is told apart from a finished one.
        if (webView() && webView()->isVisible()) {
            body.append(webView()->isStreaming() ? u"streaming web view"_s : u"web view"_s);
        }
        // The end parts follow, each under its own short word, in this order.
        const QList<std::pair<QString, QString>> ends {{u"emptyNote"_s, u"note"_s}, {u"endMark"_s, u"mark"_s},
            {u"failureCause"_s, u"cause"_s}, {u"failureActions"_s, u"try again"_s},
            {u"runStatistics"_s, u"statistics"_s}};
        for (const auto& [name, word] : ends) {
            if (shows(name)) {
                body.append(word);
            }
        }
        return left + u" | "_s + right + u" | "_s + body.join(u", "_s);
    }

    // Gives an empty string for a missing label, so an empty expected value also passes when there
    // is no such label.
    QString text(const QString& name) const
    {
        const auto* label = card->findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }

    QString entry() const
    {
        return core.viewModel.aiInsight(SampleStartups::detailStartup().slug).value_or(u"<none>"_s);
    }

    void click(const QString& name) const { QTest::mouseClick(part<QAbstractButton>(name), Qt::LeftButton); }

    // The match must be exact. It returns false on timeout, and callers print f.entry() as the
    // failure message.
    bool waitForEntry(const QString& text) const
    {
        return WebEngineWait::until([&] { return entry() == text; });
    }

    // The page shows `visible` and has reported its height.
    bool waitUntilRendered(const QString& visible) const
    {
        // With no view, or a page that never gets ready, this fails at once. An empty `visible`
        // matches any text because contains("") is true, so only the height report is awaited.
        MarkdownWebView* view = webView();
        if (!view || !WebEngineWait::until([view] { return view->isReady(); })) {
            return false;
        }
        // The height check keeps the text from counting before the page has laid itself out and
        // reported.
        return WebEngineWait::until([&] {
            return pageText(*view).contains(visible)
                && view->webViewHeight() != MarkdownWebView::initialHeight;
        });
    }

    // The view has its reported height and shows the rendering.
    bool waitUntilPainted() const
    {
        // The view must exist, so callers only use this when the page has text. A reported height
        // of 412.3 is met by a widget height of 413.
        MarkdownWebView* view = webView();
        return WebEngineWait::untilPainted(
            *view, [view] { return view->height() == qCeil(view->webViewHeight()); });
    }

    // Reads the text of the element with id "content".
    static QString pageText(const MarkdownWebView& view)
    {
        // runJavaScript answers later through the callback, so the result goes into a shared pair
        // that the callback keeps alive even if the wait times out. The flag tells an empty text
        // apart from no answer yet; on timeout the result is an empty string.
        auto result = std::make_shared<std::pair<bool, QString>>();
        view.findChild<QWebEngineView*>()->page()->runJavaScript(
            u"document.getElementById('content').textContent"_s, [result](const QVariant& value) {
                *result = {true, value.toString()};
            });
        WebEngineWait::until([&] { return result->first; });
        return result->second;
    }

    // Members are destroyed in reverse order: the window, and the card it owns, go before the core
    // objects the card refers to.
    CoreFixture core;
    QWidget window;
    AIInsightCard* card;
};

// Each value names a run state. The switch in showsWhatTheStateCalls drives the card into it.
enum class Scenario {
    NoAnalysis,
    OtherStartupAnalysed,
    WaitingForTheModel,
    Reasoning,
    WritingAfterReasoning,
    Streaming,
    Stopped,
    StoppedBeforeText,
    StoppedBeforeTextWhileAnotherStreams,
    StoppedWhileReasoning,
    Finished,
    FinishedAfterReasoning,
    CutAtLength,
    FinishedWithoutText,
    FailedBeforeText,
    FailedAfterText,
};

} // namespace

// Lets Scenario serve as a QTest data column type.
Q_DECLARE_METATYPE(Scenario)

// The analysis card over the real state object, model client and web view, with the model server
// faked on loopback: what it shows in each state, and what its buttons do.
class TestAIInsightCard final : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each _data slot first and then runs its same-named test once per row it adds.
    void showsWhatTheStateCalls_data();
    void showsWhatTheStateCalls();
    void reasoningFoldsAwayWhenTheAnswerStarts();
    void stopBeforeThePageIsReady_data();
    void stopBeforeThePageIsReady();
    void copyPutsTheExactMarkdownOnTheClipboard();
    void copyConfirmationEndsTwoSecondsAfterEachPress();
    void regenerateStartsAFreshViewWithTheNewText();
    void buttonsWorkFromTheKeyboard();
    void endOfARunIsAnnounced_data();
    void endOfARunIsAnnounced();
    void generateLabelReadsOnItsFill_data();
    void generateLabelReadsOnItsFill();
    void focusStaysInTheCardWhenItsButtonGoes();
    void contentHeightChangesReachTheCard();
    void runClockRestsWhileTheCardIsHidden();
};

void TestAIInsightCard::showsWhatTheStateCalls_data()
{
    // Columns: the scenario to set up, the expected state() string, and text the page must show.
    // An empty text means that painting is not awaited.
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("visible"); // text the page shows, if it is there

    // Rows with no page text leave `visible` empty. Scenarios that stop before any text come back
    // to the plain generate button.
    const QList<std::tuple<const char*, Scenario, QString, QString>> rows {
        {"no analysis", Scenario::NoAnalysis, u"- | - | generateButton"_s, {}},
        // Another startup's run is not this card's: nothing of it shows here.
        {"another startup analysed", Scenario::OtherStartupAnalysed, u"- | - | generateButton"_s, {}},
        {"waiting for the model", Scenario::WaitingForTheModel, u"thinking | stop | progressRow"_s, {}},
        {"reasoning", Scenario::Reasoning, u"thinking | stop | reasoning open"_s, {}},
        {"writing after reasoning", Scenario::WritingAfterReasoning,
            u"thinking | stop | reasoning closed, streaming web view"_s, u"自由职业者"_s},
        {"streaming", Scenario::Streaming, u"thinking | stop | streaming web view"_s, u"自由职业者"_s},
        {"stopped", Scenario::Stopped, u"copy | regenerate | web view, mark"_s, u"自由职业者"_s},
        {"stopped before any text", Scenario::StoppedBeforeText, u"- | - | generateButton"_s, {}},
        {"stopped before any text while another streams", Scenario::StoppedBeforeTextWhileAnotherStreams,
            u"- | - | generateButton"_s, {}},
        {"stopped while reasoning", Scenario::StoppedWhileReasoning,
            u"- | regenerate | reasoning open, mark"_s, {}},
        {"finished", Scenario::Finished, u"copy | regenerate | web view, statistics"_s, u"增长稳健"_s},
        {"finished after reasoning", Scenario::FinishedAfterReasoning,
            u"copy | regenerate | reasoning closed, web view, statistics"_s, u"增长稳健"_s},
        {"cut at the length limit", Scenario::CutAtLength,
            u"copy | regenerate | web view, mark, statistics"_s, u"自由职业者"_s},
        {"finished without text", Scenario::FinishedWithoutText, u"- | regenerate | note, statistics"_s, {}},
        {"failed before any text", Scenario::FailedBeforeText, u"- | regenerate | mark, cause, try again"_s,
            {}},
        {"failed after some text", Scenario::FailedAfterText, u"copy | regenerate | web view, mark, cause"_s,
            u"自由职业者"_s},
    };
    // Each row is added twice, with the appearance at the end of its tag. The test reads the
    // appearance from the tag, not from a column.
    for (const bool dark : {false, true}) {
        for (const auto& [name, scenario, state, visible] : rows) {
            QTest::addRow("%s, %s", name, dark ? "dark" : "light") << scenario << state << visible;
        }
    }
}

void TestAIInsightCard::showsWhatTheStateCalls()
{
    QFETCH(Scenario, scenario);
    QFETCH(QString, state);
    QFETCH(QString, visible);
    // Row tags end in "light" or "dark", for example "finished, dark".
    const bool dark = QString::fromLatin1(QTest::currentDataTag()).endsWith(u"dark"_s);
    ScreenGrab::setAppearance(dark);
    // The guard restores light even when a QVERIFY returns early, so later tests start in light.
    const auto light = qScopeGuard([] { ScreenGrab::setAppearance(false); });

    CardFixture f;
    const QString slug = SampleStartups::detailStartup().slug;
    const auto runOf = [&f, &slug] { return f.core.viewModel.analysisRun(slug); };
    // The script is queued before the click, so it is waiting on the server when the click starts
    // the run.
    const auto generate = [&f](const FakeHttpScript& script) {
        f.core.modelServer.enqueue(script);
        f.click(u"generateButton"_s);
    };
    // Defaults for a scenario with no run for this slug. Empty mark, cause and statistics also
    // match labels that are not there, because text() gives an empty string for them.
    QString expectedEntry = u"<none>"_s;
    QString mark;
    QString cause;
    QString statistics;
    // Four scenarios with different scripts expect this line exactly, so its figures cannot depend
    // on how much text was sent.
    const QString knownStatistics
        = u"gemma3:4b · 生成 266 token · 32.7 token/秒 · 提示 1,890 token · 加载 41 毫秒 · 总计 9.1 秒"_s;
    switch (scenario) {
    case Scenario::NoAnalysis:
        break;
    case Scenario::OtherStartupAnalysed:
        // This run is for list startup 3 and is held open. The wait makes sure its text has
        // arrived before the card is checked.
        f.core.modelServer.enqueue(unfinishedAnswer({u"另一个项目"_s}));
        f.core.viewModel.setSelectedStartup(SampleStartups::listStartup(3));
        f.core.viewModel.generateAnalysis();
        QVERIFY(WebEngineWait::until([&] {
            return f.core.viewModel.aiInsight(SampleStartups::listStartup(3).slug) == u"另一个项目"_s;
        }));
        break;
    case Scenario::WaitingForTheModel:
        // Connected, and no line comes: the server loads the model. The card counts the seconds.
        generate(FakeHttpScript().hold());
        expectedEntry = QString();
        QVERIFY(WebEngineWait::until([&] { return runOf()->phase == AnalysisRun::Phase::LoadingModel; }));
        // The first clock tick is a second away, so this wait is given 5000 ms.
        QVERIFY(
            WebEngineWait::until([&] { return f.text(u"thinkingLabel"_s) == u"加载模型中 · 1 秒"_s; }, 5000));
        QCOMPARE(
            f.text(u"progressLabel"_s), u"已连接，正在等待模型载入，首次载入可能需要半分钟到一分钟..."_s);
        {
            // One spinner says that the card waits: the header's, beside the clock.
            const QList<ActivityIndicator*> spinners = f.card->findChildren<ActivityIndicator*>();
            // Exactly one visible spinner.
            QCOMPARE(std::count_if(spinners.cbegin(), spinners.cend(),
                         [](const ActivityIndicator* spinner) { return spinner->isVisible(); }),
                1);
        }
        break;
    case Scenario::Reasoning:
        generate(unfinishedAnswer({}, sampleReasoning));
        expectedEntry = QString();
        // Waits for the last reasoning piece, so the text area holds all three when it is compared
        // after the switch.
        QVERIFY(WebEngineWait::until([&] { return runOf()->reasoning.endsWith(u"自由职业者为主。"_s); }));
        break;
    case Scenario::WritingAfterReasoning:
        // Reasoning, then the first three answer pieces, then silence.
        generate(unfinishedAnswer(sampleAnswer.mid(0, 3), sampleReasoning));
        expectedEntry = sampleAnswer.mid(0, 3).join(QString());
        break;
    case Scenario::Streaming:
        generate(unfinishedAnswer(sampleAnswer.mid(0, 3)));
        expectedEntry = sampleAnswer.mid(0, 3).join(QString());
        break;
    case Scenario::Stopped:
        generate(unfinishedAnswer(sampleAnswer.mid(0, 3)));
        expectedEntry = sampleAnswer.mid(0, 3).join(QString());
        // Waits for the text and the stop button, so the stop lands mid-stream.
        QVERIFY(f.waitForEntry(expectedEntry));
        QVERIFY(WebEngineWait::until([&] { return f.shows(u"stopButton"_s); }));
        QCOMPARE(f.part<QToolButton>(u"stopButton"_s)->toolTip(), u"停止生成"_s);
        f.click(u"stopButton"_s);
        // The click stops the run at once; this is checked without a wait.
        QVERIFY(!f.core.viewModel.isAnalysisRunning(slug));
        mark = u"已停止"_s;
        break;
    case Scenario::StoppedBeforeTextWhileAnotherStreams:
        // Starts another startup's held run through the view model, then selects this card's
        // startup again and falls through to the plain case.
        f.core.modelServer.enqueue(unfinishedAnswer({u"另一个项目"_s}));
        f.core.viewModel.setSelectedStartup(SampleStartups::listStartup(3));
        f.core.viewModel.generateAnalysis();
        f.core.viewModel.setSelectedStartup(SampleStartups::detailStartup());
        [[fallthrough]];
    case Scenario::StoppedBeforeText:
        // Stopped while connecting: nothing written, so the card offers to generate again.
        generate(FakeHttpScript().hold());
        // Waits until the request has reached the server, so the stop ends a connected run. The
        // count is 1 for the plain case; (scenario != StoppedBeforeText) adds 1 for the other run,
        // giving 2.
        QVERIFY(WebEngineWait::until([&] {
            return f.core.modelServer.requests().size() == 1 + (scenario != Scenario::StoppedBeforeText);
        }));
        f.click(u"stopButton"_s);
        break;
    case Scenario::StoppedWhileReasoning:
        // Reasoning with no answer yet; the stop comes after all of it has arrived.
        generate(unfinishedAnswer({}, sampleReasoning));
        expectedEntry = QString();
        QVERIFY(WebEngineWait::until([&] { return runOf()->reasoning.endsWith(u"自由职业者为主。"_s); }));
        f.click(u"stopButton"_s);
        mark = u"已停止"_s;
        break;
    case Scenario::Finished:
        generate(answer(sampleAnswer));
        expectedEntry = sampleAnswer.join(QString());
        statistics = knownStatistics;
        break;
    case Scenario::FinishedAfterReasoning:
        // A complete stream: all reasoning pieces, then all answer pieces.
        generate(ModelStream::thinkingStreamScript(sampleReasoning, sampleAnswer));
        expectedEntry = sampleAnswer.join(QString());
        statistics = knownStatistics;
        break;
    case Scenario::CutAtLength:
        // The three answer lines end with "length" as their reason, and the card must mark the
        // answer as cut short.
        generate(
            FakeHttpScript::chunked(200, ModelStream::generateLines(sampleAnswer.mid(0, 3), u"length"_s)));
        expectedEntry = sampleAnswer.mid(0, 3).join(QString());
        mark = u"已达长度上限，回答不完整"_s;
        statistics = knownStatistics;
        break;
    case Scenario::FinishedWithoutText:
        generate(answer({}));
        expectedEntry = QString();
        statistics = knownStatistics;
        // The note is read only after loading has ended.
        QVERIFY(WebEngineWait::until([&] { return !f.core.viewModel.isAILoading(); }));
        QCOMPARE(f.text(u"emptyNote"_s), u"模型没有给出回答。"_s);
        break;
    case Scenario::FailedBeforeText:
        // A 404 with an error body naming the model. The expected cause includes the server's
        // port, which is only known at run time.
        generate(FakeHttpScript::response(404, R"({"error":"model 'gemma3:4b' not found"})"));
        expectedEntry = QString();
        mark = u"AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。"_s;
        cause
            = u"127.0.0.1:%1 上没有模型 gemma3:4b。请在设置中换用服务器上已有的模型，或在服务器上拉取它：ollama pull gemma3:4b"_s
                  .arg(f.core.modelServer.port());
        break;
    case Scenario::FailedAfterText: {
        // Three answer lines and then an error line in the same stream. endChunks ends the stream.
        // The adjacent literals join, so the error line ends in a newline like the others.
        FakeHttpScript script = FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}});
        for (const QString& piece : sampleAnswer.mid(0, 3)) {
            script.chunk(ModelStream::generateLine(piece));
        }
        generate(script
                     .chunk(R"({"error":"model runner has unexpectedly stopped"})"
                            "\n")
                     .endChunks());
        expectedEntry = sampleAnswer.mid(0, 3).join(QString());
        // The headline says the answer stopped part way; the cause says why.
        mark = u"回答在中途中断，以上内容不完整。"_s;
        cause = u"模型报告错误：model runner has unexpectedly stopped"_s;
        break;
    }
    }
    // Both waits print the actual value when they fail.
    QVERIFY2(f.waitForEntry(expectedEntry), qPrintable(f.entry()));
    QVERIFY2(WebEngineWait::until([&] { return f.state() == state; }), qPrintable(f.state()));

    // A web view must hold exactly the stored answer before its page text is awaited.
    if (MarkdownWebView* view = f.webView()) {
        QCOMPARE(view->content(), f.entry());
        QVERIFY(f.waitUntilRendered(visible));
    }
    // Each label must match what the scenario set, or be empty when it set nothing.
    QCOMPARE(f.text(u"endMarkText"_s), mark);
    QCOMPARE(f.text(u"failureCause"_s), cause);
    QCOMPARE(f.text(u"runStatistics"_s), statistics);
    if (f.shows(u"reasoningSection"_s)) {
        // The reasoning stays apart: never in the answer, on the page or on the clipboard.
        QCOMPARE(f.card->findChild<QTextEdit*>(u"reasoningText"_s)->toPlainText(),
            sampleReasoning.join(QString()));
        QVERIFY(!f.entry().contains(u"用户想知道"_s));
    }
    if (f.shows(u"copyButton"_s)) {
        QCOMPARE(f.part<QPushButton>(u"copyButton"_s)->text(), u"复制报告"_s);
    }
    if (f.shows(u"regenerateButton"_s)) {
        QCOMPARE(f.part<QToolButton>(u"regenerateButton"_s)->toolTip(), u"重新生成"_s);
    }
    // part() finds the generate button even when it is hidden, so its label is checked in every
    // scenario.
    QCOMPARE(f.part<QPushButton>(u"generateButton"_s)->text(), u"让 Quarnel 深度分析此项目"_s);
    if (!visible.isEmpty()) {
        // Only pages with text are painted. waitUntilPainted needs the view to exist.
        QVERIFY(f.waitUntilPainted());
    }
    // Each level of the card's layouts takes a change on its own posted event.
    for (int level = 0; level < 8; ++level) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // The tag becomes the file name: "no analysis, light" gives "card-no-analysis-light".
    ScreenGrab::save(*f.card,
        u"card-%1"_s.arg(QString::fromLatin1(QTest::currentDataTag()))
            .replace(u", "_s, u"-"_s)
            .replace(u' ', u'-'));
}

void TestAIInsightCard::reasoningFoldsAwayWhenTheAnswerStarts()
{
    // The 400 ms wait splits reasoning from answer, so the open text area can be seen before it
    // folds away.
    CardFixture f;
    // Reasoning, a pause, then the answer: the reasoning shows while it comes, folds away when the
    // answer starts, and opens again at a click.
    FakeHttpScript script = FakeHttpScript::head(200, {{"Transfer-Encoding", "chunked"}});
    for (const QString& piece : sampleReasoning) {
        script.chunk(ModelStream::thinkingLine(piece));
    }
    script.wait(400);
    for (const QByteArray& line : ModelStream::generateLines(sampleAnswer)) {
        script.chunk(line);
    }
    f.core.modelServer.enqueue(script.endChunks());
    f.click(u"generateButton"_s);

    // The text area exists before any reasoning comes. It is looked up once and polled.
    auto* text = f.card->findChild<QTextEdit*>(u"reasoningText"_s);
    QVERIFY(WebEngineWait::until([&] { return text->toPlainText() == sampleReasoning.join(QString()); }));
    QVERIFY(text->isVisible());
    // section keeps the part before the first " · ", which drops the seconds count.
    QCOMPARE(f.text(u"thinkingLabel"_s).section(u" · "_s, 0, 0), u"思考中"_s);
    QVERIFY(f.waitForEntry(sampleAnswer.join(QString())));
    QVERIFY(WebEngineWait::until([&] { return !text->isVisible(); }));

    auto* toggle = f.part<QToolButton>(u"reasoningToggle"_s);
    QCOMPARE(toggle->accessibleName(), u"思考过程"_s);
    // The click opens the text area at once, with no wait.
    f.click(u"reasoningToggle"_s);
    QVERIFY(text->isVisible());
    QVERIFY(WebEngineWait::until([&] { return f.shows(u"copyButton"_s); }));
    // The user's choice holds to the end of the run.
    QVERIFY(text->isVisible());
    QVERIFY(f.waitUntilRendered(u"增长稳健"_s));
    // Reasoning never reaches the page.
    QVERIFY(!f.pageText(*f.webView()).contains(u"用户想知道"_s));
    // Clearing first means that leftover clipboard text cannot pass the compare.
    QGuiApplication::clipboard()->clear();
    f.click(u"copyButton"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), sampleAnswer.join(QString()));
}

void TestAIInsightCard::stopBeforeThePageIsReady_data()
{
    // The pieces stream and then hold. `shown` is the page text expected after the stop; empty
    // means no web view at all.
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QString>("shown"); // on the page; empty: no page at all

    // Heading marks alone must not make a page.
    QTest::newRow("a heading's marks alone") << QStringList {u"## "_s} << QString();
    // The last piece starts a new heading with no text, which must not render as an empty heading.
    QTest::newRow("a heading and the start of a line")
        << QStringList {u"## 一、商业模式\n\n"_s, u"Brisklet 按月"_s, u"\n\n## "_s} << u"Brisklet 按月"_s;
}

void TestAIInsightCard::stopBeforeThePageIsReady()
{
    QFETCH(QStringList, pieces);
    QFETCH(QString, shown);

    CardFixture f;
    f.core.modelServer.enqueue(unfinishedAnswer(pieces));
    f.click(u"generateButton"_s);
    QVERIFY(f.waitForEntry(pieces.join(QString())));
    if (f.webView()) {
        // A view, if there is one, must not be ready yet, so the stop comes before the page has
        // loaded.
        QVERIFY(!f.webView()->isReady());
    }
    f.click(u"stopButton"_s);

    // What came stays, with its mark, and nothing renders as an empty heading.
    QCOMPARE(f.entry(), pieces.join(QString()));
    QCOMPARE(f.text(u"endMarkText"_s), u"已停止"_s);
    QVERIFY(f.shows(u"regenerateButton"_s));
    const QString state
        = shown.isEmpty() ? u"- | regenerate | mark"_s : u"copy | regenerate | web view, mark"_s;
    // Expected: "- | regenerate | mark" with no page text, or "copy | regenerate | web view, mark"
    // with it.
    QVERIFY2(WebEngineWait::until([&] { return f.state() == state; }), qPrintable(f.state()));
    if (shown.isEmpty()) {
        QVERIFY(!f.webView());
        return;
    }
    QVERIFY(f.waitUntilRendered(shown));
    // The optional tells "no answer yet" apart from a count of zero. The script counts headings
    // whose text is blank.
    auto empty = std::make_shared<std::optional<int>>();
    f.webView()->findChild<QWebEngineView*>()->page()->runJavaScript(
        u"Array.from(document.querySelectorAll('h1,h2,h3,h4,h5,h6')).filter(h => !h.textContent.trim()).length"_s,
        [empty](const QVariant& count) { *empty = count.toInt(); });
    QVERIFY(WebEngineWait::until([&] { return empty->has_value(); }));
    QCOMPARE(**empty, 0);
}

void TestAIInsightCard::copyPutsTheExactMarkdownOnTheClipboard()
{
    CardFixture f;
    // CRLF, a backtick span, "$" with braces, a backslash, a quote and U+2028: characters that
    // quoting into a script or normalising line ends would alter.
    const QStringList pieces {
        u"# 结论\r\n\r\n"_s, u"价格 `$9`，增长 ${x} \\ \"好\"\u2028"_s, u"\n- 要点\n"_s};
    f.core.modelServer.enqueue(answer(pieces));
    f.click(u"generateButton"_s);
    QVERIFY(f.waitForEntry(pieces.join(QString())));
    QVERIFY(WebEngineWait::until([&] { return f.shows(u"copyButton"_s); }));
    // Text put there first, so a copy that does nothing fails the compare.
    QGuiApplication::clipboard()->setText(u"之前的内容"_s);

    f.click(u"copyButton"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), pieces.join(QString()));
    // The label switches to the copied confirmation at once.
    QCOMPARE(f.part<QPushButton>(u"copyButton"_s)->text(), u"已复制"_s);
}

void TestAIInsightCard::copyConfirmationEndsTwoSecondsAfterEachPress()
{
    CardFixture f;
    f.core.modelServer.enqueue(answer(sampleAnswer));
    f.click(u"generateButton"_s);
    QVERIFY(WebEngineWait::until([&] { return f.shows(u"copyButton"_s); }));
    auto* copy = f.part<QPushButton>(u"copyButton"_s);

    // The clock starts right after the first press. The second press comes at 1000 ms or later.
    QElapsedTimer sinceFirst;
    f.click(u"copyButton"_s);
    sinceFirst.start();
    QCOMPARE(copy->text(), u"已复制"_s);
    QVERIFY(WebEngineWait::until([&] { return sinceFirst.elapsed() >= 1000; }));
    f.click(u"copyButton"_s);
    QCOMPARE(copy->text(), u"已复制"_s);

    // The first press's reset ends the confirmation; the second press does not extend it.
    QVERIFY(WebEngineWait::until([&] { return copy->text() == u"复制报告"_s; }, 5000));
    const qint64 ended = sinceFirst.elapsed();
    // The reset from the first press lands near 2000 ms. If the second press restarted it, the
    // label would come back at 3000 ms or later, outside this window.
    QVERIFY2(ended >= 1900 && ended < 2800, qPrintable(u"ended after %1 ms"_s.arg(ended)));
}

void TestAIInsightCard::regenerateStartsAFreshViewWithTheNewText()
{
    CardFixture f;
    f.core.modelServer.enqueue(answer(sampleAnswer));
    f.click(u"generateButton"_s);
    QVERIFY(WebEngineWait::until([&] { return f.shows(u"regenerateButton"_s); }));
    QVERIFY(f.waitUntilRendered(u"增长稳健"_s));
    // QPointer becomes null when the view is deleted.
    const QPointer<MarkdownWebView> first = f.webView();

    // The second script holds after its first piece, so the run is still waiting right after the
    // click.
    f.core.modelServer.enqueue(unfinishedAnswer({u"## 第二版\n\n"_s}));
    f.click(u"regenerateButton"_s);
    QVERIFY(first.isNull()); // the emptied entry took the old view with it
    // Checked at once: regenerate empties the entry and goes straight back to waiting.
    QCOMPARE(f.state(), u"thinking | stop | progressRow"_s);

    QVERIFY(f.waitForEntry(u"## 第二版\n\n"_s));
    QVERIFY(f.webView());
    QCOMPARE(f.webView()->content(), u"## 第二版\n\n"_s);
    QVERIFY(f.waitUntilRendered(u"第二版"_s));
    QVERIFY(!f.pageText(*f.webView()).contains(u"增长稳健"_s));
    // Only one view is left under the card.
    QCOMPARE(f.card->findChildren<MarkdownWebView*>().size(), 1);
    // One request per generation.
    QCOMPARE(f.core.modelServer.requests().size(), 2);
}

void TestAIInsightCard::buttonsWorkFromTheKeyboard()
{
    CardFixture f;
    auto* generate = f.part<QPushButton>(u"generateButton"_s);
    // TabFocus lets Tab reach the button. Space on the focused button starts the run.
    QVERIFY(generate->focusPolicy() & Qt::TabFocus);
    f.core.modelServer.enqueue(answer(sampleAnswer));
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key_Space);
    QVERIFY(f.waitForEntry(sampleAnswer.join(QString())));
    QVERIFY(WebEngineWait::until([&] { return f.shows(u"copyButton"_s); }));

    auto* copy = f.part<QPushButton>(u"copyButton"_s);
    auto* regenerate = f.part<QToolButton>(u"regenerateButton"_s);
    QVERIFY(copy->focusPolicy() & Qt::TabFocus);
    QVERIFY(regenerate->focusPolicy() & Qt::TabFocus);
    QCOMPARE(regenerate->accessibleName(), u"重新生成"_s);
    QGuiApplication::clipboard()->clear();
    copy->setFocus();
    QTest::keyClick(copy, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), sampleAnswer.join(QString()));
}

void TestAIInsightCard::endOfARunIsAnnounced_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("announcement");
    // Each row gives how the run ends and the exact text expected to be announced.
    QTest::newRow("finished") << u"finish"_s << u"分析已完成"_s;
    QTest::newRow("failed") << u"fail"_s
                            << u"分析失败：AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。"_s;
    QTest::newRow("stopped") << u"stop"_s << u"已停止生成"_s;
}

// The end of the window's run is told to a screen reader user once, wherever the focus is: the
// card's live status takes the text and shows as a notification.
void TestAIInsightCard::endOfARunIsAnnounced()
{
    QFETCH(QString, how);
    QFETCH(QString, announcement);
    CardFixture f;
    // The card's LiveStatus is the one that announces.
    auto* status = f.card->findChild<LiveStatus*>();
    QVERIFY(status);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(status);
    // The notification role is how the end is told to a screen reader.
    QCOMPARE(accessible->role(), QAccessible::Notification);
    // Nothing to say yet: a notification shown empty would be spoken as one all the same.
    QVERIFY(accessible->state().invisible);
    // Counts each announcement from here on.
    QSignalSpy announced(status, &LiveStatus::announced);
    if (how == u"finish"_s) {
        f.core.modelServer.enqueue(answer(sampleAnswer));
    } else if (how == u"fail"_s) {
        f.core.modelServer.enqueue(
            FakeHttpScript::response(404, R"({"error":"model 'gemma3:4b' not found"})"));
    } else {
        f.core.modelServer.enqueue(unfinishedAnswer({u"## 一、商业模式\n\n"_s}));
    }
    f.click(u"generateButton"_s);
    if (how == u"stop"_s) {
        // The stop comes once some text is in, and nothing has been announced before it.
        QVERIFY(WebEngineWait::until([&] { return f.shows(u"stopButton"_s) && !f.entry().isEmpty(); }));
        QVERIFY(announced.isEmpty());
        f.click(u"stopButton"_s);
    }
    QVERIFY(WebEngineWait::until([&] { return !announced.isEmpty(); }));
    // The first announcement's first argument is the text.
    QCOMPARE(announced.constFirst().constFirst().toString(), announcement);
    QCOMPARE(accessible->text(QAccessible::Name), announcement);
    // Once it has text, the status is no longer invisible to accessibility.
    QVERIFY(!accessible->state().invisible);
    // Later refreshes (the page settling, a resize) say nothing more.
    f.window.resize(600, 700);
    QCoreApplication::processEvents();
    // Still exactly one announcement.
    QCOMPARE(announced.size(), 1);
}

void TestAIInsightCard::generateLabelReadsOnItsFill_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The filled button's label, as drawn: the fill is its most common colour, the label's strongest
// pixel must read on it at 4.5:1.
void TestAIInsightCard::generateLabelReadsOnItsFill()
{
    QFETCH(bool, dark);
    ScreenGrab::setAppearance(dark);
    // The guard puts light back even if a check fails.
    const auto restore = qScopeGuard([] { ScreenGrab::setAppearance(false); });
    CardFixture f;
    auto* generate = f.part<QPushButton>(u"generateButton"_s);
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    // The button as drawn, once the window is exposed.
    const QImage image = generate->grab().toImage();
    // A histogram of exact pixel colours.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    // max_element over the counts finds the most common colour, taken as the fill.
    const QRgb fill = std::max_element(counts.cbegin(), counts.cend()).key();
    qreal strongest = 0;
    // Softer anti-aliased edge pixels give lower ratios, but only the highest counts. The fill
    // against itself gives the lowest ratio, 1.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        strongest = std::max(strongest, Theme::contrastRatio(QColor(it.key()), QColor(fill)));
    }
    QVERIFY2(strongest >= 4.5, qPrintable(u"%1 on %2"_s.arg(strongest).arg(QColor(fill).name())));
}

void TestAIInsightCard::focusStaysInTheCardWhenItsButtonGoes()
{
    CardFixture f;
    // A field before the card, where a lost focus would otherwise land.
    auto* field = new QLineEdit;
    qobject_cast<QVBoxLayout*>(f.window.layout())->insertWidget(0, field);
    const auto focusName
        = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };

    // An active window makes focus changes real, so focusWidget() can be checked.
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Held, so the run keeps going until it is stopped.
    f.core.modelServer.enqueue(FakeHttpScript().hold());
    auto* generate = f.part<QPushButton>(u"generateButton"_s);
    generate->setFocus();
    QTest::keyClick(generate, Qt::Key_Space);
    // Focus moves to the stop button when the generate button hides.
    QCOMPARE(focusName(), u"stopButton"_s);
    // Waits until the request has arrived, so the stop ends a connected run.
    QTRY_COMPARE(f.core.modelServer.requests().size(), 1);

    // Space on the stop button goes back to the start state at once, and focus goes back to
    // generate.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(f.state(), u"- | - | generateButton"_s);
    QCOMPARE(focusName(), u"generateButton"_s);

    f.core.modelServer.enqueue(answer(sampleAnswer));
    // Space again starts a second run that finishes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY2(WebEngineWait::until([&] { return f.shows(u"regenerateButton"_s); }),
        qPrintable(f.state() + u" / "_s + focusName()));
    // Focus ends inside the card, not in the field above it.
    QVERIFY2(f.card->isAncestorOf(QApplication::focusWidget()), qPrintable(focusName()));
    QVERIFY(!field->hasFocus());
}

void TestAIInsightCard::contentHeightChangesReachTheCard()
{
    CardFixture f;
    // Counts height reports from the card.
    QSignalSpy heightChanged(f.card, &AIInsightCard::contentHeightChanged);
    f.core.modelServer.enqueue(answer(sampleAnswer));
    f.click(u"generateButton"_s);
    QVERIFY(f.waitForEntry(sampleAnswer.join(QString())));
    QVERIFY(f.waitUntilRendered(u"增长稳健"_s));
    // At least one report came while the page rendered.
    QVERIFY(!heightChanged.isEmpty());
    // The nested layouts take the new height one posted event per level; the card's own hint is the
    // last to follow.
    QVERIFY(WebEngineWait::until([&] {
        // Waits for the view to take its reported height rounded up, and for the card's hint to
        // include it with room to spare.
        return f.webView()->height() == qCeil(f.webView()->webViewHeight())
            && f.card->sizeHint().height() > f.webView()->height();
    }));
}

void TestAIInsightCard::runClockRestsWhileTheCardIsHidden()
{
    CardFixture f;
    f.core.modelServer.enqueue(FakeHttpScript().hold());
    f.click(u"generateButton"_s);
    // The clock is found by its object name.
    auto* clock = f.card->findChild<QTimer*>(u"thinkingClock"_s);
    QVERIFY(clock);
    // QTRY waits for the run to start the clock.
    QTRY_VERIFY(clock->isActive());
    // A hidden card's clock would wake the app every second for as long as the run goes on.
    f.card->hide();
    // Hiding the card stops the clock at once, and showing it starts the clock again.
    QVERIFY(!clock->isActive());
    f.card->show();
    QVERIFY(clock->isActive());
    // Hiding the card pauses only the clock; the run goes on.
    QVERIFY(f.core.viewModel.isAnalysisRunning(SampleStartups::detailStartup().slug));
}

// The class is declared in this .cpp with Q_OBJECT, so its moc output is included here.
QUARNEL_UI_TEST_MAIN(TestAIInsightCard)
#include "tst_aiinsightcard.moc"
