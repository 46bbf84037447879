/*
 * Prints Markdown to PDF through ExportRenderer::printPdf and reads the pages back with pdftotext,
 * checking that no page ends on a table's header row. It then loads AnalysisExport's HTML page
 * with its style sheet into an off-screen web view and measures the paragraph width and heading
 * size with JavaScript. The helpers build the table-heavy document, split the PDF text into pages,
 * and run a script in the page and wait for its result.
 */
#include "UiTestMain.h"
#include "WebEngineWait.h"
#include "detail/export/AnalysisExport.h"
#include "detail/export/ExportRenderer.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPageLayout>
#include <QPageSize>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// A header row as pdftotext -layout prints it: the three cell names alone on a line.
const QRegularExpression headerLine(u"^\\s*Metric\\s+Value\\s+Note\\s*$"_s);

// Tables that start at every height of a page: before each, a few more lines than before the last.
QString tablesDocument()
{
    QString markdown;
    // Table t is preceded by (t % 9) + 1 paragraphs, so the lead-ins cycle through one to nine
    // lines and the 36 tables start at many heights on a page.
    for (int table = 0; table < 36; ++table) {
        for (int line = 0; line <= table % 9; ++line) {
            markdown += u"Paragraph %1.%2 leads to the next table.\n\n"_s.arg(table).arg(line);
        }
        markdown += u"| Metric | Value | Note |\n|:---|---:|:---|\n"_s;
        for (int row = 0; row < 4; ++row) {
            markdown += u"| t%1 row %2 | %3 | steady |\n"_s.arg(table).arg(row).arg(row * 100);
        }
        markdown += u'\n';
    }
    // And one that runs over several pages.
    markdown += u"| Metric | Value | Note |\n|:---|---:|:---|\n"_s;
    // 150 rows cannot fit on one page, so this header must repeat on each page the table reaches.
    for (int row = 0; row < 150; ++row) {
        markdown += u"| long row %1 | %2 | steady |\n"_s.arg(row).arg(row * 7);
    }
    return markdown;
}

// The text of a PDF, one entry a page, as poppler's pdftotext lays it out.
QStringList pdfPages(const QByteArray& pdf)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(u"print.pdf"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        return {};
    }
    file.close();
    QProcess process;
    // pdftotext ends each page with a form feed, so splitting on it gives one entry per page.
    process.start(QStandardPaths::findExecutable(u"pdftotext"_s), {u"-layout"_s, file.fileName(), u"-"_s});
    if (!process.waitForFinished(30000)) {
        return {};
    }
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(u'\f');
    // The text after the last form feed is blank and is dropped, as are any trailing blank pages.
    while (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) {
        pages.removeLast();
    }
    return pages;
}

QString lastLine(const QString& page)
{
    QStringList lines = page.split(u'\n');
    // Trailing blank lines are padding; the last line with text is what ends the page.
    while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty()) {
        lines.removeLast();
    }
    return lines.isEmpty() ? QString() : lines.constLast();
}

QJsonArray evaluate(QWebEngineView& view, const QString& script)
{
    // The callback owns a share of the result, so it stays valid however late the callback runs;
    // the script is expected to return a JSON array as a string.
    auto result = std::make_shared<std::pair<bool, QVariant>>();
    view.page()->runJavaScript(script, [result](const QVariant& value) { *result = {true, value}; });
    WebEngineWait::until([&] { return result->first; });
    return QJsonDocument::fromJson(result->second.toString().toUtf8()).array();
}

} // namespace

// The exported analysis on paper and as a page of its own.
class TestExportPrint final : public QObject
{
    Q_OBJECT

private slots:
    void tableHeaderNeverEndsAPage();
    void exportedPageKeepsItsMeasure();
};

void TestExportPrint::tableHeaderNeverEndsAPage()
{
    QVERIFY2(!QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty(),
        "pdftotext (Debian's poppler-utils) reads the PDF back");
    ExportRenderer renderer;
    renderer.setLanguage(u"en"_s);
    QSignalSpy ready(&renderer, &ExportRenderer::pdfReady);
    QSignalSpy failed(&renderer, &ExportRenderer::failed);
    renderer.printPdf(tablesDocument(),
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15)));
    QVERIFY(WebEngineWait::until([&] { return !ready.isEmpty() || !failed.isEmpty(); }, 60000));
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));

    const QStringList pages = pdfPages(ready.first().first().toByteArray());
    // The 150-row table alone ensures several pages.
    QVERIFY2(pages.size() >= 5, qPrintable(QString::number(pages.size())));
    qsizetype headers = 0;
    for (qsizetype page = 0; page < pages.size(); ++page) {
        headers += pages[page].split(u'\n').filter(headerLine).size();
        // A header on a page's last line would be cut off from its rows.
        QVERIFY2(!headerLine.match(lastLine(pages[page])).hasMatch(),
            qPrintable(
                u"page %1 ends with a table's header:\n%2"_s.arg(page + 1).arg(pages[page].right(400))));
    }
    // Every table's header, and the long one's again on each page it runs onto.
    QVERIFY2(headers > 37, qPrintable(QString::number(headers)));
}

// On a wide screen the exported page reads at about 75 characters a line, and a level-4 heading
// stands out from the text.
void TestExportPrint::exportedPageKeepsItsMeasure()
{
    // 20 repeats of a 48-character sentence make 960 characters, enough to wrap at the page's
    // measure.
    const QString paragraph = u"Steady growth from freelancers who pay monthly. "_s.repeated(20);
    const QString body = u"<h4>Pricing</h4>\n<p>%1</p>\n"_s.arg(paragraph);
    QWebEngineView view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    // 2560 pixels is far wider than the measure, so the style sheet, not the view, limits the
    // width.
    view.resize(2560, 900);
    view.show();
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    // The same document builder and style sheet that an exported HTML file uses.
    view.setHtml(AnalysisExport::htmlDocument(u"Brisklet"_s, body, AnalysisExport::styleSheet(), u"en"_s));
    QVERIFY(WebEngineWait::until([&] { return !loaded.isEmpty(); }));
    const QJsonArray measured = evaluate(view,
        u"(() => { const p = document.querySelector('p'); const h = document.querySelector('h4');"
        u" const size = (e) => parseFloat(getComputedStyle(e).fontSize);"
        u" return JSON.stringify([p.getBoundingClientRect().width, size(p), size(h)]); })()"_s);
    QCOMPARE(measured.size(), 3);
    const double width = measured[0].toDouble();
    const double textSize = measured[1].toDouble();
    // 46 times the font size plus a pixel for rounding; with 16 px text that allows at most 737
    // px.
    QVERIFY2(width <= 46 * textSize + 1, qPrintable(u"%1 px at %2 px"_s.arg(width).arg(textSize)));
    QVERIFY2(measured[2].toDouble() > textSize, qPrintable(u"%1 px"_s.arg(measured[2].toDouble())));
}

QUARNEL_UI_TEST_MAIN(TestExportPrint)
#include "tst_exportprint.moc"
