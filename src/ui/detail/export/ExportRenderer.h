#pragma once

#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QString>
#include <QTimer>

#include <memory>

class QWebEngineView;
class RendererSession;

// Renders one Markdown text once, whole, for a copy or an export: a page of its own, off screen,
// loads the same renderer page as the card's view (its renderMarkdown(text, false) and its
// #content element), in the light theme, and gives back either the rendered HTML or the page
// printed to PDF. One job per object; its result or its failure comes once, on a later turn.
class ExportRenderer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportRenderer)

public:
    // A job that has not ended in time has failed: the time allowed grows with the text, whose
    // length (in characters) the page's parsing, layout and printing follow.
    static constexpr int timeoutMs = 30000;
    static int timeoutFor(qsizetype textLength);

    explicit ExportRenderer(QObject* parent = nullptr);
    ~ExportRenderer() override;

    // The text's language, "zh" (the default) or "en": the page says so. Set before the job.
    void setLanguage(const QString& language);
    // Ends the job without a result: nothing more is signalled.
    void cancel();

    // The inner HTML of the page's #content once it shows the text.
    void renderHtml(const QString& markdown);
    // The page as the engine prints it, on paper of that layout.
    void printPdf(const QString& markdown, const QPageLayout& layout);

signals:
    void htmlReady(const QString& html);
    void pdfReady(const QByteArray& pdf);
    void failed(const QString& message);

private:
    enum class Job { None, Html, Pdf };

    void start(Job job, const QString& markdown);
    void onReady();
    void waitForContent(int attempt);
    void deliver();
    void fail(const QString& message);
    void finish();

    Job m_job = Job::None;
    QString m_markdown;
    QPageLayout m_layout;
    QString m_language = QStringLiteral("zh");
    bool m_done = false;
    QTimer m_timeout;
    RendererSession* m_session = nullptr;
    std::unique_ptr<QWebEngineView> m_view;
};
