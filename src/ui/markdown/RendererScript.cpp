#include "markdown/RendererScript.h"

using namespace Qt::StringLiterals;

namespace RendererScript {

QString escapeForTemplateLiteral(const QString& text)
{
    // Each replacement runs over the result of the previous one; the backslash goes first so the
    // backslashes added by the later ones stay single.
    QString escaped = text;
    escaped.replace(u'\\', u"\\\\"_s);
    escaped.replace(u'`', u"\\`"_s);
    escaped.replace(u'$', u"\\$"_s);
    escaped.replace(u'\n', u"\\n"_s);
    escaped.replace(u'\r', u"\\r"_s);
    escaped.replace(u'"', u"\\\""_s);
    return escaped;
}

QString renderCall(const QString& content, bool isStreaming)
{
    return u"window.renderMarkdown(`"_s + escapeForTemplateLiteral(content) + u"`, "_s
        + (isStreaming ? u"true"_s : u"false"_s) + u");"_s;
}

QString streamingFlagStatement(bool isStreaming)
{
    return u"window.isStreaming = "_s + (isStreaming ? u"true"_s : u"false"_s) + u";"_s;
}

QString injectedStyleSource()
{
    return u"var style = document.createElement('style');\n"
           "style.innerHTML = 'body { overflow: hidden !important; } ::-webkit-scrollbar { display: none "
           "!important; }';\n"
           "document.head.appendChild(style);"_s;
}

} // namespace RendererScript
