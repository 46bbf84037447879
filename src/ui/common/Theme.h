#pragma once

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QString>

class QWidget;

// The named text styles and colours the screens are drawn with, derived from the application font
// and palette so they follow the platform, its font size and dark mode.
namespace Theme {

enum class Font {
    LargeTitle,
    Title2,
    Headline,
    Subheadline,
    Body,
    Callout,
    Caption,
    Caption2,
};

// The role's size is relative to the application font, which stands for the body text.
QFont font(Font role);
// An explicit size in points, given against 13-point body text like the roles.
QFont fontOfSize(qreal points, QFont::Weight weight = QFont::Normal);
// The same role in the system's fixed-pitch family.
QFont monospacedFont(Font role = Font::Body);

enum class Color {
    Primary, // text and symbols of first rank
    Secondary, // supporting text, hints
    WindowBackground,
    ControlBackground, // cards and fields
    Separator,
    Red,
    Green,
    Orange,
    Blue,
    ScrollTrack, // a scroll bar's groove
    ScrollThumb, // its handle: a control, at 3:1 on the groove
};

// Text roles (Primary, Secondary and the four accents) read at WCAG AA contrast (4.5:1) on the
// palette's window and control backgrounds; the accents darken or lighten from the platform's hue
// as far as that needs.
QColor color(Color role, const QPalette& palette = QGuiApplication::palette());
// Gives one role of the widget's own palette a colour (a label's text, say).
void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color);
QColor withOpacity(QColor color, qreal opacity);
// `over` laid on `under` with the given share (0 to 1), opaque.
QColor blend(const QColor& under, const QColor& over, qreal amount);
// The colour as CSS writes it, for web pages: rgba(r, g, b, a).
QString cssColor(const QColor& color);
bool isDark(const QPalette& palette = QGuiApplication::palette());

// WCAG contrast ratio (1 to 21) of a colour drawn on an opaque background; a translucent colour is
// first laid on the background.
qreal contrastRatio(const QColor& foreground, const QColor& background);
// `colour` with its lightness moved away from every background's just far enough for `minimum`
// contrast on all of them (as far as black or white allow); the hue stays.
QColor readable(const QColor& colour, const QList<QColor>& backgrounds, qreal minimum = 4.5);
// White or near-black, whichever reads better on a filled `background` (a button's label).
QColor textOn(const QColor& background);

// The least size of the small text roles, in pixels at a scale of 1: small print stays readable on
// desktops whose body text is small.
qreal minimumPixelSize(Font role);

} // namespace Theme
