#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>

class PassThroughWebView;
class RenderPacer;
class RendererSession;
class ViewBand;
class QWebEnginePage;

// Shows Markdown text, growing while a model writes it, rendered by the renderer page in a web
// view. The host never renders Markdown: it pushes the whole current text to the page, tells it
// whether text is still arriving, and takes the content height the page reports as its own fixed
// height, so the surrounding scroll area does all the scrolling.
//
// Nothing is sent before the page reports ready; it then renders the text and flag current at
// that moment. Afterwards a content change sends the whole text again, at most once per frame
// and only once the page has finished the previous one, with the latest text (see RenderPacer: a
// fast model would otherwise flood the page), and a change of the flag alone sends only the flag.
// The end of a stream does not wait for its frame: a text still waiting goes at once, the flag
// right after it.
// The page renders only what can still change at the end of the text.
//
// Inside a scroll area the engine's view covers only a band around the visible part (see
// BandGeometry, ViewBand): a view as tall as a long answer would cost hundreds of megabytes.
class MarkdownWebView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownWebView)

public:
    // How content changes reach the page.
    enum class Pacing {
        PerFrame, // at most one render call per frame (RenderPacer), carrying the latest text
        PerChange, // one render call for every change (kept for comparison in measurements)
    };
    Q_ENUM(Pacing)

    static constexpr qreal initialHeight = 24;
    // How often a view starts its page again after the engine's renderer process died.
    static constexpr int maxRendererRestarts = 3;

    explicit MarkdownWebView(QWidget* parent = nullptr);
    ~MarkdownWebView() override;

    QString content() const { return m_content; }
    void setContent(const QString& content);
    // The text grew by `tail` at its end: what a streamed answer does with every piece. It costs
    // the piece, however long the text has grown.
    void appendContent(QStringView tail);

    bool isStreaming() const { return m_isStreaming; }
    void setStreaming(bool isStreaming);

    // The page has reported that it can render.
    bool isReady() const { return m_isReady; }
    // The height given to the web view: the page's content height plus 8, 24 until it reports.
    // While text arrives it grows by steps (BandGeometry::growingHeight).
    qreal webViewHeight() const { return m_webViewHeight; }

    // The language the text is written in, "zh" (the default) or "en": the page says so, and
    // draws Chinese with Simplified Chinese faces first.
    QString language() const { return m_language; }
    void setLanguage(const QString& language);

    Pacing pacing() const;
    void setPacing(Pacing pacing);

    // Whether the page parses and compares the whole text for every render instead of only what
    // can still change at its end (kept for comparison in measurements).
    bool isFullRendering() const { return m_fullRendering; }
    void setFullRendering(bool fullRendering);

    // The part of this widget the engine's view covers, in this widget's coordinates.
    QRect band() const;

signals:
    // The applied height changed.
    void heightChanged();
    // The page is ready and takes the focus with `widget`, which Qt put last in the window's Tab
    // chain, wherever this view sits.
    void focusableAdded(QWidget* widget);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createWebView();
    void restartPage();
    void onReady();
    void onHeightReported(double height);
    void contentChanged();
    void onRenderDue();
    void sendRender(bool isStreaming, bool reportFailure);
    void sendStreamingFlag(bool isStreaming);
    void adoptHeight();
    void applyHeight();
    void updateBackdrop();
    void publishTheme();

    QString m_content;
    bool m_isStreaming = false;
    bool m_isReady = false;
    qreal m_webViewHeight = initialHeight;
    // The page's content height plus 8 as last reported; negative until the page reports.
    qreal m_contentHeight = -1;
    bool m_fullRendering = false;
    QString m_language = QStringLiteral("zh");

    // The flag the latest content change was made under: a render waiting for its frame carries it.
    bool m_pendingStreaming = false;

    bool m_destroying = false;
    int m_rendererRestarts = 0;
    // Counts the page's loads and readiness: a script's answer from an earlier one is ignored.
    int m_pageLoads = 0;
    // What the widgets behind paint where the page is: the page's background.
    QColor m_backdrop = Qt::transparent;
    RendererSession* m_session;
    RenderPacer* m_pacer;
    ViewBand* m_band;
    PassThroughWebView* m_webView = nullptr;
};
