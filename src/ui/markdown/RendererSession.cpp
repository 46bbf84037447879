#include "markdown/RendererSession.h"

#include "markdown/MarkdownBridge.h"
#include "markdown/RendererPage.h"
#include "markdown/RendererScript.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

RendererSession::RendererSession(QObject* parent)
    : QObject(parent)
    , m_bridge(new MarkdownBridge(this))
    , m_channel(new QWebChannel(this))
{
    m_channel->registerObject(u"bridge"_s, m_bridge);
    connect(m_bridge, &MarkdownBridge::readyReceived, this, &RendererSession::ready, Qt::QueuedConnection);
    connect(m_bridge, &MarkdownBridge::heightReceived, this, &RendererSession::heightReported,
        Qt::QueuedConnection);
}

QUrl RendererSession::url()
{
    return QUrl(u"qrc:/web/markdown-renderer.html"_s);
}

bool RendererSession::isBundled()
{
    return QFile::exists(u":/web/markdown-renderer.html"_s);
}

void RendererSession::setTheme(const QVariantMap& theme)
{
    m_bridge->setTheme(theme);
}

QWebEnginePage* RendererSession::attachTo(QWebEngineView& view)
{
    auto* page = new RendererPage(url(), &view);
    page->setWebChannel(m_channel);
    view.setPage(page);
    m_page = page;
    return page;
}

void RendererSession::load()
{
    if (m_page) {
        m_page->load(url());
    }
}

void RendererSession::render(const QString& content, bool isStreaming, const RenderResult& result)
{
    if (!m_page) {
        return;
    }
    // runJavaScript reports no errors of its own: the call is wrapped so that an exception comes
    // back as its text and a normal end as true.
    const QString call = u"try {\n"_s + RendererScript::renderCall(content, isStreaming)
        + u"\ntrue;\n} catch (error) {\nString(error);\n}"_s;
    if (result) {
        m_page->runJavaScript(call, result);
    } else {
        m_page->runJavaScript(call);
    }
}
