#pragma once

#include <QUrl>
#include <QWebEnginePage>

// The page that shows the Markdown renderer and nothing else: it loads only the renderer itself,
// hands a clicked http, https or mailto link to the system's browser, and refuses every other
// navigation, so an answer can never replace the renderer (and its bridge to the host) with
// another page.
class RendererPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RendererPage)

public:
    RendererPage(const QUrl& rendererUrl, QObject* parent = nullptr);

    // The schemes a clicked link may have.
    static bool isOpenableLink(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl m_rendererUrl;
};
