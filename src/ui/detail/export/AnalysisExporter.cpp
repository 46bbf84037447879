/*
 * Runs a single export per window from start to finish. exportAnalysis() sets m_busy and asks the
 * chooser for a path. The answer goes through choiceFor() into write(), which writes Markdown
 * directly or starts an ExportRenderer along with a progress window. Each renderer signal first
 * calls endJob(), which takes down the renderer and the progress window, and then calls
 * writeFile() or fail(). Both of those clear m_busy, and so does cancel(), so the next export can
 * begin.
 */
#include "detail/export/AnalysisExporter.h"

#include "common/LanguageFollower.h"
#include "detail/export/AtomicSave.h"
#include "detail/export/ExportFolder.h"
#include "detail/export/ExportRenderer.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The same margin is used on all four sides of every PDF page.
constexpr qreal marginMillimetres = 16;
// A quick export shows no progress window: it would only flash.
constexpr int progressDelayMs = 400;

} // namespace

AnalysisExporter::AnalysisExporter(QWidget& window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_chooser(&AnalysisExporter::showDialog)
    , m_territory(QLocale::system().territory())
{ }

AnalysisExporter::~AnalysisExporter()
{
    // Both pointers are QPointers and are null once their objects are gone. The progress window's
    // parent is the window rather than the exporter, so it has to be deleted here to go away with
    // the exporter.
    delete m_renderer.data();
    delete m_progress.data();
}

void AnalysisExporter::setChooser(Chooser chooser)
{
    m_chooser = std::move(chooser);
}

void AnalysisExporter::setTerritory(QLocale::Territory territory)
{
    m_territory = territory;
}

AnalysisExporter::Choice AnalysisExporter::choiceFor(const QString& path, Format selected)
{
    // The suffix comparison ignores case, so "notes.MD" stays Markdown and keeps its path as it
    // is.
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Format format : {Format::Markdown, Format::Pdf, Format::Html}) {
        if (suffix == AnalysisExport::suffix(format)) {
            return {path, format};
        }
    }
    if (suffix == u"htm"_s) {
        return {path, Format::Html};
    }
    if (suffix == u"markdown"_s) {
        return {path, Format::Markdown};
    }
    // A suffix that is not recognised is kept and the selected one is added after it: "report.txt"
    // with PDF selected becomes "report.txt.pdf".
    return {path + u'.' + AnalysisExport::suffix(selected), selected};
}

void AnalysisExporter::exportAnalysis(const AnalysisRun& run)
{
    // A second request while one is running is ignored, as is a run without an answer.
    if (m_busy || run.answer.isEmpty()) {
        return;
    }
    m_busy = true;
    const QString suggested = QDir(ExportFolder::start(m_folder))
                                  .filePath(AnalysisExport::fileName(
                                      run.record, run.startedAt, AnalysisExport::Format::Markdown));
    m_chooser(&m_window, suggested,
        [this, run, guard = QPointer<AnalysisExporter>(this)](const std::optional<Choice>& choice) {
            if (!guard) {
                return;
            }
            // A cancelled dialog or an empty path ends the export without writing anything.
            if (!choice || choice->path.isEmpty()) {
                m_busy = false;
                return;
            }
            write(choiceFor(choice->path, choice->format), run);
        });
}

void AnalysisExporter::write(const Choice& choice, const AnalysisRun& run)
{
    // The folder is remembered as soon as the user picks it, even if the write that follows fails.
    m_folder = QFileInfo(choice.path).absolutePath();
    // The same Markdown is the input for all three formats; HTML and PDF are drawn from it by the
    // renderer.
    const QString document = AnalysisExport::markdown(run);
    if (choice.format == Format::Markdown) {
        writeFile(choice.path, document.toUtf8());
        return;
    }
    auto* renderer = new ExportRenderer(this);
    // Kept in a QPointer so that cancel() and endJob() can find the renderer while it is working.
    m_renderer = renderer;
    renderer->setLanguage(run.language);
    showProgress(choice.format);
    connect(renderer, &ExportRenderer::failed, this, [this](const QString& message) {
        endJob();
        fail(tr("导出失败：%1").arg(message));
    });
    if (choice.format == Format::Html) {
        const QString title = run.record.name.isEmpty() ? run.record.slug : run.record.name;
        connect(renderer, &ExportRenderer::htmlReady, this,
            [this, choice, title, language = run.language](const QString& body) {
                endJob();
                writeFile(choice.path,
                    AnalysisExport::htmlDocument(title, body, AnalysisExport::styleSheet(), language)
                        .toUtf8());
            });
        renderer->renderHtml(document);
        return;
    }
    connect(renderer, &ExportRenderer::pdfReady, this, [this, choice](const QByteArray& pdf) {
        endJob();
        writeFile(choice.path, pdf);
    });
    const QPageLayout layout(QPageSize(AnalysisExport::paperFor(m_territory)), QPageLayout::Portrait,
        QMarginsF(marginMillimetres, marginMillimetres, marginMillimetres, marginMillimetres),
        QPageLayout::Millimeter);
    renderer->printPdf(document, layout);
}

void AnalysisExporter::showProgress(Format format)
{
    auto* progress = new QProgressDialog(&m_window);
    progress->setObjectName(u"exportProgress"_s);
    LanguageFollower::follow(*progress, [progress, format] {
        progress->setWindowTitle(tr("导出分析"));
        // The label is chosen by format; only PDF and HTML reach this point.
        progress->setLabelText(format == Format::Pdf ? tr("正在生成 PDF…") : tr("正在生成 HTML…"));
        progress->setCancelButtonText(tr("取消"));
    });
    // The dialog's value never reaches a maximum, so this turns off the automatic close and reset
    // tied to that.
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // Busy, without a measure: the engine tells nothing of its progress.
    progress->setRange(0, 0);
    // The window appears only if the job is still running after this delay; setValue() below
    // starts that timer.
    progress->setMinimumDuration(progressDelayMs);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, this, &AnalysisExporter::cancel);
    m_progress = progress;
}

void AnalysisExporter::endJob()
{
    if (m_renderer) {
        // Its signal may be the one being delivered.
        m_renderer->deleteLater();
        m_renderer = nullptr;
    }
    if (m_progress) {
        // Disconnected first, so nothing the dialog does while being taken down can reach
        // cancel().
        m_progress->disconnect(this);
        m_progress->reset(); // and its timer to show up with it
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

void AnalysisExporter::cancel()
{
    if (!m_renderer) {
        return;
    }
    // The renderer is told to cancel before endJob() clears the pointer to it.
    m_renderer->cancel();
    endJob();
    m_busy = false;
}

void AnalysisExporter::writeFile(const QString& path, const QByteArray& bytes)
{
    // A reason is returned only on failure, in which case the old file is left in place.
    if (const std::optional<QString> reason = AtomicSave::write(path, bytes)) {
        fail(AtomicSave::failureText(path, *reason));
        return;
    }
    m_busy = false;
    emit exported(path);
}

void AnalysisExporter::fail(const QString& message)
{
    m_busy = false;
    emit exportFailed(message);
}

void AnalysisExporter::showDialog(QWidget* parent, const QString& suggestedPath, const Answer& answer)
{
    auto* dialog = new QFileDialog(parent, QString(), suggestedPath);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // In the order of Format; the chosen one is kept when the names change language.
    LanguageFollower::follow(*dialog, [dialog] {
        // The filter that was chosen is found by its current text before the texts are replaced;
        // it is −1 on the first run, when there are no filters yet.
        const qsizetype chosen = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
        const QStringList filters {
            tr("Markdown 文档 (*.md)"), tr("PDF 文档 (*.pdf)"), tr("HTML 网页 (*.html)")};
        dialog->setWindowTitle(tr("导出分析"));
        dialog->setNameFilters(filters);
        if (chosen >= 0) {
            dialog->selectNameFilter(filters.at(chosen));
        }
    });
    const auto formatOf = [dialog](const QString& filter) {
        // A filter's position matches the order of Format; a filter that is not found counts as
        // position 0, which is Markdown.
        return static_cast<Format>(std::max<qsizetype>(0, dialog->nameFilters().indexOf(filter)));
    };
    dialog->selectFile(QFileInfo(suggestedPath).fileName());
    // The name's suffix follows the chosen form, unless the user gave it one of their own.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, formatOf](const QString& filter) {
        const Format format = formatOf(filter);
        const QFileInfo current(dialog->selectedFiles().value(0));
        const QString suffix = current.suffix().toLower();
        // For example, "a.md" becomes "a.pdf" when PDF is chosen, while "a.txt" stays as it is.
        if (suffix == u"md"_s || suffix == u"pdf"_s || suffix == u"html"_s) {
            dialog->selectFile(current.completeBaseName() + u'.' + AnalysisExport::suffix(format));
        }
    });
    // Answered once: by the chosen file, or by the dialog closing without one.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
        [dialog, formatOf, answer, answered](const QString& path) {
            *answered = true;
            answer(Choice {path, formatOf(dialog->selectedNameFilter())});
        });
    QObject::connect(dialog, &QDialog::finished, dialog, [answer, answered] {
        if (!*answered) {
            *answered = true;
            answer(std::nullopt);
        }
    });
    // The dialog is window-modal and the call returns straight away; the answer arrives later
    // through the signals above.
    dialog->open();
}
