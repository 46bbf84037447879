#include "common/Theme.h"

#include <QFontDatabase>
#include <QWidget>

namespace Theme {

namespace {

// Sizes of the roles relative to body text, as desktop platforms set them (body 13 pt on macOS).
qreal scale(Font role)
{
    switch (role) {
    case Font::LargeTitle:
        return 26.0 / 13.0;
    case Font::Title2:
        return 17.0 / 13.0;
    case Font::Headline:
    case Font::Body:
        return 1.0;
    case Font::Callout:
        return 12.0 / 13.0;
    case Font::Subheadline:
        return 11.0 / 13.0;
    case Font::Caption:
        return 10.0 / 13.0;
    case Font::Caption2:
        return 9.5 / 13.0;
    }
    return 1.0;
}

QFont scaled(QFont font, Font role)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale(role));
    } else {
        font.setPixelSize(qRound(font.pixelSize() * scale(role)));
    }
    if (role == Font::Headline) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

} // namespace

QFont font(Font role)
{
    return scaled(QGuiApplication::font(), role);
}

QFont fontOfSize(qreal points, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * points / 13.0);
    } else {
        font.setPixelSize(qRound(font.pixelSize() * points / 13.0));
    }
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(Font role)
{
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Keep the application's size: the fixed-pitch family often comes in its own, smaller size.
    const QFont base = QGuiApplication::font();
    if (base.pointSizeF() > 0) {
        fixed.setPointSizeF(base.pointSizeF());
    } else {
        fixed.setPixelSize(base.pixelSize());
    }
    return scaled(fixed, role);
}

void setPaletteColor(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor blend(const QColor& under, const QColor& over, qreal amount)
{
    const auto mix = [amount](float a, float b) { return a + (b - a) * static_cast<float>(amount); };
    return QColor::fromRgbF(
        mix(under.redF(), over.redF()), mix(under.greenF(), over.greenF()), mix(under.blueF(), over.blueF()));
}

QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QColor color(Color role, const QPalette& palette)
{
    const bool dark = isDark(palette);
    switch (role) {
    case Color::Primary:
        return palette.color(QPalette::WindowText);
    case Color::Secondary:
        return withOpacity(palette.color(QPalette::WindowText), dark ? 0.55 : 0.5);
    case Color::WindowBackground:
        return palette.color(QPalette::Window);
    case Color::ControlBackground:
        return palette.color(QPalette::Base);
    case Color::Separator:
        return withOpacity(palette.color(QPalette::WindowText), dark ? 0.16 : 0.12);
    // The system accent colours of the light and dark appearance.
    case Color::Red:
        return dark ? QColor(0xff, 0x45, 0x3a) : QColor(0xff, 0x3b, 0x30);
    case Color::Green:
        return dark ? QColor(0x30, 0xd1, 0x58) : QColor(0x28, 0xa7, 0x45);
    case Color::Orange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xff, 0x95, 0x00);
    case Color::Blue:
        return dark ? QColor(0x0a, 0x84, 0xff) : QColor(0x00, 0x7a, 0xff);
    }
    return palette.color(QPalette::WindowText);
}

} // namespace Theme
