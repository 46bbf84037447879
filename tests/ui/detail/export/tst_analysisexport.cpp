/*
 * Checks analysis export from start to finish: the Markdown text AnalysisExport builds, the file
 * name and paper size it picks, the path and format AnalysisExporter::choiceFor settles on, the
 * HTML ExportRenderer produces, and files written through AnalysisExporter. Each exporter test
 * replaces the save dialog with a chooser that answers at once, so exportAnalysis runs without a
 * user. A Markdown export has landed by the time exportAnalysis returns, while HTML and PDF
 * exports are awaited through the exported signal. Every written file is read back from a
 * temporary folder, and the PDF is read through the poppler tools pdfinfo and pdftotext.
 */
#include "ModelStream.h"
#include "SampleAnswer.h"
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/export/AnalysisExport.h"
#include "detail/export/AnalysisExporter.h"
#include "detail/export/ExportRenderer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

using namespace Qt::StringLiterals;
using Format = AnalysisExport::Format;

// Lets Format sit in a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Format)

namespace {

// The reasoning text every export test searches for, since no exported form may carry it.
const QString reasoning = u"用户想知道商业模式：先看收入。"_s;

// A finished run of the sample startup as the card would export it.
AnalysisRun sampleRun(const QString& answer = SampleAnswer::markdown())
{
    AnalysisRun run;
    run.record = SampleStartups::detailStartup();
    run.model = u"qwen3:8b"_s;
    run.language = u"zh"_s;
    run.answer = answer;
    run.reasoning = reasoning;
    run.statistics = ModelStream::finalStatistics();
    run.ending = AnalysisRun::Ending::Finished;
    // A fixed UTC start makes the suggested file name and header time repeatable; the header shows
    // it in local time, so the test converts it the same way rather than fixing a zone.
    run.startedAt = QDateTime(QDate(2024, 5, 1), QTime(14, 32), Qt::UTC);
    run.endedAt = run.startedAt.addSecs(40);
    run.savedId = 7;
    return run;
}

// Returns an empty string when the file cannot be opened, so the caller's comparison fails instead
// of going on without the text.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a program of poppler-utils says of a file.
QString poppler(const QString& program, const QStringList& arguments)
{
    // Yields an empty string when the program is not installed or does not finish within 30
    // seconds; callers then fail on the output they expected.
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty()) {
        return {};
    }
    QProcess process;
    process.start(found, arguments);
    return process.waitForFinished(30000) ? QString::fromUtf8(process.readAllStandardOutput()) : QString();
}

} // namespace

// Export of an analysis: the Markdown document with its header, the self-contained HTML page and
// the PDF, each written through the export flow with its dialog answered in advance, and read back.
class TestAnalysisExport final : public QObject
{
    Q_OBJECT

private slots:
    void markdownHeaderTellsWhatAndHow();
    void dialogStartsInDocumentsOrTheLastFolder();
    void markdownHeaderEscapesTheRecord_data();
    void markdownHeaderEscapesTheRecord();
    void fileNamesStayInTheirFolder_data();
    void fileNamesStayInTheirFolder();
    void paperFollowsTheRegion_data();
    void paperFollowsTheRegion();
    void chosenPathDecidesTheFormat_data();
    void chosenPathDecidesTheFormat();

    void rendererGetsTheTextAsWritten_data();
    void rendererGetsTheTextAsWritten();
    void markdownFileReadsBack();
    void htmlFileIsSelfContainedAndInert();
    void htmlFileSaysTheAnswersLanguage_data();
    void htmlFileSaysTheAnswersLanguage();
    void pdfFileHasTheTextOnItsPaper_data();
    void pdfFileHasTheTextOnItsPaper();
    void cancelledOrUnwritableWritesNothing();
};

void TestAnalysisExport::markdownHeaderTellsWhatAndHow()
{
    const AnalysisRun run = sampleRun();
    const QString document = AnalysisExport::markdown(run);
    // The header is everything before the first "---" rule; the answer follows that rule.
    const QString header = document.section(u"\n---\n"_s, 0, 0);
    // Formatted the same way as the exporter's header, so the comparison holds in any time zone.
    const QString local = run.startedAt.toLocalTime().toString(u"yyyy-MM-dd HH:mm"_s);
    QCOMPARE(header,
        u"# Brisklet 发票助手\n\n"
        u"- 网站：<https://brisklet.example.invalid>\n"
        u"- Slug：brisklet\n"
        u"- 类别：Finance\n"
        u"- 数据（分析时）：30 天收入 $30,393 · MRR $29,500 · 总收入 $481,205 · 30 天增长 12.3% · 售价 "
        u"$2,500,000\n"
        u"- 模型：qwen3:8b\n"
        u"- 生成时间："_s
            + local
            + u"\n"
              u"- 统计：qwen3:8b · 生成 266 token · 32.7 token/秒 · 提示 1,890 token · 加载 41 毫秒 · 总计 9.1 秒\n"_s);
    // The answer follows whole; the reasoning is nowhere.
    QVERIFY(document.endsWith(u"\n---\n\n"_s + run.answer + (run.answer.endsWith(u'\n') ? u""_s : u"\n"_s)));
    QVERIFY(!document.contains(reasoning));

    // A stopped run gains a status line that the finished run lacks.
    AnalysisRun stopped = run;
    stopped.ending = AnalysisRun::Ending::Stopped;
    QVERIFY(AnalysisExport::markdown(stopped).contains(u"\n- 状态：已停止\n"_s));
    // With no ending at all, the run counts as interrupted and gets a status line of its own.
    AnalysisRun unfinished = run;
    unfinished.ending.reset();
    QVERIFY(AnalysisExport::markdown(unfinished).contains(u"\n- 状态：未完成，生成过程被中断\n"_s));
}

// Each row gives a record name and website with the heading and website lines expected back.
// Markdown punctuation and angle brackets in the name are backslash-escaped, and a line break
// becomes a space. A website is wrapped in angle brackets only when it is an http address that
// parses; otherwise it stays escaped text, so "x>y z" comes back as "x\>y z".
void TestAnalysisExport::markdownHeaderEscapesTheRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("website");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("websiteLine");

    QTest::newRow("an image in the name fetches nothing")
        << u"![x](https://tracker.example.invalid/p.png)"_s << u"https://a.example.invalid"_s
        << u"# \\!\\[x\\](https://tracker.example.invalid/p.png)"_s
        << u"- 网站：<https://a.example.invalid>"_s;
    QTest::newRow("raw HTML stays text") << u"<script>alert(1)</script> & co"_s << QString()
                                         << u"# \\<script\\>alert(1)\\</script\\> \\& co"_s << QString();
    QTest::newRow("a line break cannot start a block")
        << u"Name\n# Injected"_s << QString() << u"# Name \\# Injected"_s << QString();
    QTest::newRow("a website that is no http address is text")
        << u"Plain"_s << u"javascript:alert(1)"_s << u"# Plain"_s << u"- 网站：javascript:alert(1)"_s;
    QTest::newRow("an address that does not parse is text")
        << u"Plain"_s << u"https://a.example.invalid/x>y z"_s << u"# Plain"_s
        << u"- 网站：https://a.example.invalid/x\\>y z"_s;
}

void TestAnalysisExport::markdownHeaderEscapesTheRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, website);
    QFETCH(QString, heading);
    QFETCH(QString, websiteLine);
    AnalysisRun run = sampleRun(u"正文"_s);
    run.record.name = name;
    // An empty website column becomes a record with no website; then no website line is found, and
    // value(0) gives an empty string that matches the empty expected line.
    run.record.website = website.isEmpty() ? std::nullopt : std::optional(website);
    // Splitting on newlines proves that a line break in the name did not start a heading of its
    // own.
    const QStringList lines = AnalysisExport::markdown(run).split(u'\n');
    QCOMPARE(lines.first(), heading);
    const QStringList websites = lines.filter(QRegularExpression(u"^- 网站："_s));
    QCOMPARE(websites.value(0), websiteLine);
}

// Rows show how a record name becomes a file name. Separators, reserved characters and control
// characters turn into single hyphens, so "../../etc/pass*wd?" gives "etc-pass-wd". A leading dot
// is dropped and a device name such as CON gets an underscore. An empty result falls back to the
// slug, then to "analysis". The 100-character name is cut to 73 characters: at three UTF-8 bytes
// each that is 219 bytes, plus the 17-byte stamp and suffix, 236 in all.
void TestAnalysisExport::fileNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("plain") << u"Brisklet 发票助手"_s << u"brisklet"_s
                           << u"Brisklet-发票助手-20240501-1432.md"_s;
    QTest::newRow("separators and reserved characters")
        << u"../../etc/pass*wd?"_s << u"x"_s << u"etc-pass-wd-20240501-1432.md"_s;
    QTest::newRow("a leading dot") << u".hidden"_s << u"x"_s << u"hidden-20240501-1432.md"_s;
    QTest::newRow("a device name") << u"CON"_s << u"x"_s << u"_CON-20240501-1432.md"_s;
    QTest::newRow("control characters") << u"a\u0000b\u202Ec\td"_s << u"x"_s << u"a-b-c-d-20240501-1432.md"_s;
    QTest::newRow("nothing left: the slug") << u"///"_s << u"brisk-let"_s << u"brisk-let-20240501-1432.md"_s;
    QTest::newRow("nothing at all") << u"..."_s << u"/"_s << u"analysis-20240501-1432.md"_s;
    QTest::newRow("a long name is cut")
        << QString(100, u'长') << u"x"_s << QString(73, u'长') + u"-20240501-1432.md"_s;
}

void TestAnalysisExport::fileNamesStayInTheirFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, slug);
    QFETCH(QString, fileName);
    Startup record;
    record.name = name;
    record.slug = slug;
    // A local time, so the stamp in the name is the clock time given, whatever the machine's zone.
    const QDateTime at(QDate(2024, 5, 1), QTime(14, 32), Qt::LocalTime);
    QCOMPARE(AnalysisExport::fileName(record, at, Format::Markdown), fileName);
}

// Letter for the United States, Canada and Mexico; A4 for every other row, including an unknown
// territory.
void TestAnalysisExport::paperFollowsTheRegion_data()
{
    QTest::addColumn<QLocale::Territory>("territory");
    QTest::addColumn<QPageSize::PageSizeId>("paper");
    QTest::newRow("United States") << QLocale::UnitedStates << QPageSize::Letter;
    QTest::newRow("Canada") << QLocale::Canada << QPageSize::Letter;
    QTest::newRow("Mexico") << QLocale::Mexico << QPageSize::Letter;
    QTest::newRow("China") << QLocale::China << QPageSize::A4;
    QTest::newRow("Germany") << QLocale::Germany << QPageSize::A4;
    QTest::newRow("unknown") << QLocale::AnyTerritory << QPageSize::A4;
}

void TestAnalysisExport::paperFollowsTheRegion()
{
    QFETCH(QLocale::Territory, territory);
    QFETCH(QPageSize::PageSizeId, paper);
    QCOMPARE(AnalysisExport::paperFor(territory), paper);
}

// A suffix the exporter knows wins over the filter the user left selected, in any letter case and
// with .htm counting as HTML. With no suffix, the filter's suffix is added. An unknown suffix is
// kept and the filter's suffix is appended, so "x.txt" is written as "x.txt.md".
void TestAnalysisExport::chosenPathDecidesTheFormat_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Format>("selected");
    QTest::addColumn<QString>("written");
    QTest::addColumn<Format>("format");
    QTest::newRow("its suffix wins") << u"/a/x.pdf"_s << Format::Markdown << u"/a/x.pdf"_s << Format::Pdf;
    QTest::newRow("any case") << u"/a/x.HTML"_s << Format::Pdf << u"/a/x.HTML"_s << Format::Html;
    QTest::newRow("htm") << u"/a/x.htm"_s << Format::Pdf << u"/a/x.htm"_s << Format::Html;
    QTest::newRow("no suffix: the filter's") << u"/a/x"_s << Format::Pdf << u"/a/x.pdf"_s << Format::Pdf;
    QTest::newRow("another suffix: the filter's added")
        << u"/a/x.txt"_s << Format::Markdown << u"/a/x.txt.md"_s << Format::Markdown;
}

void TestAnalysisExport::chosenPathDecidesTheFormat()
{
    QFETCH(QString, path);
    QFETCH(Format, selected);
    QFETCH(QString, written);
    QFETCH(Format, format);
    const AnalysisExporter::Choice choice = AnalysisExporter::choiceFor(path, selected);
    QCOMPARE(choice.path, written);
    QCOMPARE(choice.format, format);
}

// Each row holds text that would end or change a JavaScript string or template literal:
// backquotes, a ${} placeholder, backslashes, quotes, a closing script tag and the U+2028 line
// separator.
void TestAnalysisExport::rendererGetsTheTextAsWritten_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("backquotes and a placeholder") << u"`npm ci` 与 ${window.x = 1} 与 $9/月 \\`"_s;
    QTest::newRow("backslashes and quotes") << u"C:\\Users\\quarnel 与 \\n 字面 \"引号\" '单引号'"_s;
    QTest::newRow("a script's end and separators") << u"</script> 与 a\u2028b\tc"_s;
}

// The page gets the text as written, whatever it would mean in a script: inside a code block it
// comes back character for character.
void TestAnalysisExport::rendererGetsTheTextAsWritten()
{
    QFETCH(QString, text);
    ExportRenderer renderer;
    QSignalSpy rendered(&renderer, &ExportRenderer::htmlReady);
    // The fence keeps Markdown from interpreting the text, so any change could only come from how
    // the text reaches the page.
    renderer.renderHtml(u"```\n"_s + text + u"\n```"_s);
    // htmlReady arrives asynchronously from the web engine, so the event loop runs until the spy
    // has caught it.
    QVERIFY(WebEngineWait::until([&] { return !rendered.isEmpty(); }));
    const QRegularExpressionMatch code
        = QRegularExpression(u"<code>(.*)</code>"_s, QRegularExpression::DotMatchesEverythingOption)
              .match(rendered.constFirst().constFirst().toString());
    QVERIFY(code.hasMatch());
    QString shown = code.captured(1);
    // Undoes only the three escapes a code block needs; &amp; goes last so that an escaped
    // "&amp;lt;" does not turn into "<".
    shown.replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s).replace(u"&amp;"_s, u"&"_s);
    // The closing fence leaves a newline at the end of the code.
    QCOMPARE(shown, text + u'\n');
}

void TestAnalysisExport::markdownFileReadsBack()
{
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    QString suggested;
    // The chooser stands in for the dialog: it records the suggested path and answers at once with
    // a Markdown file in the temporary folder.
    exporter.setChooser(
        [&](QWidget* parent, const QString& suggestedPath, const AnalysisExporter::Answer& answer) {
            QCOMPARE(parent, &window);
            suggested = suggestedPath;
            answer(AnalysisExporter::Choice {out.filePath(u"brisklet.md"_s), Format::Markdown});
        });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    const AnalysisRun run = sampleRun();
    exporter.exportAnalysis(run);
    // No wait is needed, because a Markdown export is written and announced before exportAnalysis
    // returns.
    QCOMPARE(exported.size(), 1);
    QVERIFY(!exporter.isBusy());
    // The dialog's suggestion carries the name fileName builds from the record and the start time.
    QCOMPARE(QFileInfo(suggested).fileName(),
        AnalysisExport::fileName(run.record, run.startedAt, Format::Markdown));
    const QString text = readText(out.filePath(u"brisklet.md"_s));
    // The file holds exactly what markdown() returns, UTF-8 text included.
    QCOMPARE(text, AnalysisExport::markdown(run));
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.at(0), u"# Brisklet 发票助手"_s);
    QCOMPARE(lines.at(2), u"- 网站：<https://brisklet.example.invalid>"_s);
    QVERIFY(lines.contains(u"- 模型：qwen3:8b"_s));
    QVERIFY(!text.contains(reasoning));
}

void TestAnalysisExport::htmlFileIsSelfContainedAndInert()
{
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        answer(AnalysisExporter::Choice {out.filePath(u"page.html"_s), Format::Html});
    });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    // An answer that tries what outside text may try.
    const QString answer = u"## 结论\n\n**稳健**增长。\n\n<script>alert(1)</script>\n\n"
                           u"<img src=\"https://tracker.example.invalid/p.png\" onerror=\"alert(2)\">\n\n"
                           u"![track](https://tracker.example.invalid/q.png)\n\n"
                           u"[点我](javascript:alert(3)) 与 [官网](https://brisklet.example.invalid)\n"_s;
    // A raw script, an image with an onerror handler, a Markdown image and a javascript: link sit
    // beside one https link that must survive.
    exporter.exportAnalysis(sampleRun(answer));
    // An HTML export goes through the web engine, so the written file has to be awaited.
    QVERIFY(WebEngineWait::until([&] { return exported.size() == 1; }));
    const QString html = readText(out.filePath(u"page.html"_s));
    QVERIFY(html.startsWith(u"<!DOCTYPE html>"_s));
    QVERIFY(html.contains(u"<title>Brisklet 发票助手</title>"_s));
    QVERIFY(html.contains(u"<h1>Brisklet 发票助手</h1>"_s));
    QVERIFY(html.contains(u"<h2>结论</h2>"_s));
    QVERIFY(html.contains(u"<strong>稳健</strong>"_s));
    // The content security policy forbids every load by default and allows only inline styles.
    QVERIFY(html.contains(u"content=\"default-src 'none'; style-src 'unsafe-inline'"_s));
    // Styled by our own sheet, inline.
    QVERIFY(html.contains(u"<style>"_s));
    QVERIFY(html.contains(u"--code-background"_s));
    // Nothing runs, nothing is fetched, nothing links out but the safe link: no element that
    // loads or runs anything, no attribute that does; the answer's tags are text.
    const QRegularExpression tag(u"<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>"_s);
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString element = match.captured(1).toLower();
        const QString attributes = match.captured(2).toLower();
        QVERIFY2(
            !QStringList({u"script"_s, u"img"_s, u"link"_s, u"iframe"_s, u"object"_s, u"embed"_s, u"base"_s})
                 .contains(element),
            qPrintable(match.captured()));
        QVERIFY2(!attributes.contains(QRegularExpression(u"\\b(src|on[a-z]+|srcset)\\s*="_s)),
            qPrintable(match.captured()));
        QVERIFY2(!attributes.contains(u"javascript:"_s), qPrintable(match.captured()));
    }
    // The answer's script survives only as escaped text.
    QVERIFY(html.contains(u"&lt;script&gt;alert(1)&lt;/script&gt;"_s));
    // The https link keeps its href, while the javascript: link would have failed the attribute
    // check above.
    QVERIFY(html.contains(u"href=\"https://brisklet.example.invalid\""_s));
    QVERIFY(!html.contains(u"class=\"caret\""_s));
    QVERIFY(!html.contains(reasoning));
}

void TestAnalysisExport::htmlFileSaysTheAnswersLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("lang");
    // A Chinese answer is marked zh-CN; English stays en.
    QTest::newRow("Chinese") << u"zh"_s << u"zh-CN"_s;
    QTest::newRow("English") << u"en"_s << u"en"_s;
}

void TestAnalysisExport::htmlFileSaysTheAnswersLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, lang);
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        answer(AnalysisExporter::Choice {out.filePath(u"page.html"_s), Format::Html});
    });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    AnalysisRun run = sampleRun(u"## Verdict\n\nSteady growth.\n"_s);
    run.language = language;
    exporter.exportAnalysis(run);
    QVERIFY(WebEngineWait::until([&] { return exported.size() == 1; }));
    // The language is set on the html element.
    QVERIFY(readText(out.filePath(u"page.html"_s)).contains(u"<html lang=\"%1\">"_s.arg(lang)));
}

void TestAnalysisExport::pdfFileHasTheTextOnItsPaper_data()
{
    QTest::addColumn<QLocale::Territory>("territory");
    QTest::addColumn<QString>("paper");
    // The paper name as pdfinfo prints it, in parentheses after the page size.
    QTest::newRow("A4 in China") << QLocale::China << u"(A4)"_s;
    QTest::newRow("Letter in the United States") << QLocale::UnitedStates << u"(letter)"_s;
}

void TestAnalysisExport::pdfFileHasTheTextOnItsPaper()
{
    QFETCH(QLocale::Territory, territory);
    QFETCH(QString, paper);
    // Fails rather than skips when pdftotext is absent, so the PDF check never passes unread.
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
        "pdftotext and pdfinfo (Debian's poppler-utils) read the PDF back");
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    // Sets the territory directly, so the paper size does not depend on the machine's locale.
    exporter.setTerritory(territory);
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        // A path without a suffix; the exporter adds ".pdf", as checked below.
        answer(AnalysisExporter::Choice {out.filePath(u"report"_s), Format::Pdf});
    });
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    // Long enough for several pages.
    exporter.exportAnalysis(sampleRun(SampleAnswer::markdown(qsizetype(12) * 1024)));
    // A PDF of several pages may take a while, so the wait is raised to 60 seconds.
    QVERIFY(WebEngineWait::until([&] { return exported.size() == 1; }, 60000));
    const QString path = out.filePath(u"report.pdf"_s);
    QCOMPARE(exported.first().first().toString(), path);
    // When QUARNEL_SCREENSHOTS names a folder, the PDF is copied there. The mid(1, size - 2) call
    // strips the parentheses: "(A4)" has size 4, so mid(1, 2) gives "A4".
    if (const QString folder = qEnvironmentVariable("QUARNEL_SCREENSHOTS"); !folder.isEmpty()) {
        QFile::copy(path, QDir(folder).filePath(u"export-%1.pdf"_s.arg(paper.mid(1, paper.size() - 2))));
    }

    const QString info = poppler(u"pdfinfo"_s, {path});
    const QRegularExpressionMatch pages = QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(info);
    QVERIFY2(pages.hasMatch(), qPrintable(info));
    // At least two pages proves the answer flowed across pages.
    QVERIFY2(pages.captured(1).toInt() >= 2, qPrintable(info));
    QVERIFY2(info.contains(paper, Qt::CaseInsensitive), qPrintable(info));

    const QString text = poppler(u"pdftotext"_s, {u"-layout"_s, path, u"-"_s});
    QVERIFY(text.contains(u"Brisklet 发票助手"_s));
    QVERIFY(text.contains(u"模型：qwen3:8b"_s));
    QVERIFY(text.contains(u"一、商业模式拆解"_s));
    QVERIFY(text.contains(u"四、可以借鉴的打法"_s));
    // No literal "**" shows that the bold markup was rendered, not printed.
    QVERIFY(!text.contains(u"**"_s));
    QVERIFY(!text.contains(reasoning));
}

void TestAnalysisExport::cancelledOrUnwritableWritesNothing()
{
    QTemporaryDir out;
    QWidget window;
    AnalysisExporter exporter(window);
    QSignalSpy exported(&exporter, &AnalysisExporter::exported);
    QSignalSpy failed(&exporter, &AnalysisExporter::exportFailed);

    exporter.setChooser(
        [](QWidget*, const QString&, const AnalysisExporter::Answer& answer) { answer(std::nullopt); });
    exporter.exportAnalysis(sampleRun());
    QVERIFY(!exporter.isBusy());
    QVERIFY(QDir(out.path()).isEmpty());

    // A path under a file, not a folder: told, nothing written, ready for the next try.
    QFile file(out.filePath(u"not-a-folder"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    exporter.setChooser([&](QWidget*, const QString&, const AnalysisExporter::Answer& answer) {
        // Creating x.md under a regular file cannot succeed, whatever the permissions.
        answer(AnalysisExporter::Choice {out.filePath(u"not-a-folder/x.md"_s), Format::Markdown});
    });
    exporter.exportAnalysis(sampleRun());
    QCOMPARE(failed.size(), 1);
    // The failure text begins with a fixed prefix followed by the reason.
    QVERIFY(failed.first().first().toString().startsWith(u"无法写入"_s));
    QCOMPARE(exported.size(), 0);
    // A failed write still leaves the exporter ready for the next export.
    QVERIFY(!exporter.isBusy());
}

// Never the process's working folder: the documents folder (home while there is none), then the
// folder the last export went to.
void TestAnalysisExport::dialogStartsInDocumentsOrTheLastFolder()
{
    // HOME points to an empty temporary folder, so the documents location resolves inside it; the
    // scope guard restores the real value even when a check returns early.
    QTemporaryDir home;
    const QByteArray realHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    const auto restore = qScopeGuard([&] { qputenv("HOME", realHome); });
    QWidget window;
    AnalysisExporter exporter(window);
    QStringList folders;
    std::optional<AnalysisExporter::Choice> choice;
    exporter.setChooser([&](QWidget*, const QString& suggested, const AnalysisExporter::Answer& answer) {
        // Only the folder of each suggestion is recorded.
        folders << QFileInfo(suggested).absolutePath();
        answer(choice);
    });
    const AnalysisRun run = sampleRun();

    // No Documents folder exists yet, so the suggestion falls back to home.
    exporter.exportAnalysis(run);
    QCOMPARE(folders.constLast(), home.path());
    const QString documents = QDir(home.path()).filePath(u"Documents"_s);
    QVERIFY(QDir().mkpath(documents));
    exporter.exportAnalysis(run);
    QCOMPARE(folders.constLast(), documents);

    QTemporaryDir elsewhere;
    // This export is accepted and written into another folder.
    choice = AnalysisExporter::Choice {QDir(elsewhere.path()).filePath(u"a.md"_s), Format::Markdown};
    exporter.exportAnalysis(run);
    choice.reset();
    // The suggestion here is recorded before the chooser cancels, so it shows the folder
    // remembered from the export just written.
    exporter.exportAnalysis(run);
    QCOMPARE(folders.constLast(), elsewhere.path());
}

QUARNEL_UI_TEST_MAIN(TestAnalysisExport)
#include "tst_analysisexport.moc"
