#pragma once

#include "detail/export/AnalysisExport.h"
#include "state/AnalysisRun.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class ExportRenderer;
class QProgressDialog;
class QWidget;

// "导出分析…": asks where to save an analysis and in which form (the file dialog sits behind a
// seam tests answer in advance), then writes it: Markdown at once, HTML and PDF once the renderer
// page has drawn it, while a progress window on the window says so and offers to cancel. A file
// is written whole or not at all; an existing one is replaced only by a complete new one. One
// export at a time per window.
class AnalysisExporter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisExporter)

public:
    using Format = AnalysisExport::Format;

    struct Choice
    {
        QString path;
        Format format = Format::Markdown;
    };
    using Answer = std::function<void(const std::optional<Choice>&)>;
    // Asks the user; calls `answer` once, with nothing when the user cancelled. The default shows
    // a file dialog on `parent` without holding up the event loop.
    using Chooser = std::function<void(QWidget* parent, const QString& suggestedPath, const Answer& answer)>;

    explicit AnalysisExporter(QWidget& window, QObject* parent = nullptr);
    ~AnalysisExporter() override;

    void setChooser(Chooser chooser);
    // Whose paper the PDF is printed on; the system's region by default.
    void setTerritory(QLocale::Territory territory);

    // The run must have ended (or have been saved as unfinished) and have an answer.
    void exportAnalysis(const AnalysisRun& run);
    bool isBusy() const { return m_busy; }
    // Ends a PDF or HTML export still being made; nothing is written.
    void cancel();

    // The format a chosen path asks for: its suffix, else the filter the dialog had chosen; the
    // path gets that format's suffix when it has none of the three.
    static Choice choiceFor(const QString& path, Format selected);

signals:
    void exported(const QString& path);
    void exportFailed(const QString& message);

private:
    void write(const Choice& choice, const AnalysisRun& run);
    void writeFile(const QString& path, const QByteArray& bytes);
    void fail(const QString& message);
    void showProgress(Format format);
    void endJob();
    static void showDialog(QWidget* parent, const QString& suggestedPath, const Answer& answer);

    QWidget& m_window;
    Chooser m_chooser;
    QLocale::Territory m_territory;
    QString m_folder; // where the last export went
    bool m_busy = false;
    QPointer<ExportRenderer> m_renderer;
    QPointer<QProgressDialog> m_progress;
};
