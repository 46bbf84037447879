#pragma once

#include <QPalette>
#include <QVariantMap>

// The colours, faces and text size the renderer page draws with, as its bridge publishes them.
namespace RendererTheme {

// From a widget's palette and the application's fonts: "dark", the CSS colours "text",
// "secondary", "link", "accent", "border" and "codeBackground", the body text's "fontSize" in
// pixels, "textFace" (the installed face for Chinese text, empty when none is) and "codeFace".
QVariantMap forPalette(const QPalette& palette);

} // namespace RendererTheme
