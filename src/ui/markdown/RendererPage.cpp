#include "markdown/RendererPage.h"

#include <QColor>
#include <QDesktopServices>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

using namespace Qt::StringLiterals;

RendererPage::RendererPage(const QUrl& rendererUrl, QObject* parent)
    // The default profile keeps nothing on disk.
    : QWebEnginePage(QWebEngineProfile::defaultProfile(), parent)
    , m_rendererUrl(rendererUrl)
{
    QWebEngineSettings* s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    setBackgroundColor(QColor(Qt::transparent));
}

bool RendererPage::isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == "http"_L1 || scheme == "https"_L1 || scheme == "mailto"_L1);
}

bool RendererPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && url == m_rendererUrl) {
        return true;
    }
    if (isMainFrame && type == NavigationTypeLinkClicked && isOpenableLink(url)) {
        QDesktopServices::openUrl(url);
    }
    return false;
}
