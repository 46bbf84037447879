#include "markdown/MarkdownWebView.h"

#include "common/LanguageFollower.h"
#include "common/Theme.h"
#include "markdown/BandGeometry.h"
#include "markdown/PassThroughWebView.h"
#include "markdown/RenderPacer.h"
#include "markdown/RendererScript.h"
#include "markdown/RendererSession.h"
#include "markdown/RendererTheme.h"
#include "markdown/ViewBand.h"

#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Diagnostics for developers, never shown to the user.
void printDiagnostic(const QString& text)
{
    const QByteArray line = (u"❌ "_s + text + u'\n').toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fflush(stdout);
}

// The colour the widgets behind `widget` paint at its centre, each ancestor drawn alone and the
// outermost first; invalid where they leave it see-through.
QColor colourBehind(QWidget& widget)
{
    QList<QWidget*> ancestors;
    for (QWidget* ancestor = widget.parentWidget(); ancestor;
         ancestor = ancestor->isWindow() ? nullptr : ancestor->parentWidget()) {
        ancestors.prepend(ancestor);
    }
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    for (QWidget* ancestor : std::as_const(ancestors)) {
        const QPoint at = widget.mapTo(ancestor, widget.rect().center());
        // Only what the widget itself paints: the window's background under all, and the
        // background of a widget that fills its own.
        const bool fills = ancestor->isWindow() || ancestor->autoFillBackground();
        ancestor->render(&pixel, QPoint(), QRegion(at.x(), at.y(), 1, 1),
            fills ? QWidget::DrawWindowBackground : QWidget::RenderFlags());
    }
    const QColor colour = pixel.pixelColor(0, 0);
    return colour.alpha() == 255 ? colour : QColor();
}

} // namespace

MarkdownWebView::MarkdownWebView(QWidget* parent)
    : QWidget(parent)
    , m_session(new RendererSession(this))
    , m_pacer(new RenderPacer(this))
    , m_band(new ViewBand(*this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(static_cast<int>(initialHeight));

    connect(m_pacer, &RenderPacer::due, this, &MarkdownWebView::onRenderDue);
    connect(m_band, &ViewBand::pageOffsetChanged, this, [this](int offset) {
        if (m_webView && m_webView->page()) {
            m_webView->page()->runJavaScript(u"window.setViewTop && window.setViewTop(%1);"_s.arg(offset));
        }
    });

    publishTheme();
    connect(m_session, &RendererSession::ready, this, &MarkdownWebView::onReady);
    connect(m_session, &RendererSession::heightReported, this, &MarkdownWebView::onHeightReported);

    // The engine's view is made on the next turn: a card that shows this view only for a moment
    // (two state changes in one turn) never starts a page.
    QTimer::singleShot(0, this, &MarkdownWebView::createWebView);
}

MarkdownWebView::~MarkdownWebView()
{
    // The page answers pending script calls with empty results while it goes; those are no
    // failures worth a diagnostic.
    m_destroying = true;
    delete m_webView;
}

void MarkdownWebView::createWebView()
{
    m_webView = new PassThroughWebView(this);
    LanguageFollower::follow(*m_webView, [this] { m_webView->setAccessibleName(tr("AI 商业洞察")); });
    QWebEnginePage* page = m_session->attachTo(*m_webView);

    QWebEngineScript style;
    style.setName(u"quarnel-hide-overflow"_s);
    style.setSourceCode(RendererScript::injectedStyleSource());
    style.setInjectionPoint(QWebEngineScript::DocumentReady);
    style.setRunsOnSubFrames(false);
    style.setWorldId(QWebEngineScript::MainWorld);
    page->scripts().insert(style);

    connect(page, &QWebEnginePage::linkHovered, m_webView,
        [view = m_webView](const QString& url) { view->setToolTip(url); });
    // The page refuses navigation, but the engine lets a few addresses (about:blank) past that
    // check: the renderer comes back at once and shows the current text again when it is ready.
    connect(page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (url != RendererSession::url()) {
            restartPage();
        }
    });
    // A renderer that dies (a crash, or the system killing it for memory) would leave the card
    // blank. One that keeps dying on this text is left dead rather than started forever.
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
        [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
            if (m_destroying || status == QWebEnginePage::NormalTerminationStatus) {
                return;
            }
            if (m_rendererRestarts >= maxRendererRestarts) {
                m_isReady = false; // nothing more is sent to the dead page
                m_pacer->clear();
                qWarning("analysis page: renderer ended again (status %d, code %d); left blank", int(status),
                    exitCode);
                return;
            }
            ++m_rendererRestarts;
            qWarning("analysis page: renderer ended (status %d, code %d); starting it again", int(status),
                exitCode);
            restartPage();
        });
    m_band->setEngineView(m_webView);
    updateBackdrop();
    m_webView->show();

    if (!RendererSession::isBundled()) {
        printDiagnostic(u"markdown-renderer.html 不在 Bundle 中"_s);
        return;
    }
    m_session->load();
}

void MarkdownWebView::restartPage()
{
    // Answers from the page that goes are no longer awaited.
    ++m_pageLoads;
    // The new page renders the current text and flag once it is ready.
    m_isReady = false;
    m_pacer->clear();
    m_band->reset();
    m_session->load();
}

void MarkdownWebView::setContent(const QString& content)
{
    if (content == m_content) {
        return;
    }
    // A streamed text grows at its end. Its new part goes into a text of this view's own: holding
    // the caller's text itself would make the caller copy all of it to append the next piece.
    if (content.size() > m_content.size() && QStringView(content).startsWith(m_content)) {
        m_content.append(QStringView(content).sliced(m_content.size()));
    } else {
        m_content = content;
    }
    contentChanged();
}

void MarkdownWebView::appendContent(QStringView tail)
{
    if (tail.isEmpty()) {
        return;
    }
    m_content.append(tail);
    contentChanged();
}

void MarkdownWebView::contentChanged()
{
    if (!m_isReady) {
        return;
    }
    m_pendingStreaming = m_isStreaming;
    m_pacer->changed();
}

void MarkdownWebView::setStreaming(bool isStreaming)
{
    if (isStreaming == m_isStreaming) {
        return;
    }
    m_isStreaming = isStreaming;
    if (m_contentHeight >= 0) {
        adoptHeight();
    }
    if (!m_isReady) {
        return;
    }
    // While a render waits for its frame, the flag follows it (see onRenderDue), so the page
    // still sees the text first and the flag after; at the end of a stream both go now.
    if (!m_pacer->isPending()) {
        sendStreamingFlag(isStreaming);
    } else if (!isStreaming) {
        m_pacer->flush();
    }
}

MarkdownWebView::Pacing MarkdownWebView::pacing() const
{
    return m_pacer->isPerFrame() ? Pacing::PerFrame : Pacing::PerChange;
}

void MarkdownWebView::setPacing(Pacing pacing)
{
    m_pacer->setPerFrame(pacing == Pacing::PerFrame);
}

void MarkdownWebView::setLanguage(const QString& language)
{
    if (language == m_language) {
        return;
    }
    m_language = language;
    publishTheme();
}

void MarkdownWebView::setFullRendering(bool fullRendering)
{
    if (fullRendering == m_fullRendering) {
        return;
    }
    m_fullRendering = fullRendering;
    if (m_isReady && m_webView && m_webView->page()) {
        m_webView->page()->runJavaScript(RendererScript::fullRenderingStatement(fullRendering));
    }
}

void MarkdownWebView::onRenderDue()
{
    sendRender(m_pendingStreaming, true);
    if (m_isStreaming != m_pendingStreaming) {
        sendStreamingFlag(m_isStreaming);
    }
}

void MarkdownWebView::onReady()
{
    if (!m_webView) {
        return;
    }
    m_isReady = true;
    m_pacer->clear();
    ++m_pageLoads;
    // By now the engine has made the widget the page draws in and takes the focus with, and Qt has
    // put it last in the window's Tab chain. It is the page's one Tab stop: the view forwarding to
    // it would be a second stop, wherever Qt put the view.
    if (QWidget* focusWidget = m_webView->focusProxy()) {
        m_webView->setFocusProxy(nullptr);
        emit focusableAdded(focusWidget);
    }
    // A screen reader names the page by its title.
    m_webView->page()->runJavaScript(RendererScript::titleStatement(m_webView->accessibleName()));
    if (m_fullRendering) {
        m_webView->page()->runJavaScript(RendererScript::fullRenderingStatement(true));
    }
    sendRender(m_isStreaming, false);
    if (m_band->pageOffset() != 0) {
        m_webView->page()->runJavaScript(u"window.setViewTop(%1);"_s.arg(m_band->pageOffset()));
    }
}

void MarkdownWebView::sendRender(bool isStreaming, bool reportFailure)
{
    if (!m_webView || !m_webView->page()) {
        return;
    }
    // The answer also says that the page has finished the render (the page renders a text as it
    // gets it), so the next one may go.
    m_session->render(m_content, isStreaming,
        [self = QPointer<MarkdownWebView>(this), load = m_pageLoads, reportFailure](const QVariant& result) {
            if (!self || self->m_destroying || load != self->m_pageLoads) {
                return;
            }
            self->m_pacer->finished();
            if (!reportFailure || result.typeId() == QMetaType::Bool) {
                return;
            }
            const QString description = result.typeId() == QMetaType::QString
                ? result.toString()
                : u"the page did not run the script"_s;
            printDiagnostic(u"更新内容失败: "_s + description);
        });
    m_pacer->started();
}

void MarkdownWebView::sendStreamingFlag(bool isStreaming)
{
    if (QWebEnginePage* page = m_webView ? m_webView->page() : nullptr) {
        page->runJavaScript(RendererScript::streamingFlagStatement(isStreaming));
    }
}

void MarkdownWebView::onHeightReported(double height)
{
    m_contentHeight = height + 8;
    adoptHeight();
}

void MarkdownWebView::adoptHeight()
{
    const qreal newHeight = m_isStreaming
        ? BandGeometry::growingHeight(m_contentHeight, m_band->viewportHeight())
        : m_contentHeight;
    // Small fluctuations neither resize the view nor move the surrounding pane.
    if (std::abs(newHeight - m_webViewHeight) <= 2) {
        return;
    }
    m_webViewHeight = newHeight;
    applyHeight();
    emit heightChanged();
}

void MarkdownWebView::applyHeight()
{
    const qreal pixels = std::clamp(std::ceil(m_webViewHeight), 0.0, qreal(QWIDGETSIZE_MAX));
    setFixedHeight(static_cast<int>(pixels));
}

void MarkdownWebView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_band->update();
}

void MarkdownWebView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_band->followScrollArea();
    m_band->update();
    updateBackdrop();
}

void MarkdownWebView::updateBackdrop()
{
    // A see-through page makes every frame of the engine repaint the widgets behind it too: the
    // page takes the colour they paint there instead, which looks the same on a plain card.
    if (QWebEnginePage* page = m_webView ? m_webView->page() : nullptr) {
        const QColor behind = colourBehind(*this);
        m_backdrop = behind.isValid() ? behind : QColor(Qt::transparent);
        page->setBackgroundColor(m_backdrop);
        publishTheme();
    }
}

void MarkdownWebView::publishTheme()
{
    // The page paints the backdrop itself as well: in a dark colour scheme the engine would put its
    // own dark canvas in place of an opaque background colour.
    QVariantMap theme = RendererTheme::forPalette(palette());
    theme.insert(u"background"_s, Theme::cssColor(m_backdrop));
    theme.insert(u"language"_s, m_language);
    m_session->setTheme(theme);
}

QRect MarkdownWebView::band() const
{
    return m_band->rect();
}

void MarkdownWebView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        publishTheme();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        // The widgets behind may take their new colours after this one: look once they have.
        QTimer::singleShot(0, this, &MarkdownWebView::updateBackdrop);
    }
    QWidget::changeEvent(event);
}
