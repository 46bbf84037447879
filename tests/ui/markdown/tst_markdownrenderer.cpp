/*
 * Drives the Markdown renderer page in a shown MarkdownWebView and compares what it builds. A
 * JavaScript harness injected into the page feeds a text to fresh renderers in many piecewise ways
 * and checks each result's innerHTML against the text rendered whole, returning any differences as
 * text. One ShownView made in initTestCase serves the tests that call the renderer directly. The
 * tests that go through the host make their own view, set pacing and streaming, and feed text with
 * timers. Further tests count element rebuilds and highlight calls, check that deeply nested or
 * unbalanced input still shows its last words, and check that a slow page is not flooded with
 * renders.
 */
#include "SampleAnswer.h"
#include "ShownView.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "markdown/MarkdownWebView.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Evaluated in the loaded renderer page: feeds a text to fresh renderers in many ways (split at
// every point or a sample of points, one character at a time, random pieces) and compares each
// result with the text rendered whole. A stream ends as the host ends it: the last text while
// streaming, then the flag.
const QString harnessSource = uR"JS(
(() => {
    const create = window.createMarkdownRenderer;
    const shown = (feed) => {
        const container = document.createElement('div');
        feed(create(container));
        return container.innerHTML;
    };
    const whole = (text) => shown((renderer) => renderer.render(text, false, true));
    const random = (seed) => {
        let state = seed >>> 0;
        return () => {
            state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
            return state / 4294967296;
        };
    };
    const difference = (how, actual, expected) => {
        let at = 0;
        while (at < actual.length && actual[at] === expected[at]) ++at;
        const around = (html) => html.slice(Math.max(0, at - 60), at + 100);
        return how + ' differs at ' + at + ':\n  got:      ' + around(actual) + '\n  expected: ' + around(expected);
    };
    window.__harness = {
        check(text, sampledSplits) {
            const expected = whole(text);
            const failures = [];
            const compare = (how, feed) => {
                const actual = shown(feed);
                if (actual !== expected && failures.length < 3) failures.push(difference(how, actual, expected));
            };
            const points = [];
            const pick = random(7);
            for (let i = 0; i <= text.length; ++i) {
                if (!sampledSplits) points.push(i);
            }
            for (let k = 0; k < sampledSplits; ++k) points.push(Math.floor(pick() * (text.length + 1)));
            for (const i of points) {
                compare('split at ' + i + ', then the flag', (r) => {
                    r.render(text.slice(0, i), true);
                    r.render(text, true);
                    r.finish();
                });
                compare('split at ' + i + ', the last text after the stream', (r) => {
                    r.render(text.slice(0, i), true);
                    r.render(text, false);
                });
            }
            compare('one character at a time', (r) => {
                for (let i = 1; i <= text.length; ++i) r.render(text.slice(0, i), true);
                r.finish();
            });
            const size = random(text.length + 1);
            for (let run = 0; run < 20; ++run) {
                compare('random pieces, run ' + run, (r) => {
                    for (let end = 0; end < text.length;) {
                        end = Math.min(text.length, end + 1 + Math.floor(size() * 24));
                        r.render(text.slice(0, end), true);
                    }
                    r.finish();
                });
            }
            return failures.join('\n');
        },
        whole,
    };
    return true;
})();
)JS"_s;

// Turns text into a JavaScript string literal: a one-element JSON array is serialized compactly
// and its first and last characters, the brackets, are cut off. For example, a"b becomes ["a\"b"],
// and then "a\"b".
QString jsString(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray {text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Builds depth list items, each indented two spaces per level below the first, so each item is
// nested in the one before. For depth 3 and marker "-": "- 第 1 层", then "  - 第 2 层", then "    - 第
// 3 层", one per line.
QString nestedList(int depth, const QString& marker)
{
    QString text;
    for (int level = 1; level <= depth; ++level) {
        text += QString(qsizetype(2) * (level - 1), u' ') + marker + u" 第 %1 层\n"_s.arg(level);
    }
    return text;
}

} // namespace

// The renderer page as it grows a text: whatever the pieces, the result is the text rendered
// whole; what is finished stays in the page; nothing in a text hides what follows it.
class TestMarkdownRenderer final : public QObject
{
    Q_OBJECT

private slots:
    // Runs once: makes the shared view and waits until it is ready; the harness script must
    // evaluate to true to show it was installed.
    void initTestCase();
    void cleanupTestCase();

    void grownTextEndsAsTheWholeText_data();
    void grownTextEndsAsTheWholeText();
    void finishedBlocksKeepTheirElements();
    void codeIsHighlightedOncePerFinishedBlock();
    void streamThroughTheHostEndsAsTheWholeText_data();
    void streamThroughTheHostEndsAsTheWholeText();
    void hostileStructureHidesNothing_data();
    void hostileStructureHidesNothing();
    void busyPageGetsNoNewTextUntilItIsDone();

private:
    std::unique_ptr<ShownView> m_shown;
};

void TestMarkdownRenderer::initTestCase()
{
    m_shown = std::make_unique<ShownView>();
    QVERIFY(m_shown->waitUntilReady());
    QCOMPARE(m_shown->run(harnessSource).toBool(), true);
}

void TestMarkdownRenderer::cleanupTestCase()
{
    // Releases the shared view and its window at the end of the test case.
    m_shown.reset();
}

void TestMarkdownRenderer::grownTextEndsAsTheWholeText_data()
{
    QTest::addColumn<QString>("text");
    // With 0, the harness checks each split point from 0 to the text's length; otherwise it checks
    // that many points drawn from a generator with a fixed seed, so a failing point repeats from
    // run to run.
    QTest::addColumn<int>("sampledSplits"); // 0: every split point

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("tight list") << u"- 一\n- 二\n- 三\n\n后文"_s << 0;
    QTest::newRow("loose list") << u"- 一\n\n- 二\n- 三\n\n后文"_s << 0;
    QTest::newRow("list interrupted by a blank line")
        << u"1. 一\n2. 二\n\n   续写的段落\n\n不再是列表\n\n3. 新的列表\n4. 继续"_s << 0;
    QTest::newRow("nested lists") << u"- 一\n  - 甲\n    - 子\n  - 乙\n- 二\n\n  二的段落\n* 新列表"_s << 0;
    QTest::newRow("fences opened and closed")
        << u"前文\n\n```python\nprint('a')\n\nprint('b')\n```\n后文\n\n```\n无语言\n```\n\n尾"_s << 0;
    QTest::newRow("fence never closed") << u"说明：\n\n```js\nconst a = 1;\n\nconst b = 2;\n"_s << 0;
    QTest::newRow("tildes and a longer fence") << u"~~~~\ncode\n~~~\nstill code\n~~~~~\n后文"_s << 0;
    QTest::newRow("tables")
        << u"| 指标 | 数值 |\n|:--|--:|\n| MRR | $9 |\n| 用户 | 3 |\n后文\n\n| x |\n|---|\n| y |\n\n尾"_s
        << 0;
    QTest::newRow("reference links defined after use")
        << u"见 [定价][p] 与 [官网]。\n\n中间段落\n\n[p]: https://127.0.0.1/pricing \"标题\"\n[官网]: https://127.0.0.1/\n"_s
        << 0;
    QTest::newRow("definition with its title on the next line")
        << u"[a] 在前\n\n[a]: https://127.0.0.1/a\n\"标题\"\n\n尾"_s << 0;
    QTest::newRow("first definition wins")
        << u"[x] 与 [y]\n\n[x]: https://127.0.0.1/1\n\n段落\n\n[x]: https://127.0.0.1/2\n[y]: https://127.0.0.1/y"_s
        << 0;
    QTest::newRow("setext headings") << u"标题一\n===\n\n段落\n继续\n---\n\n标题二\n---\n正文"_s << 0;
    QTest::newRow("thematic breaks") << u"文字\n\n---\n\n- a\n---\n***\n尾"_s << 0;
    QTest::newRow("nested quotes") << u"> 一\n>> 二\n>>> 三\n懒惰续行\n\n> 新的引用\n\n正文"_s << 0;
    QTest::newRow("indented code") << u"段落\n\n    code 1\n\n    code 2\n\n正文"_s << 0;
    QTest::newRow("CR LF line ends") << u"# 标题\r\n\r\n- a\r\n- b\r\n\r\n正文\r\n第二行\r"_s << 0;
    QTest::newRow("inline marks across lines")
        << u"# 一\n## 二\n*强调\n跨行*，**粗体**\n\n行内 `code` 与 https://127.0.0.1/x 链接"_s << 0;
    // The two long texts are checked at 300 sampled split points rather than at each one.
    QTest::newRow("list nested past the parser's limit") << nestedList(60, u"-"_s) + u"\n结尾"_s << 300;
    QTest::newRow("sample answer") << SampleAnswer::markdown() << 300;
}

void TestMarkdownRenderer::grownTextEndsAsTheWholeText()
{
    QFETCH(QString, text);
    QFETCH(int, sampledSplits);
    // Each row may take up to 120 s. The harness returns an empty string when every feed matches
    // the whole render, and otherwise up to three reports, each with the first differing offset
    // and the HTML around it.
    const QVariant failures
        = m_shown->run(u"window.__harness.check(%1, %2)"_s.arg(jsString(text)).arg(sampledSplits), 120000);
    // A timed-out run returns its default, invalid QVariant, which is not a string, so this check
    // tells a silent page apart from a passing one.
    QVERIFY2(failures.typeId() == QMetaType::QString, "the harness did not answer");
    QVERIFY2(failures.toString().isEmpty(), qPrintable(failures.toString()));
}

void TestMarkdownRenderer::finishedBlocksKeepTheirElements()
{
    // Grown one character at a time, no element of the page is ever built again: finished blocks
    // stay as they are, and the block being written is updated in place (a selection in it
    // survives) unless it turns into another kind of block.
    const QString text = SampleAnswer::markdown() + u"\n\n结尾段落。"_s;
    // The script counts positions where a child element was replaced by a new element of the same
    // tag; a change of tag is not counted, since a block may turn into another kind. It returns
    // the count and the final number of children.
    const QVariant result = m_shown->run(uR"JS((() => {
        const text = %1;
        const container = document.createElement('div');
        const renderer = window.createMarkdownRenderer(container);
        let previous = [];
        let rebuilt = 0;
        for (let i = 1; i <= text.length; ++i) {
            renderer.render(text.slice(0, i), true);
            const now = Array.from(container.children);
            for (let k = 0; k < Math.min(previous.length, now.length); ++k) {
                if (now[k] !== previous[k] && now[k].tagName === previous[k].tagName) ++rebuilt;
            }
            previous = now;
        }
        return [rebuilt, previous.length];
    })())JS"_s.arg(jsString(text)),
        60000);
    const QVariantList figures = result.toList();
    QCOMPARE(figures.size(), 2);
    // More than ten top-level blocks shows the check covered many finished blocks.
    QVERIFY2(figures.at(1).toInt() > 10, "the sample has many blocks");
    QCOMPARE(figures.at(0).toInt(), 0);
}

void TestMarkdownRenderer::codeIsHighlightedOncePerFinishedBlock()
{
    // Three code blocks grown one character at a time, the last one still open when the stream
    // ends: each is highlighted once, and none while it is being written.
    const QVariant result = m_shown->run(uR"JS((() => {
        const nonce = String(Math.random()).slice(2);
        const text = '前文\n\n```python\nx_' + nonce + ' = 1\nprint(x)\n```\n\n中间\n\n'
            + '```js\nconst y_' + nonce + ' = [1, 2];\n```\n后文\n\n```bash\necho z_' + nonce + '\nls\n';
        const calls = {};
        const real = window.hljs.highlight;
        window.hljs.highlight = function (code, options) {
            calls[options.language] = (calls[options.language] || 0) + 1;
            return real.call(this, code, options);
        };
        try {
            const container = document.createElement('div');
            const renderer = window.createMarkdownRenderer(container);
            const during = [];
            for (let i = 1; i <= text.length; ++i) {
                renderer.render(text.slice(0, i), true);
            }
            during.push(JSON.stringify(calls));
            renderer.finish();
            return [during[0], JSON.stringify(calls), container.querySelectorAll('pre code .hljs-built_in, pre code .hljs-keyword').length > 0];
        } finally {
            window.hljs.highlight = real;
        }
    })())JS"_s,
        60000);
    const QVariantList figures = result.toList();
    QCOMPARE(figures.size(), 3);
    // Before finish, only the two closed fences have been highlighted, once each; the open bash
    // fence is highlighted only by finish.
    QCOMPARE(figures.at(0).toString(), u"{\"python\":1,\"js\":1}"_s);
    QCOMPARE(figures.at(1).toString(), u"{\"python\":1,\"js\":1,\"bash\":1}"_s);
    QVERIFY(figures.at(2).toBool());
}

void TestMarkdownRenderer::streamThroughTheHostEndsAsTheWholeText_data()
{
    QTest::addColumn<MarkdownWebView::Pacing>("pacing");
    QTest::addColumn<bool>("fullRendering");

    // The rows cover both pacing modes, and full rendering with per-frame pacing; the test checks
    // that the page sees the fullRendering flag that was set.
    QTest::newRow("paced per frame") << MarkdownWebView::Pacing::PerFrame << false;
    QTest::newRow("every change") << MarkdownWebView::Pacing::PerChange << false;
    QTest::newRow("whole text rendered every time") << MarkdownWebView::Pacing::PerFrame << true;
}

void TestMarkdownRenderer::streamThroughTheHostEndsAsTheWholeText()
{
    // Through the real host: pieces arrive over several turns of the event loop, then the stream
    // ends with the flag alone. The page then holds exactly the whole text's rendering.
    QFETCH(MarkdownWebView::Pacing, pacing);
    QFETCH(bool, fullRendering);
    const QString text = SampleAnswer::markdown()
        + u"\n[官网]: https://127.0.0.1/\n\n见 [官网]。\n\n```js\nconst end = 1;\n"_s;
    ShownView shown;
    shown.view->setPacing(pacing);
    shown.view->setFullRendering(fullRendering);
    // Streaming is switched on before the page is ready, so the first content already arrives as
    // part of a stream.
    shown.view->setStreaming(true);
    QVERIFY(shown.waitUntilReady());
    // The harness is installed in this view as well, because whole() is needed to build the
    // expected HTML here.
    QVERIFY(shown.run(harnessSource).toBool());
    QCOMPARE(shown.run(u"window.fullRendering"_s).toBool(), fullRendering);

    const QStringList pieces = SampleAnswer::pieces(text, 200);
    QString sent;
    qsizetype next = 0;
    QTimer feed;
    feed.setInterval(1);
    // The timer fires about every millisecond and sends up to three growing prefixes per tick, so
    // several updates come close together. After the last piece, streaming is switched off without
    // new text, which ends the stream with the flag alone.
    connect(&feed, &QTimer::timeout, &feed, [&] {
        for (int i = 0; i < 3 && next < pieces.size(); ++i) {
            sent += pieces.at(next++);
            shown.view->setContent(sent);
        }
        if (next == pieces.size()) {
            feed.stop();
            shown.view->setStreaming(false);
        }
    });
    feed.start();
    QVERIFY(WebEngineWait::until([&] { return !feed.isActive(); }));
    // The pieces must join back into the exact text, or the final comparison would test something
    // else.
    QCOMPARE(sent, text);

    const QString whole = shown.run(u"window.__harness.whole(%1)"_s.arg(jsString(text))).toString();
    // The whole render must contain highlighting, so the unclosed js fence at the end is
    // highlighted once the stream ends.
    QVERIFY(whole.contains(u"hljs"_s));
    const auto current
        = [&] { return shown.run(u"document.getElementById('content').innerHTML"_s).toString(); };
    // Waits until the live content's innerHTML equals the whole render; on failure, the last 300
    // characters of the live HTML are printed.
    QVERIFY2(WebEngineWait::until([&] { return current() == whole; }), qPrintable(current().right(300)));
}

void TestMarkdownRenderer::hostileStructureHidesNothing_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("deepest"); // text at the deepest level, which must show too

    QTest::newRow("list nested 60 levels") << nestedList(60, u"-"_s) << u"第 60 层"_s;
    QTest::newRow("list nested 500 levels") << nestedList(500, u"-"_s) << u"第 500 层"_s;
    // An ordered marker needs three columns of indent per level, so each pair of spaces becomes
    // three; level 3 goes from 4 spaces to 6. The single spaces after the marker are left alone.
    QTest::newRow("numbered list nested 500 levels")
        << nestedList(500, u"1."_s).replace(u"  "_s, u"   "_s) << u"第 500 层"_s;
    QTest::newRow("quotes nested 500 levels") << QString(500, u'>') + u" 最深的引用\n"_s << u"最深的引用"_s;
    // Each of the 200 levels opens a quote and then a list item on the same line.
    QTest::newRow("quotes and lists nested 200 levels") << []() -> QString {
        QString text;
        for (int level = 0; level < 200; ++level) {
            text += u"> - "_s;
        }
        return text + u"最深处\n"_s;
    }() << u"最深处"_s;
    QTest::newRow("list nested 60 levels with a lazy line")
        << nestedList(60, u"-"_s) + u"懒惰续行\n"_s << u"懒惰续行"_s;
    // These three rows open thousands of delimiters that never close properly; the words after
    // them must still appear.
    QTest::newRow("5000 open brackets") << QString(5000, u'[') + u"括号之后"_s << u"括号之后"_s;
    QTest::newRow("5000 emphasis marks")
        << QString(5000, u'*') + u"星号之后"_s + QString(4999, u'_') << u"星号之后"_s;
    QTest::newRow("5000 backquotes") << u"前"_s + QString(5000, u'`') + u"反引号之后"_s << u"反引号之后"_s;
}

void TestMarkdownRenderer::hostileStructureHidesNothing()
{
    QFETCH(QString, markdown);
    QFETCH(QString, deepest);
    ShownView shown;
    shown.view->setStreaming(true);
    QVERIFY(shown.waitUntilReady());
    // A closing sentence follows the hostile part. Waiting for it shows that rendering reached the
    // end, and the deepest text must be present as well.
    shown.view->setContent(markdown + u"\n\n结束语：以上仅供参考。"_s);
    shown.view->setStreaming(false);

    QVERIFY2(
        shown.waitForRenderedText(u"结束语：以上仅供参考。"_s), qPrintable(shown.renderedText().right(200)));
    QVERIFY2(shown.renderedText().contains(deepest), qPrintable(shown.renderedText().right(200)));
}

void TestMarkdownRenderer::busyPageGetsNoNewTextUntilItIsDone()
{
    // A page that takes 150 ms per render while the text changes every few milliseconds: the host
    // waits for each render to return before it sends the next, always with the latest text.
    ShownView shown;
    shown.view->setStreaming(true);
    QVERIFY(shown.waitUntilReady());
    // Wraps renderMarkdown with a 150 ms busy loop and records the length of each text it
    // receives; the script's last expression gives run a value to return.
    shown.run(uR"JS(
        window.__renders = [];
        const real = window.renderMarkdown;
        window.renderMarkdown = (text, streaming) => {
            window.__renders.push(text.length);
            const end = performance.now() + 150;
            while (performance.now() < end) {}
            real(text, streaming);
        };
        true;
    )JS"_s);

    QString text;
    QElapsedTimer clock;
    qint64 feeding = 0;
    QTimer feed;
    // One character is added every 4 ms up to 100 characters, so feeding lasts at least about 400
    // ms, and clock records how long it took.
    feed.setInterval(4);
    connect(&feed, &QTimer::timeout, &feed, [&] {
        text += u"字"_s;
        shown.view->setContent(text);
        if (text.size() == 100) {
            feed.stop();
            feeding = clock.elapsed();
        }
    });
    clock.start();
    feed.start();
    QVERIFY(WebEngineWait::until([&] { return !feed.isActive(); }));
    // Waits until the page shows all 100 characters, so the last render has finished.
    QVERIFY(shown.waitForRenderedText(text));

    const QVariantList renders = shown.run(u"window.__renders"_s).toList();
    // The last render must have received the complete text, not an older one.
    QCOMPARE(renders.last().toInt(), 100);
    // Without waiting, a render would leave every frame (16 ms) while the text changes.
    QVERIFY2(renders.size() <= feeding / 150 + 3,
        qPrintable(u"%1 renders while the text changed for %2 ms"_s.arg(renders.size()).arg(feeding)));
}

QUARNEL_UI_TEST_MAIN(TestMarkdownRenderer)
#include "tst_markdownrenderer.moc"
