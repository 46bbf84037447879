#include "detail/export/ExportRenderer.h"

#include "markdown/RendererSession.h"

#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// What the page shows, without the streaming caret the renderer keeps at the text's end.
const QString contentScript
    = u"(() => { const content = document.getElementById('content');"
      u" if (!content) { return null; }"
      u" const copy = content.cloneNode(true);"
      u" copy.querySelectorAll('.caret, script, style').forEach((node) => node.remove());"
      u" return copy.innerHTML; })()"_s;

constexpr int pollMs = 20;
// Measured on a developer's machine: a 3 MB answer (1.6 million characters) took three minutes
// to print; twice that per character leaves room for a slower machine, within a bound that still
// ends a stuck job.
constexpr qint64 msPerMegaCharacter = 240000;
constexpr qint64 longestTimeoutMs = qint64(30) * 60 * 1000;

} // namespace

ExportRenderer::ExportRenderer(QObject* parent)
    : QObject(parent)
{
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { fail(tr("渲染超时，未能完成。")); });
}

ExportRenderer::~ExportRenderer()
{
    m_done = true;
}

int ExportRenderer::timeoutFor(qsizetype textLength)
{
    const qint64 grown = timeoutMs + std::max<qint64>(0, textLength) * msPerMegaCharacter / 1000000;
    return static_cast<int>(std::min(grown, longestTimeoutMs));
}

void ExportRenderer::setLanguage(const QString& language)
{
    m_language = language;
}

void ExportRenderer::cancel()
{
    if (!m_done) {
        finish();
    }
}

void ExportRenderer::renderHtml(const QString& markdown)
{
    start(Job::Html, markdown);
}

void ExportRenderer::printPdf(const QString& markdown, const QPageLayout& layout)
{
    m_layout = layout;
    start(Job::Pdf, markdown);
}

void ExportRenderer::start(Job job, const QString& markdown)
{
    if (m_job != Job::None) {
        return;
    }
    m_job = job;
    m_markdown = markdown;
    m_timeout.start(timeoutFor(markdown.size()));

    m_session = new RendererSession(this);
    // Paper is white: the light theme whatever the window shows.
    m_session->setTheme({{u"dark"_s, false}, {u"language"_s, m_language}});
    connect(m_session, &RendererSession::ready, this, &ExportRenderer::onReady);

    // The engine renders a page only while it counts as shown: the view is shown, never on screen.
    m_view = std::make_unique<QWebEngineView>();
    m_view->setAttribute(Qt::WA_DontShowOnScreen);
    m_view->resize(800, 1000);
    QWebEnginePage* page = m_session->attachTo(*m_view);
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { fail(tr("渲染进程意外退出。")); });
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok) {
            fail(tr("无法载入渲染页面。"));
        }
    });
    m_view->show();
    m_session->load();
}

void ExportRenderer::onReady()
{
    if (m_done) {
        return;
    }
    m_session->render(m_markdown, false);
    waitForContent(0);
}

// The page renders on its next frame: asked until its content holds the text.
void ExportRenderer::waitForContent(int attempt)
{
    if (m_done) {
        return;
    }
    m_view->page()->runJavaScript(u"(() => { const c = document.getElementById('content');"
                                  u" return c ? c.childElementCount : -1; })()"_s,
        [this, attempt, guard = QPointer<ExportRenderer>(this)](const QVariant& count) {
            if (!guard || m_done) {
                return;
            }
            if (count.toInt() > 0 || (m_markdown.trimmed().isEmpty() && attempt > 2)) {
                deliver();
                return;
            }
            QTimer::singleShot(pollMs, this, [this, attempt] { waitForContent(attempt + 1); });
        });
}

void ExportRenderer::deliver()
{
    QWebEnginePage* page = m_view->page();
    if (m_job == Job::Html) {
        page->runJavaScript(
            contentScript, [this, guard = QPointer<ExportRenderer>(this)](const QVariant& html) {
                if (!guard || m_done) {
                    return;
                }
                if (!html.isValid() || html.isNull()) {
                    fail(tr("渲染页面没有给出内容。"));
                    return;
                }
                finish();
                emit htmlReady(html.toString());
            });
        return;
    }
    page->printToPdf(
        [this, guard = QPointer<ExportRenderer>(this)](const QByteArray& pdf) {
            if (!guard || m_done) {
                return;
            }
            if (pdf.isEmpty()) {
                fail(tr("未能生成 PDF。"));
                return;
            }
            finish();
            emit pdfReady(pdf);
        },
        m_layout);
}

void ExportRenderer::fail(const QString& message)
{
    if (m_done) {
        return;
    }
    finish();
    emit failed(message);
}

void ExportRenderer::finish()
{
    m_done = true;
    m_timeout.stop();
    // The page goes on a later turn: this may run inside one of its callbacks.
    if (m_view) {
        m_view.release()->deleteLater();
    }
}
