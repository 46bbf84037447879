#pragma once

#include <QString>

// The script texts the host sends to the Markdown renderer page, and the style it injects.
namespace RendererScript {

// Makes text safe inside a JavaScript template literal (backquotes): backslash, backquote, dollar
// sign, line feed, carriage return and double quote are escaped, in that order; nothing else is.
QString escapeForTemplateLiteral(const QString& text);

// window.renderMarkdown(`<escaped content>`, true|false);
QString renderCall(const QString& content, bool isStreaming);

// window.isStreaming = true|false;
QString streamingFlagStatement(bool isStreaming);

// window.fullRendering = true|false;
QString fullRenderingStatement(bool fullRendering);

// document.title = `<escaped title>`; the page's name for assistive technology.
QString titleStatement(const QString& title);

// Hides the page's own scroll bars and overflow: the view takes the content's full height and the
// surrounding pane does the scrolling.
QString injectedStyleSource();

} // namespace RendererScript
