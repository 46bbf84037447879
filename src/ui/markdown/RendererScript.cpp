#include "markdown/RendererScript.h"

using namespace Qt::StringLiterals;

namespace RendererScript {

QString escapeForTemplateLiteral(const QString& text)
{
    // One pass, copying the runs between the characters that need a backslash: the whole text goes
    // out with every render, and a long answer is a megabyte.
    QString escaped;
    escaped.reserve(text.size() + text.size() / 8 + 16);
    const QChar* const end = text.constEnd();
    const QChar* run = text.constBegin();
    for (const QChar* at = run; at != end; ++at) {
        QStringView replacement;
        switch (at->unicode()) {
        case u'\\':
            replacement = u"\\\\";
            break;
        case u'`':
            replacement = u"\\`";
            break;
        case u'$':
            replacement = u"\\$";
            break;
        case u'\n':
            replacement = u"\\n";
            break;
        case u'\r':
            replacement = u"\\r";
            break;
        case u'"':
            replacement = u"\\\"";
            break;
        default:
            continue;
        }
        escaped.append(run, at - run);
        escaped.append(replacement);
        run = at + 1;
    }
    escaped.append(run, end - run);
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

QString fullRenderingStatement(bool fullRendering)
{
    return u"window.fullRendering = "_s + (fullRendering ? u"true"_s : u"false"_s) + u";"_s;
}

QString titleStatement(const QString& title)
{
    return u"document.title = `"_s + escapeForTemplateLiteral(title) + u"`;"_s;
}

QString injectedStyleSource()
{
    return u"var style = document.createElement('style');\n"
           "style.innerHTML = 'body { overflow: hidden !important; } ::-webkit-scrollbar { display: none "
           "!important; }';\n"
           "document.head.appendChild(style);"_s;
}

} // namespace RendererScript
