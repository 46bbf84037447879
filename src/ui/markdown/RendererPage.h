#pragma once

#include <QUrl>
#include <QWebEnginePage>

#include <optional>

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

    // What a clicked link opens: http and https as they are; mailto with its addresses, subject and
    // body only (a mail program may honour other fields, such as files to attach); nothing else.
    static std::optional<QUrl> openableLink(const QUrl& url);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QUrl m_rendererUrl;
};
