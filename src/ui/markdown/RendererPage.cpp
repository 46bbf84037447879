#include "markdown/RendererPage.h"

#include <QColor>
#include <QDesktopServices>
#include <QUrlQuery>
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

std::optional<QUrl> RendererPage::openableLink(const QUrl& url)
{
    if (!url.isValid()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme();
    if (scheme == "http"_L1 || scheme == "https"_L1) {
        return url;
    }
    if (scheme != "mailto"_L1) {
        return std::nullopt;
    }
    QUrlQuery kept;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (name.compare("subject"_L1, Qt::CaseInsensitive) == 0
            || name.compare("body"_L1, Qt::CaseInsensitive) == 0) {
            kept.addQueryItem(name, value);
        }
    }
    QUrl mail;
    mail.setScheme(scheme);
    mail.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    mail.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!mail.isValid()) {
        return std::nullopt;
    }
    return mail;
}

bool RendererPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    if (isMainFrame && url == m_rendererUrl) {
        return true;
    }
    if (isMainFrame && type == NavigationTypeLinkClicked) {
        if (const std::optional<QUrl> link = openableLink(url)) {
            QDesktopServices::openUrl(*link);
        }
    }
    return false;
}
