#pragma once

#include <QPalette>
#include <QString>

class QWidget;

// Screenshots of screens for a person to look at: written only when QUARNEL_SCREENSHOTS names a
// folder, so ordinary test runs leave nothing behind.
namespace ScreenGrab {

// The application palettes of the light and the dark appearance.
QPalette lightPalette();
QPalette darkPalette();

// Applies the palette to the application and every widget.
void setAppearance(bool dark);

// Saves the widget as <QUARNEL_SCREENSHOTS>/<name>.png; returns the path, or an empty string when
// no folder is set.
QString save(QWidget& widget, const QString& name);

} // namespace ScreenGrab
