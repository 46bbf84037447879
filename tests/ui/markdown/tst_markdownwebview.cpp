/*
 * Tests MarkdownWebView against a real web engine page, reading back what reached the page through
 * a probe script that wraps window.renderMarkdown and the isStreaming setter. initTestCase has to
 * insert that probe into the default profile before any page is created, and cleanupTestCase
 * removes it by name. Each test then drives the view through ShownView or a hand-built widget tree
 * and checks the ordered events, the DOM, widget heights and geometry, the page's security policy,
 * navigation, renderer restarts, palette and language. Helpers build expected probe events,
 * capture standard output, collect URLs handed to QDesktopServices and confirm that no stray
 * request reached the fake server.
 */
#include "FakeHttpServer.h"
#include "ShownView.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "markdown/BandGeometry.h"
#include "markdown/MarkdownBridge.h"
#include "markdown/MarkdownWebView.h"
#include "markdown/RendererScript.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWheelEvent>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Installed in every page of the test: records what the host sends, in order. Render calls are
// recorded with their arguments as the page's function receives them; assignments of the
// streaming flag are recorded unless they come from inside a render call.
const QString probeSource = uR"JS(
(() => {
    const probe = { events: [] };
    window.__probe = probe;
    let real;
    let rendering = false;
    Object.defineProperty(window, 'renderMarkdown', {
        configurable: true,
        set(f) { real = f; },
        get() {
            return real && ((text, streaming) => {
                probe.events.push(['render', text, streaming]);
                rendering = true;
                try { return real(text, streaming); } finally { rendering = false; }
            });
        },
    });
    const define = Object.defineProperty;
    Object.defineProperty = function (target, name, descriptor) {
        if (target === window && name === 'isStreaming' && descriptor && descriptor.set) {
            const set = descriptor.set;
            descriptor = Object.assign({}, descriptor, {
                set(value) {
                    if (!rendering) probe.events.push(['flag', value]);
                    set.call(this, value);
                },
            });
        }
        return define(target, name, descriptor);
    };
})();
)JS"_s;

// Builds the same three-element array the probe pushes for a render call, so it compares equal to
// an entry of shown.events().
QJsonArray renderEvent(const QString& text, bool streaming)
{
    return QJsonArray {u"render"_s, text, streaming};
}

// Matches the probe's flag entry, which is only recorded when isStreaming is assigned outside a
// render call.
QJsonArray flagEvent(bool streaming)
{
    return QJsonArray {u"flag"_s, streaming};
}

// Everything written to standard output while it lives.
class StandardOutputCapture
{
    // The object holds a duplicated descriptor; a copy would restore and close the same descriptor
    // twice.
    Q_DISABLE_COPY_MOVE(StandardOutputCapture)

public:
    // Opens the temporary file, saves a duplicate of descriptor 1 and points descriptor 1 at the
    // file, so both stdio and direct writes land in the file until restore.
    StandardOutputCapture()
    {
        m_file.open();
        // Flushing first keeps text that is already buffered out of the capture.
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        dup2(m_file.handle(), STDOUT_FILENO);
    }

    // Restoring here puts stdout back even when a QVERIFY returns from the test before text() is
    // called.
    ~StandardOutputCapture() { restore(); }

    // Restores first, so everything written is flushed into the file before it is read from the
    // start; output written after this call is no longer captured.
    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    // Can be called any number of times: m_saved set to -1 marks it as already restored. It
    // flushes again so buffered output reaches the file before descriptor 1 is switched back.
    void restore()
    {
        if (m_saved < 0) {
            return;
        }
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    // -1 while nothing is redirected or after restore.
    int m_saved = -1;
};

// Takes the links the page hands to the system's browser.
class LinkReceiver final : public QObject
{
    Q_OBJECT

public:
    // Every URL received, in arrival order; repeats are kept, so an equality check also proves
    // exactly one hand-off.
    QList<QUrl> opened;

public slots:
    // QDesktopServices::setUrlHandler calls this slot by its name, "open", with the URL.
    void open(const QUrl& url) { opened.append(url); }
};

// A request of our own to the fake server: once it is recorded, a request the page had started
// before it would have been recorded too.
void sendSentinel(FakeHttpServer& server)
{
    // The reply is owned by this local manager, so the wait has to finish before the function
    // returns.
    QNetworkAccessManager network;
    QNetworkReply* reply = network.get(QNetworkRequest(server.url().resolved(QUrl(u"/sentinel"_s))));
    // Spins the event loop until the reply is done; a failure here returns from this helper and is
    // recorded against the running test.
    QVERIFY(WebEngineWait::until([reply] { return reply->isFinished(); }));
    reply->deleteLater();
}

// `count` short paragraphs numbered from 1, each a line of the page.
QString paragraphs(int count)
{
    // For example paragraphs(2) gives "第 1 段：…\n\n第 2 段：…\n\n"; the blank line makes each one its
    // own Markdown paragraph.
    QString text;
    for (int i = 1; i <= count; ++i) {
        text += u"第 %1 段：这家公司靠订阅赚钱，客户主要是独立开发者。\n\n"_s.arg(i);
    }
    return text;
}

// The widget the engine draws the page in and takes input with: the view's one child widget.
QWidget* inputOf(QWebEngineView& view)
{
    // Falls back to the view itself when it has no direct child widget yet.
    QWidget* child = view.findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return child ? child : &view;
}

} // namespace

// The bridge between the host and the renderer page, on a real web engine page: what is sent
// when, the escaping of the text, the height rule, and the page's defences against a hostile
// answer.
class TestMarkdownWebView final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void scriptTexts_data();
    void scriptTexts();
    void textArrivesUnchanged_data();
    void textArrivesUnchanged();
    void everyKindOfChangeArrivesWhole_data();
    void everyKindOfChangeArrivesWhole();
    void nothingIsSentBeforeReady_data();
    void nothingIsSentBeforeReady();
    void flagChangeAloneSendsOnlyTheFlag();
    void fastChangesArePacedAndTheLastTextAlwaysArrives_data();
    void fastChangesArePacedAndTheLastTextAlwaysArrives();
    void heightRule_data();
    void heightRule();
    void heightGrowsByStepsWhileStreaming();
    void viewTakesThePageContentHeight();
    void rendersCommonMarkdown();
    void hostileAnswerRunsNothingAndFetchesNothing_data();
    void hostileAnswerRunsNothingAndFetchesNothing();
    void pagePolicyBlocksHandlersImagesAndFrames();
    void clickedLinkOpensInTheBrowserAndThePageStays();
    void otherNavigationIsRefused();
    void deadRendererIsStartedAgainAFewTimes();
    void wheelOverTheViewScrollsTheParent();
    void longAnswerInAScrollAreaShowsABandAlignedWithThePage();
    void failedUpdateIsReportedOnStandardOutput();
    void pageFollowsThePalette();
    void pageTakesTheColourBehindIt();
    void pageSaysTheAnswersLanguage_data();
    void pageSaysTheAnswersLanguage();
    void wideTextStaysWithinThePage_data();
    void wideTextStaysWithinThePage();
};

// DocumentCreation runs the probe before the page's own scripts, so its accessor on renderMarkdown
// and its patched Object.defineProperty are in place when the renderer sets them up. MainWorld
// shares the page's globals. Only pages of the default profile receive it.
void TestMarkdownWebView::initTestCase()
{
    QWebEngineScript probe;
    probe.setName(u"test-probe"_s);
    probe.setSourceCode(probeSource);
    probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
    probe.setWorldId(QWebEngineScript::MainWorld);
    probe.setRunsOnSubFrames(false);
    QWebEngineProfile::defaultProfile()->scripts()->insert(probe);
}

// Removes every script named test-probe, so later test classes in the same process get unprobed
// pages.
void TestMarkdownWebView::cleanupTestCase()
{
    for (const QWebEngineScript& script :
        QWebEngineProfile::defaultProfile()->scripts()->find(u"test-probe"_s)) {
        QWebEngineProfile::defaultProfile()->scripts()->remove(script);
    }
}

// Each row pairs raw text with the body it must have inside a JavaScript template literal.
void TestMarkdownWebView::scriptTexts_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("plain Chinese passes unchanged") << u"商业模式：订阅制"_s << u"商业模式：订阅制"_s;
    // A lone backslash is doubled, so the literal yields it back as one backslash.
    QTest::newRow("single backslash becomes two") << u"a\\b"_s << u"a\\\\b"_s;
    QTest::newRow("backquote") << u"`code`"_s << u"\\`code\\`"_s;
    // Escaping the dollar stops ${…} from being read as an interpolation.
    QTest::newRow("dollar before brace") << u"${x}"_s << u"\\${x}"_s;
    // CR and LF are written as escape sequences instead of raw line breaks.
    QTest::newRow("line feed and carriage return") << u"a\r\nb"_s << u"a\\r\\nb"_s;
    QTest::newRow("double quote") << u"say \"hi\""_s << u"say \\\"hi\\\""_s;
    // The backslash is doubled and the backquote then gets its own escape, giving three
    // backslashes and a backquote, so the two characters never merge into one escape.
    QTest::newRow("backslash before backquote stays distinct") << u"\\`"_s << u"\\\\\\`"_s;
    // Tab, U+0001 and U+2028 are allowed raw inside a template literal and pass untouched.
    QTest::newRow("tab and other controls pass") << u"a\tb\u0001c\u2028d"_s << u"a\tb\u0001c\u2028d"_s;
}

// Besides the escape itself, checks that renderCall puts the escaped text between backquotes and
// writes the streaming argument as a literal, and that the flag statement is a plain assignment.
void TestMarkdownWebView::scriptTexts()
{
    QFETCH(QString, content);
    QFETCH(QString, escaped);
    QCOMPARE(RendererScript::escapeForTemplateLiteral(content), escaped);
    QCOMPARE(
        RendererScript::renderCall(content, true), u"window.renderMarkdown(`"_s + escaped + u"`, true);"_s);
    QCOMPARE(
        RendererScript::renderCall(content, false), u"window.renderMarkdown(`"_s + escaped + u"`, false);"_s);
    QCOMPARE(RendererScript::streamingFlagStatement(false), u"window.isStreaming = false;"_s);
    QCOMPARE(RendererScript::streamingFlagStatement(true), u"window.isStreaming = true;"_s);
}

// Each row would come out changed, or would run code, if any character slipped through the
// escaping; the ${window.x = 1} row would assign if interpolated.
void TestMarkdownWebView::textArrivesUnchanged_data()
{
    QTest::addColumn<QString>("content");

    QTest::newRow("backquote") << u"用 `npm ci` 安装"_s;
    QTest::newRow("dollar and brace, no interpolation") << u"价格 ${price} 与 $9/月 ${window.x = 1}"_s;
    QTest::newRow("single backslash") << u"C:\\Users\\quarnel 与 \\n 字面"_s;
    QTest::newRow("double quote") << u"他说：\"增长很快\""_s;
    QTest::newRow("CR LF line ends") << u"第一行\r\n第二行\r\n"_s;
    QTest::newRow("line separator U+2028") << u"前\u2028后\u2029尾"_s;
    // Ends with an unclosed ${ and an open code fence, so escaping must not depend on balanced
    // input.
    QTest::newRow("everything at once") << u"## 结论\r\n\\`${a}`\\\\ \"q\" \u2028 ``` 收入 $12,000 ${"_s;
}

// The page is ready before the text is set, so event 0 is the ready-time render and event 1
// carries this text exactly as the page's function received it.
void TestMarkdownWebView::textArrivesUnchanged()
{
    QFETCH(QString, content);
    ShownView shown;
    QVERIFY(shown.waitUntilReady());
    shown.view->setContent(content);
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == 2; }));
    QCOMPARE(shown.events().at(1).toArray(), renderEvent(content, false));
}

// Covers appending, full replacement, an edit in the middle, shortening and emptying; the last row
// ends with a null QString.
void TestMarkdownWebView::everyKindOfChangeArrivesWhole_data()
{
    QTest::addColumn<QStringList>("contents");

    QTest::newRow("growing at the end")
        << QStringList {u"第一段"_s, u"第一段，继续"_s, u"第一段，继续写完。"_s};
    QTest::newRow("replaced by a longer text") << QStringList {u"原文"_s, u"另一段更长的文字"_s};
    QTest::newRow("changed inside, then grown")
        << QStringList {u"收入 $12,000"_s, u"收入 $13,000"_s, u"收入 $13,000，增长 8%"_s};
    QTest::newRow("shortened") << QStringList {u"一段很长的文字"_s, u"一段"_s};
    QTest::newRow("emptied") << QStringList {u"原文"_s, QString()};
}

void TestMarkdownWebView::everyKindOfChangeArrivesWhole()
{
    // However the text changes, the page gets the whole of the latest text.
    QFETCH(QStringList, contents);
    ShownView shown;
    // PerChange pacing gives one render per setContent, so the number of events is known in
    // advance.
    shown.view->setPacing(MarkdownWebView::Pacing::PerChange);
    QVERIFY(shown.waitUntilReady());
    for (const QString& content : std::as_const(contents)) {
        shown.view->setContent(content);
        // content() already holds the newest text before anything has been sent to the page.
        QCOMPARE(shown.view->content(), content);
    }
    // One ready-time render plus one render for each text, each with the whole text rather than a
    // difference.
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == contents.size() + 1; }));
    for (qsizetype i = 0; i < contents.size(); ++i) {
        QCOMPARE(shown.events().at(i + 1).toArray(), renderEvent(contents.at(i), false));
    }
}

// Rows differ only in whether streaming is switched off again before the page is ready.
void TestMarkdownWebView::nothingIsSentBeforeReady_data()
{
    QTest::addColumn<bool>("endStreamBeforeReady");

    QTest::newRow("stream still running") << false;
    QTest::newRow("stream ended before ready") << true;
}

// Two texts and one or two flag changes are made while the page loads; the test expects them
// folded into a single render that carries the latest text and the current flag.
void TestMarkdownWebView::nothingIsSentBeforeReady()
{
    QFETCH(bool, endStreamBeforeReady);
    ShownView shown;
    shown.view->setStreaming(true);
    shown.view->setContent(u"# 分析"_s);
    shown.view->setContent(u"# 分析\n\n第一段"_s);
    if (endStreamBeforeReady) {
        shown.view->setStreaming(false);
    }
    // The page is still loading at this point, so everything above has only been stored.
    QVERIFY(!shown.view->isReady());

    QVERIFY(shown.waitUntilReady());
    QVERIFY(WebEngineWait::until([&] { return !shown.events().isEmpty(); }));
    // Whatever was sent has run by the time this script answers: the page runs them in order.
    QCOMPARE(shown.events(), QJsonArray {renderEvent(u"# 分析\n\n第一段"_s, !endStreamBeforeReady)});
    // Also confirms that the folded render reached the DOM.
    QVERIFY(shown.waitForRenderedText(u"第一段"_s));
}

// A render made while streaming shows the caret element; switching streaming off must hide it
// without sending the text again.
void TestMarkdownWebView::flagChangeAloneSendsOnlyTheFlag()
{
    ShownView shown;
    shown.view->setStreaming(true);
    shown.view->setContent(u"正文"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"正文"_s));
    QVERIFY(
        shown.run(u"getComputedStyle(document.querySelector('.caret')).display"_s).toString() != "none"_L1);

    // Event 0 is the ready-time render, so a count of 2 means this change sent only a flag
    // assignment.
    shown.view->setStreaming(false);
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == 2; }));
    // Restating the count makes a failure report the actual number of events.
    QCOMPARE(shown.events().size(), 2);
    QCOMPARE(shown.events().at(1).toArray(), flagEvent(false));
    // The caret is hidden through its computed display once the flag is false.
    QCOMPARE(
        shown.run(u"getComputedStyle(document.querySelector('.caret')).display"_s).toString(), u"none"_s);

    // Setting the flag it already has sends nothing.
    shown.view->setStreaming(false);
    // Had the repeated setStreaming(false) sent anything, event 2 would be a flag entry instead of
    // this render.
    shown.view->setContent(u"正文。"_s);
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == 3; }));
    QCOMPARE(shown.events().size(), 3);
    QCOMPARE(shown.events().at(2).toArray(), renderEvent(u"正文。"_s, false));
}

// Runs the same burst under both pacing modes.
void TestMarkdownWebView::fastChangesArePacedAndTheLastTextAlwaysArrives_data()
{
    QTest::addColumn<MarkdownWebView::Pacing>("pacing");

    QTest::newRow("at most one render per frame") << MarkdownWebView::Pacing::PerFrame;
    QTest::newRow("one render per change") << MarkdownWebView::Pacing::PerChange;
}

void TestMarkdownWebView::fastChangesArePacedAndTheLastTextAlwaysArrives()
{
    QFETCH(MarkdownWebView::Pacing, pacing);
    ShownView shown;
    shown.view->setPacing(pacing);
    shown.view->setStreaming(true);
    QVERIFY(shown.waitUntilReady());
    // Only the ready-time render exists before the burst starts.
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == 1; }));
    QCOMPARE(shown.events().size(), 1);

    // A model writing faster than the screen refreshes: 200 changes in one turn, then the end.
    QString text;
    // The loop runs in one event-loop turn, so no frame passes between changes; the text grows to
    // "字0 字1 … 字199 ".
    for (int i = 0; i < 200; ++i) {
        text += u"字%1 "_s.arg(i);
        shown.view->setContent(text);
    }
    shown.view->setStreaming(false);
    // The flag is sent last, so waiting for it as the final event means every render has already
    // been recorded.
    const QJsonArray last = flagEvent(false);
    QVERIFY(WebEngineWait::until([&] { return shown.events().last().toArray() == last; }));

    const QJsonArray events = shown.events();
    const qsizetype renders = events.size() - 2; // less the ready-time render and the flag
    // The render just before the flag carries the full final text with streaming on, so pacing
    // never drops the last change.
    QCOMPARE(events.at(events.size() - 2).toArray(), renderEvent(text, true));
    if (pacing == MarkdownWebView::Pacing::PerFrame) {
        // Under PerFrame the 200 changes must collapse into at most two renders; PerChange must
        // send all 200.
        QVERIFY2(renders <= 2, qPrintable(u"%1 render calls for one frame"_s.arg(renders)));
    } else {
        QCOMPARE(renders, 200);
    }
    QVERIFY(shown.waitForRenderedText(u"字199"_s));
}

// Columns are the reports in order, the expected final height and the expected number of
// heightChanged signals including the page's own first one. Traced: 300 gives 308; then 301 gives
// 309 and 302 gives 310, within 2 of 308 and ignored; 303 gives 311, 3 away from 308, and applies.
// The comparison is against the applied height, not the previous report.
void TestMarkdownWebView::heightRule_data()
{
    QTest::addColumn<QList<QJsonValue>>("reports");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<int>("changes");

    // The page sends this first report itself, so the test skips it when replaying the rest.
    const QJsonValue start(0); // the empty page's own first report
    QTest::newRow("first report adds 8") << QList<QJsonValue> {start, 300} << 308.0 << 2;
    QTest::newRow("difference of 1 changes nothing") << QList<QJsonValue> {start, 300, 301} << 308.0 << 2;
    QTest::newRow("difference of exactly 2 changes nothing")
        << QList<QJsonValue> {start, 300, 302} << 308.0 << 2;
    QTest::newRow("difference of 3 applies") << QList<QJsonValue> {start, 300, 301, 303} << 311.0 << 3;
    // A drop applies the same rule: 120.5 + 8 = 128.5, far from 308.
    QTest::newRow("shrinking applies") << QList<QJsonValue> {start, 300, 120.5} << 128.5 << 3;
    // Reports that are not numbers leave the height at 8, so only the first signal is counted.
    QTest::newRow("text is ignored") << QList<QJsonValue> {start, u"300"_s} << 8.0 << 1;
    QTest::newRow("null is ignored") << QList<QJsonValue> {start, QJsonValue()} << 8.0 << 1;
    QTest::newRow("object is ignored")
        << QList<QJsonValue> {start, QJsonObject {{u"height"_s, 300}}} << 8.0 << 1;
}

void TestMarkdownWebView::heightRule()
{
    QFETCH(QList<QJsonValue>, reports);
    QFETCH(qreal, height);
    QFETCH(int, changes);

    ShownView shown;
    // Before any report the view uses a height of 24.
    QCOMPARE(shown.view->webViewHeight(), 24.0);
    // The spy is attached before the page is ready, so the signal from the page's own first report
    // is counted.
    QSignalSpy heightChanged(shown.view, &MarkdownWebView::heightChanged);
    QVERIFY(shown.waitUntilReady());
    // The empty page reports a height of 0 once: 8 differs from 24 by more than 2.
    QVERIFY(WebEngineWait::until([&] { return heightChanged.size() == 1; }));
    QCOMPARE(heightChanged.size(), 1);
    QCOMPARE(shown.view->webViewHeight(), 8.0);

    // The bridge is reached as a child of the view, and its heightUpdated is called directly with
    // the remaining reports, as the page would.
    auto* bridge = shown.view->findChild<MarkdownBridge*>();
    QVERIFY(bridge);
    for (const QJsonValue& report : reports.mid(1)) {
        bridge->heightUpdated(report);
    }
    // Reports are handled in a later turn; a round trip to the page gives them that turn.
    shown.run(u"1"_s);
    QVERIFY(WebEngineWait::until([&] { return heightChanged.size() == changes; }));
    QCOMPARE(shown.view->webViewHeight(), height);
    // The widget height is the ceiling of the fractional height: 128.5 becomes 129.
    QCOMPARE(shown.view->height(), qCeil(height));
}

// While text arrives the view grows a step at a time, so most renders leave the pane's layout
// alone; once it has all arrived the view takes the content's own height.
void TestMarkdownWebView::heightGrowsByStepsWhileStreaming()
{
    // Text is set while streaming, before the page is ready, so the height is measured during
    // streaming.
    ShownView shown;
    const QString text = paragraphs(12);
    shown.view->setStreaming(true);
    shown.view->setContent(text);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"第 12 段"_s));
    // The test takes BandGeometry::growingHeight(0, 0) as the step and expects the height to be an
    // exact multiple of it.
    const qreal step = BandGeometry::growingHeight(0, 0);
    QVERIFY(WebEngineWait::until([&] {
        const qreal height = shown.view->webViewHeight();
        // Above one step, an exact multiple of it and at least the content height plus the 8 of
        // margin, so the view grew in whole steps that cover the content.
        return height > step && std::fmod(height, step) == 0 && height >= shown.contentHeight() + 8;
    }));

    shown.view->setStreaming(false);
    // After streaming ends, the height is within 2 of content plus 8, the same tolerance as the
    // height rule.
    QVERIFY(WebEngineWait::until(
        [&] { return qAbs(shown.view->webViewHeight() - (shown.contentHeight() + 8)) <= 2; }));
    QCOMPARE(shown.view->height(), qCeil(shown.view->webViewHeight()));
}

void TestMarkdownWebView::viewTakesThePageContentHeight()
{
    ShownView shown;
    const QString text = paragraphs(30);
    shown.view->setContent(text);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"第 30 段"_s));
    // Waiting for more than 400 makes sure the measurement of all 30 paragraphs has arrived, not
    // an earlier, smaller report.
    QVERIFY(WebEngineWait::until([&] { return shown.view->webViewHeight() > 400; }));

    const double contentHeight = shown.contentHeight();
    // The tolerance of 2 matches the threshold below which reports are ignored.
    QVERIFY(qAbs(shown.view->webViewHeight() - (contentHeight + 8)) <= 2);
    QCOMPARE(shown.view->height(), qCeil(shown.view->webViewHeight()));
    // The injected style is admitted by the page's policy: the page never scrolls itself.
    QCOMPARE(shown.run(u"getComputedStyle(document.body).overflow"_s).toString(), u"hidden"_s);
    // Something in the page that scrolls it (a focused link, a find) is undone.
    shown.run(u"window.scrollBy(0, 40); 1"_s);
    // The trailing 1 gives the script a plain result; the test then waits for the page to come
    // back to the top on its own.
    QVERIFY(WebEngineWait::until([&] { return shown.run(u"window.scrollY"_s).toInt() == 0; }));
}

// One text with a heading, an aligned table, fenced Python, a bare address, raw HTML and a single
// line break.
void TestMarkdownWebView::rendersCommonMarkdown()
{
    ShownView shown;
    shown.view->setContent(u"## 定价\n\n"
                           "| 方案 | 月费 |\n|:---|---:|\n| 基础 | $9 |\n\n"
                           "```python\ndef mrr(users):\n    return users * 9\n```\n\n"
                           "官网 https://127.0.0.1/pricing 与 <b>粗体</b>\n"
                           "第二行"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"第二行"_s));

    const auto query = [&](const QString& selector) {
        return shown.run(u"document.querySelectorAll('%1').length"_s.arg(selector)).toInt();
    };
    QCOMPARE(query(u"h2"_s), 1);
    // The ---: column comes out as the align-right class on its header.
    QCOMPARE(query(u"table th.align-right"_s), 1);
    // No element inside the table carries an inline style attribute.
    QCOMPARE(query(u"table [style]"_s), 0);
    // Code highlighting must produce at least one keyword span inside the block.
    QVERIFY(query(u"pre code .hljs-keyword"_s) >= 1);
    // The bare address becomes a link to exactly that address.
    QCOMPARE(query(u"a[href=\"https://127.0.0.1/pricing\"]"_s), 1);
    // Raw HTML is not turned into an element; the next check finds it shown as literal text.
    QCOMPARE(query(u"#content b"_s), 0);
    QVERIFY(shown.renderedText().contains(u"<b>粗体</b>"_s));
    QCOMPARE(query(u"p br"_s), 1); // a single line break stays a line break
    // With no language set, the page declares zh-CN.
    QCOMPARE(shown.run(u"document.documentElement.lang"_s).toString(), u"zh-CN"_s);
}

// The visible column is text that must appear in the rendered page, proving the row was shown as
// text rather than dropped; %1 is later replaced by the fake server's port.
void TestMarkdownWebView::hostileAnswerRunsNothingAndFetchesNothing_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("visible");

    QTest::newRow("script element") << u"前<script>window.__pwned = 'script'</script>后"_s
                                    << u"<script>window.__pwned = 'script'</script>"_s;
    QTest::newRow("image with error handler")
        << u"<img src=x onerror=\"window.__pwned = 'img'\">"_s << u"onerror"_s;
    QTest::newRow("javascript link") << u"[点我](javascript:window.__pwned='link')"_s << u"点我"_s;
    QTest::newRow("javascript link in capitals and spaces")
        << u"[点我]( JAVASCRIPT:window.__pwned='caps')"_s << u"点我"_s;
    QTest::newRow("data link") << u"[点我](data:text/html,<script>window.__pwned=1</script>)"_s << u"点我"_s;
    QTest::newRow("remote image") << u"![收入曲线](http://127.0.0.1:%1/chart.png)"_s << u"收入曲线"_s;
    QTest::newRow("remote image by reference") << u"![图][r]\n\n[r]: http://127.0.0.1:%1/r.png"_s << u"图"_s;
    QTest::newRow("frame") << u"<iframe src=\"http://127.0.0.1:%1/frame\"></iframe>"_s << u"<iframe"_s;
    // The title holds escaped quotes that try to close it and add an onmouseover attribute.
    QTest::newRow("link title breaking out")
        << u"[站点](http://127.0.0.1:%1/ \"x\\\" onmouseover=\\\"window.__pwned=1\")"_s << u"站点"_s;
}

void TestMarkdownWebView::hostileAnswerRunsNothingAndFetchesNothing()
{
    QFETCH(QString, markdown);
    QFETCH(QString, visible);
    FakeHttpServer remote;
    // Only rows that name the server get its port.
    markdown = markdown.contains(u"%1"_s) ? markdown.arg(remote.port()) : markdown;

    ShownView shown;
    QVERIFY(shown.waitUntilReady());
    // The trailing "结束。" paragraph is a marker that the whole answer has been rendered.
    shown.view->setContent(markdown + u"\n\n结束。"_s);
    QVERIFY(shown.waitForRenderedText(u"结束。"_s));

    QVERIFY2(shown.renderedText().contains(visible), qPrintable(shown.renderedText()));
    // None of the payloads may have defined window.__pwned.
    QCOMPARE(shown.run(u"typeof window.__pwned"_s).toString(), u"undefined"_s);
    // No image, frame, script, object or embed, and no handler attribute, may exist inside
    // #content.
    QCOMPARE(
        shown
            .run(u"document.querySelectorAll('#content img, #content iframe, #content script, "
                 "#content object, #content embed, #content [onerror], #content [onmouseover]').length"_s)
            .toInt(),
        0);
    // Every link's resolved href must begin with http, https or mailto, which rules out
    // javascript: and data: in any case or spacing.
    QCOMPARE(shown
                 .run(u"Array.from(document.querySelectorAll('#content a')).filter("
                      "a => !/^(https?|mailto):/.test(a.href)).length"_s)
                 .toInt(),
        0);
    sendSentinel(remote);
    // Only the sentinel may have reached the server, so no image or frame fetch was started.
    QCOMPARE(remote.requests().size(), 1);
    QCOMPARE(remote.requests().constFirst().path(), QByteArray("/sentinel"));
}

// Bypasses the renderer by writing HTML straight into #content, so only the page's content
// security policy stands between it and the server.
void TestMarkdownWebView::pagePolicyBlocksHandlersImagesAndFrames()
{
    // What if an answer got past the renderer: the page's own policy must still refuse it.
    FakeHttpServer remote;
    ShownView shown;
    QVERIFY(shown.waitUntilReady());
    // Records the effective directive of each policy violation the document reports.
    shown.run(
        u"window.__violations = [];"
        "document.addEventListener('securitypolicyviolation', e => window.__violations.push(e.effectiveDirective));"_s);
    // Every %1 takes the port; each element, the clicked inline handler and the font load should
    // violate one of the directives checked below.
    shown.run(u"document.getElementById('content').innerHTML = `"
              "<img src='http://127.0.0.1:%1/img' onerror='window.__pwned = 1'>"
              "<iframe src='http://127.0.0.1:%1/frame'></iframe>"
              "<object data='http://127.0.0.1:%1/object'></object>"
              "<link rel='stylesheet' href='http://127.0.0.1:%1/style.css'>"
              "<div onclick='window.__pwned = 2' id='clickme'>x</div>`;"
              "document.getElementById('clickme').click();"
              "const font = new FontFace('remote', 'url(http://127.0.0.1:%1/font.woff)');"
              "font.load().catch(() => {});"
              "1"_s.arg(remote.port()));

    const auto violations = [&] { return shown.run(u"window.__violations.join(' ')"_s).toString(); };
    // Waits for each directive in turn; a failure names the missing one and lists those that were
    // seen.
    for (const char* directive :
        {"img-src", "frame-src", "object-src", "style-src-elem", "script-src-attr", "font-src"}) {
        QVERIFY2(WebEngineWait::until([&] { return violations().contains(QLatin1StringView(directive)); }),
            qPrintable(QLatin1StringView(directive) + u" was not blocked; blocked: "_s + violations()));
    }
    QCOMPARE(shown.run(u"typeof window.__pwned"_s).toString(), u"undefined"_s);
    sendSentinel(remote);
    // Nothing blocked by the policy may have reached the server.
    QCOMPARE(remote.requests().size(), 1);
}

// http links are routed to the LinkReceiver, and the scope guard removes that handler even when a
// check fails.
void TestMarkdownWebView::clickedLinkOpensInTheBrowserAndThePageStays()
{
    FakeHttpServer remote;
    LinkReceiver browser;
    QDesktopServices::setUrlHandler(u"http"_s, &browser, "open");
    const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(u"http"_s); });

    ShownView shown;
    const QUrl target = remote.url().resolved(QUrl(u"/pricing?plan=pro"_s));
    shown.view->setContent(u"查看 [定价页](%1) 了解详情。"_s.arg(target.toString()));
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"定价页"_s));
    QVERIFY(WebEngineWait::untilPainted(*shown.view)); // a click before the first frame is lost

    // The link's centre in page CSS pixels is used directly as a position in the input widget.
    const QVariantList centre
        = shown
              .run(u"(() => { const r = document.querySelector('a').getBoundingClientRect();"
                   " return [r.x + r.width / 2, r.y + r.height / 2]; })()"_s)
              .toList();
    QCOMPARE(centre.size(), 2);
    auto* engineView = shown.view->findChild<QWebEngineView*>();
    // Mouse events go to the engine's own input widget; sending them to the outer view would not
    // reach the page.
    QWidget* input = inputOf(*engineView);
    const QPoint point(qRound(centre.at(0).toDouble()), qRound(centre.at(1).toDouble()));
    // The pointer is moved first so the page sees the link hovered before the click.
    QTest::mouseMove(input, point);
    QTest::mouseClick(input, Qt::LeftButton, {}, point);

    // Exactly the target, once, reaches the system browser.
    QVERIFY(WebEngineWait::until([&] { return browser.opened == QList<QUrl> {target}; }));
    QCOMPARE(browser.opened, QList<QUrl> {target});
    // The click must not navigate the renderer away from its own page.
    QCOMPARE(shown.page()->url(), QUrl(u"qrc:/web/markdown-renderer.html"_s));
    QVERIFY(shown.renderedText().contains(u"了解详情"_s));
    sendSentinel(remote);
    // The page must not have fetched the link itself.
    QCOMPARE(remote.requests().size(), 1);
}

// Handlers for four schemes make any hand-off to the browser visible in browser.opened; the guard
// unsets them all.
void TestMarkdownWebView::otherNavigationIsRefused()
{
    FakeHttpServer remote;
    LinkReceiver browser;
    for (const QString& scheme : {u"http"_s, u"https"_s, u"file"_s, u"data"_s}) {
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
    }
    const auto unset = qScopeGuard([] {
        for (const QString& scheme : {u"http"_s, u"https"_s, u"file"_s, u"data"_s}) {
            QDesktopServices::unsetUrlHandler(scheme);
        }
    });

    ShownView shown;
    shown.view->setContent(u"原文"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"原文"_s));
    // Covers the renderer's own page with a query, a local file, a data page and a blank page,
    // then a popup to the fake server.
    for (const QString& target : {u"qrc:/web/markdown-renderer.html?other"_s, u"file:///etc/hostname"_s,
             u"data:text/html,<p>replaced</p>"_s, u"about:blank"_s}) {
        shown.run(u"window.location.href = '%1'; 1"_s.arg(target));
    }
    shown.run(u"window.open('http://127.0.0.1:%1/popup'); 1"_s.arg(remote.port()));

    // Whatever the engine let through, the renderer is back with the text.
    QVERIFY(WebEngineWait::until([&] {
        return shown.page()->url() == QUrl(u"qrc:/web/markdown-renderer.html"_s) && shown.view->isReady();
    }));
    QVERIFY(shown.waitForRenderedText(u"原文"_s));
    // The popup must not have fetched anything from the server.
    sendSentinel(remote);
    QCOMPARE(remote.requests().size(), 1);
    // Refused navigation is not handed to the browser either.
    QCOMPARE(browser.opened, QList<QUrl>());
}

// Kills the renderer process one more time than the allowed number of restarts and checks that the
// view recovers each time until that limit.
void TestMarkdownWebView::deadRendererIsStartedAgainAFewTimes()
{
    ShownView shown;
    shown.view->setContent(u"原文"_s);
    shown.view->setStreaming(true);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"原文"_s));

    for (int round = 1; round <= MarkdownWebView::maxRendererRestarts + 1; ++round) {
        // Each round reads the current renderer's PID; the restarted page has to run in a new
        // process.
        const qint64 pid = shown.page()->renderProcessPid();
        QVERIFY(pid > 0);
        QSignalSpy ended(shown.page(), &QWebEnginePage::renderProcessTerminated);
        QSignalSpy loads(shown.page(), &QWebEnginePage::loadStarted);
        // A matching warning is expected for each kill; QTest fails the test if an expected
        // message never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"renderer ended"_s));
        QCOMPARE(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
        QVERIFY(WebEngineWait::until([&] { return !ended.isEmpty(); }));
        QCOMPARE(ended.constFirst().constFirst().value<QWebEnginePage::RenderProcessTerminationStatus>(),
            QWebEnginePage::KilledTerminationStatus);
        // Text that arrives while the page is down is what the new page shows.
        const QString text = u"原文，第 %1 次之后"_s.arg(round);
        shown.view->setContent(text);

        if (round <= MarkdownWebView::maxRendererRestarts) {
            QVERIFY(WebEngineWait::until([&] { return shown.view->isReady(); }));
            QVERIFY(shown.page()->renderProcessPid() != pid);
            QVERIFY(shown.waitForRenderedText(text));
            // The restarted page receives the streaming flag that was set before the crash.
            QCOMPARE(shown.run(u"window.isStreaming"_s).toBool(), true);
        } else {
            // Left dead: nothing is sent to it and no page is started.
            QVERIFY(!shown.view->isReady());
            // The spy was made before the kill, so zero loads means no new page was started.
            QCOMPARE(loads.size(), 0);
        }
    }
}

// A column 3000 pixels tall in a 400-pixel area gives the area room to scroll, while the short
// page itself has nothing to scroll.
void TestMarkdownWebView::wheelOverTheViewScrollsTheParent()
{
    QScrollArea area;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* view = new MarkdownWebView(column);
    layout->addWidget(view);
    column->setMinimumHeight(3000);
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(480, 400);
    area.show();

    view->setContent(u"# 标题\n\n正文"_s);
    QVERIFY(WebEngineWait::until([&] { return view->isReady(); }));
    auto* engineView = view->findChild<QWebEngineView*>();
    QWidget* input = inputOf(*engineView);
    QCOMPARE(area.verticalScrollBar()->value(), 0);

    const QPointF position(20, 10);
    // An angle delta of -120 is one notch downward, aimed at the engine's input widget near its
    // top-left corner.
    QWheelEvent wheel(position, input->mapToGlobal(position), QPoint(), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the scroll bar can be checked at once.
    QApplication::sendEvent(input, &wheel);
    QVERIFY(area.verticalScrollBar()->value() > 0);
}

// About 300 paragraphs make the page taller than 6000 pixels, far more than the 400-pixel
// viewport.
void TestMarkdownWebView::longAnswerInAScrollAreaShowsABandAlignedWithThePage()
{
    QScrollArea area;
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    auto* view = new MarkdownWebView(column);
    layout->addWidget(view);
    layout->addStretch();
    area.setWidget(column);
    area.setWidgetResizable(true);
    area.resize(520, 400);
    area.show();

    QString text;
    for (int i = 1; i <= 300; ++i) {
        // Numbers are zero-padded to four digits: 7 becomes "0007".
        text += u"段落 %1：增长来自内容营销与口碑。\n\n"_s.arg(i, 4, 10, QChar(u'0'));
    }
    view->setContent(text);
    QVERIFY(WebEngineWait::until([&] { return view->isReady() && view->webViewHeight() > 6000; }));
    auto* engineView = view->findChild<QWebEngineView*>();
    // Reads window.scrollY by spinning until the callback answers; returns -1 if no answer came in
    // time.
    const auto pageTop = [&] {
        std::optional<int> top;
        engineView->page()->runJavaScript(
            u"window.scrollY"_s, [&](const QVariant& value) { top = qRound(value.toDouble()); });
        WebEngineWait::until([&] { return top.has_value(); });
        return top.value_or(-1);
    };

    const int viewport = area.viewport()->height();
    QScrollBar* bar = area.verticalScrollBar();
    // Jumps to half-way, the end, a fifth and the top, so the band is checked moving in both
    // directions.
    for (const double at : {0.5, 1.0, 0.2, 0.0}) {
        bar->setValue(qRound(bar->maximum() * at));
        // The part of the view that lies inside the area's viewport, in the view's own
        // coordinates.
        const QRect visible = view->rect().intersected(
            QRect(view->mapFrom(area.viewport(), QPoint(0, 0)), area.viewport()->size()));
        const QRect band = view->band();
        // The band must cover what is visible, be at most four viewports tall, and the engine view
        // must sit exactly on it.
        QVERIFY2(band.contains(visible), qPrintable(u"at %1 of the way"_s.arg(at)));
        QVERIFY(band.height() <= 4 * viewport);
        QCOMPARE(engineView->geometry(), band);
        // Every line sits where a view of the full height would have drawn it.
        QVERIFY2(WebEngineWait::until([&] { return pageTop() == band.top(); }),
            qPrintable(u"page at %1, band at %2"_s.arg(pageTop()).arg(band.top())));
    }
}

// Replacing renderMarkdown goes through the probe's setter, so the throwing function is still
// wrapped and its call still recorded.
void TestMarkdownWebView::failedUpdateIsReportedOnStandardOutput()
{
    ShownView shown;
    QVERIFY(shown.waitUntilReady());
    shown.run(u"window.renderMarkdown = () => { throw new Error('页面出错'); }; 1"_s);

    // Capture starts only now, so only the failing update's output is read.
    StandardOutputCapture output;
    shown.view->setContent(u"新内容"_s);
    QVERIFY(WebEngineWait::until([&] { return shown.events().size() == 2; }));
    shown.run(u"1"_s); // the result of the failed call has come back by now
    // Only lines starting with ❌ are kept, so other output does not matter; exactly one is
    // expected.
    const QStringList diagnostics = output.text().split(u'\n').filter(QRegularExpression(u"^❌"_s));
    QCOMPARE(diagnostics, QStringList {u"❌ 更新内容失败: Error: 页面出错"_s});
}

void TestMarkdownWebView::pageFollowsThePalette()
{
    ShownView shown;
    shown.view->setContent(u"```js\nconst a = 1;\n```"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"const"_s));

    const auto bodyColour = [&] { return shown.run(u"getComputedStyle(document.body).color"_s).toString(); };
    // Dark code is on when the stylesheet with id code-dark is not disabled.
    const auto darkCode
        = [&] { return !shown.run(u"document.getElementById('code-dark').disabled"_s).toBool(); };

    QPalette palette = shown.window.palette();
    // Window text 0xe0, 0xe1, 0xe2 reads back in CSS as rgb(224, 225, 226).
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x22));
    palette.setColor(QPalette::WindowText, QColor(0xe0, 0xe1, 0xe2));
    shown.window.setPalette(palette);
    QVERIFY(WebEngineWait::until([&] { return bodyColour() == u"rgb(224, 225, 226)"_s; }));
    QCOMPARE(bodyColour(), u"rgb(224, 225, 226)"_s);
    // A dark window switches the code theme to dark.
    QVERIFY(darkCode());

    // A light window with text 0x10, 0x11, 0x12 gives rgb(16, 17, 18) and turns dark code off.
    palette.setColor(QPalette::Window, QColor(0xf4, 0xf4, 0xf4));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x11, 0x12));
    shown.window.setPalette(palette);
    QVERIFY(WebEngineWait::until([&] { return bodyColour() == u"rgb(16, 17, 18)"_s; }));
    QCOMPARE(bodyColour(), u"rgb(16, 17, 18)"_s);
    QVERIFY(!darkCode());
}

void TestMarkdownWebView::pageTakesTheColourBehindIt()
{
    // The page is drawn in the colour its surroundings paint behind it (a see-through page would
    // have them repainted with every frame), and follows them.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* view = new MarkdownWebView;
    layout->addWidget(view);
    // Auto-fill makes the window paint its Window colour behind the view.
    window.setAutoFillBackground(true);
    const auto paint = [&](const QColor& colour) {
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, colour);
        window.setPalette(palette);
    };
    paint(QColor(0xf2, 0xea, 0xd8));
    window.resize(480, 300);
    window.show();
    view->setContent(u"正文"_s);
    QVERIFY(WebEngineWait::until([&] { return view->isReady(); }));
    const auto page = [&] { return view->findChild<QWebEngineView*>()->page(); };
    // The page background equals the colour painted behind it from the first show.
    QCOMPARE(page()->backgroundColor(), QColor(0xf2, 0xea, 0xd8));

    paint(QColor(0x22, 0x24, 0x28));
    QVERIFY(WebEngineWait::until([&] { return page()->backgroundColor() == QColor(0x22, 0x24, 0x28); }));

    // Where the surroundings leave it see-through, so is the page.
    QPalette clear = window.palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    window.setPalette(clear);
    // A transparent Window colour gives the page a background with alpha 0.
    QVERIFY(WebEngineWait::until([&] { return page()->backgroundColor().alpha() == 0; }));
}

// Rows give the language set on the view, the lang attribute expected on the page and whether a
// Chinese face must precede sans-serif.
void TestMarkdownWebView::pageSaysTheAnswersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("chineseFacesFirst");
    QTest::newRow("Chinese") << u"zh"_s << u"zh-CN"_s << true;
    QTest::newRow("English") << u"en"_s << u"en"_s << false;
}

void TestMarkdownWebView::pageSaysTheAnswersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, lang);
    QFETCH(bool, chineseFacesFirst);
    ShownView shown;
    shown.view->setLanguage(language);
    shown.view->setContent(u"## Verdict\n\nSteady growth, 稳健。"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"Steady"_s));
    QVERIFY(WebEngineWait::until(
        [&] { return shown.run(u"document.documentElement.lang"_s).toString() == lang; }));
    const QString faces = shown.run(u"getComputedStyle(document.body).fontFamily"_s).toString();
    // Compares the positions of PingFang SC and sans-serif in the computed font list.
    QCOMPARE(faces.indexOf(u"PingFang SC"_s) < faces.indexOf(u"sans-serif"_s), chineseFacesFirst);

    // A view that shows another answer follows its language.
    shown.view->setLanguage(language == u"en"_s ? u"zh"_s : u"en"_s);
    QVERIFY(WebEngineWait::until(
        [&] { return shown.run(u"document.documentElement.lang"_s).toString() != lang; }));
}

// 20000 copies of the same letter give no place to break.
void TestMarkdownWebView::wideTextStaysWithinThePage_data()
{
    const QString word(20000, u'w');
    QTest::addColumn<QString>("markdown");
    QTest::newRow("a word") << u"名称：%1 完"_s.arg(word);
    QTest::newRow("an address") << u"见 https://example.invalid/%1 。"_s.arg(word);
    QTest::newRow("a link") << u"[官网](https://example.invalid/%1)"_s.arg(word);
    QTest::newRow("a heading") << u"## %1"_s.arg(word);
    QTest::newRow("a table cell") << u"| 项 | 值 |\n|---|---|\n| 名称 | %1 |\n"_s.arg(word);
    // Forty columns with long headers make a table wider than any view.
    QTest::newRow("a table of many columns") << (u"|"_s + u" 第一列很长的标题 |"_s.repeated(40) + u"\n|"_s
        + u"---|"_s.repeated(40) + u"\n|"_s + u" 123456789 |"_s.repeated(40) + u"\n"_s);
    QTest::newRow("inline code") << u"`%1`"_s.arg(word);
    QTest::newRow("a code block") << u"```\n%1\n```\n"_s.arg(word);
}

// Nothing an answer holds makes the page wider than its view: a long word wraps, a wide table
// scrolls inside itself.
void TestMarkdownWebView::wideTextStaysWithinThePage()
{
    QFETCH(QString, markdown);
    ShownView shown;
    shown.view->setContent(markdown + u"\n\n尾声"_s);
    QVERIFY(shown.waitUntilReady());
    QVERIFY(shown.waitForRenderedText(u"尾声"_s));
    // A scroll width equal to the client width means the page has no horizontal overflow.
    QCOMPARE(shown.run(u"document.documentElement.scrollWidth"_s).toInt(),
        shown.run(u"document.documentElement.clientWidth"_s).toInt());
    // The right edge of #content, rounded up, must not pass the client width.
    QCOMPARE(shown
                 .run(u"Math.ceil(document.getElementById('content').getBoundingClientRect().right) "
                      u"<= document.documentElement.clientWidth"_s)
                 .toBool(),
        true);
}

QUARNEL_UI_TEST_MAIN(TestMarkdownWebView)
#include "tst_markdownwebview.moc"
