#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class MarkdownBridge;
class QWebChannel;
class QWebEnginePage;
class QWebEngineView;

// One run of the Markdown renderer page: the page itself (the renderer and nothing else, see
// RendererPage), the bridge the page talks to on its web channel, and the render call. The card's
// view and the off-screen renderer of copies and exports both drive the page through it, so both
// load the same page with the same settings and send it the text the same way.
class RendererSession final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RendererSession)

public:
    // Given true once the page has rendered the text, or the text of the exception it threw;
    // anything else when the page did not run the call.
    using RenderResult = std::function<void(const QVariant& result)>;

    explicit RendererSession(QObject* parent = nullptr);

    static QUrl url();
    // Whether the application carries the renderer page among its resources.
    static bool isBundled();

    // What the page draws with: colours, faces, text size (see RendererTheme).
    void setTheme(const QVariantMap& theme);

    // Gives `view` a renderer page on this session's channel; the view owns it. Nothing is loaded yet.
    QWebEnginePage* attachTo(QWebEngineView& view);
    QWebEnginePage* page() const { return m_page; }

    // Loads the renderer page, again if it was; ready() follows once it can render.
    void load();
    // Sends the whole text and whether more of it is to come.
    void render(const QString& content, bool isStreaming, const RenderResult& result = {});

signals:
    // Both arrive on a later turn of the event loop, never inside the channel's delivery.
    void ready();
    void heightReported(double height);

private:
    MarkdownBridge* m_bridge;
    QWebChannel* m_channel;
    QPointer<QWebEnginePage> m_page;
};
