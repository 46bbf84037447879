#include "common/Theme.h"

#include <QFontDatabase>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

qreal pixelsPerPoint()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchY() : 96.0) / 72.0;
}

qreal pixelSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * pixelsPerPoint();
}

QFont withPixelSize(QFont font, qreal pixels)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(pixels / pixelsPerPoint());
    } else {
        font.setPixelSize(qRound(pixels));
    }
    return font;
}

QFont scaled(QFont font, Font role)
{
    const qreal body = pixelSize(font);
    qreal size = body * scale(role);
    if (minimumPixelSize(role) > 0) {
        // Each small role is at least its floor and half a pixel under the role above it, so their
        // order holds however small the body text is.
        qreal above = body;
        for (const Font step : {Font::Callout, Font::Subheadline, Font::Caption, Font::Caption2}) {
            const qreal stepSize
                = std::min(std::max(body * scale(step), minimumPixelSize(step)), above - 0.5);
            if (step == role) {
                size = stepSize;
                break;
            }
            above = stepSize;
        }
    }
    font = withPixelSize(font, size);
    if (role == Font::Headline) {
        font.setWeight(QFont::DemiBold);
    }
    return font;
}

qreal relativeLuminance(const QColor& colour)
{
    const auto channel = [](float value) {
        return value <= 0.04045f ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF())
        + 0.0722 * channel(colour.blueF());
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

qreal contrastRatio(const QColor& foreground, const QColor& background)
{
    const QColor opaque = blend(
        background, QColor(foreground.red(), foreground.green(), foreground.blue()), foreground.alphaF());
    const qreal a = relativeLuminance(opaque) + 0.05;
    const qreal b = relativeLuminance(background) + 0.05;
    return std::max(a, b) / std::min(a, b);
}

QColor readable(const QColor& colour, const QList<QColor>& backgrounds, qreal minimum)
{
    const auto enough = [&](const QColor& candidate) {
        return std::ranges::all_of(backgrounds,
            [&](const QColor& background) { return contrastRatio(candidate, background) >= minimum; });
    };
    if (enough(colour) || backgrounds.isEmpty()) {
        return colour;
    }
    // Away from the backgrounds: darker on light ones, lighter on dark ones.
    const bool lightBackgrounds = relativeLuminance(backgrounds.constFirst()) > 0.18;
    QColor candidate = colour.toHsl();
    const float hue = candidate.hslHueF();
    const float saturation = candidate.hslSaturationF();
    for (float lightness = candidate.lightnessF(); lightness >= 0.0f && lightness <= 1.0f;
         lightness += lightBackgrounds ? -0.01f : 0.01f) {
        candidate = QColor::fromHslF(hue, saturation, lightness, colour.alphaF());
        if (enough(candidate)) {
            return candidate.toRgb();
        }
    }
    return lightBackgrounds ? QColor(Qt::black) : QColor(Qt::white);
}

QColor textOn(const QColor& background)
{
    const QColor nearBlack(0x1d, 0x1d, 0x1f);
    return contrastRatio(Qt::white, background) >= contrastRatio(nearBlack, background) ? QColor(Qt::white)
                                                                                        : nearBlack;
}

qreal minimumPixelSize(Font role)
{
    switch (role) {
    case Font::Caption2:
        return 11;
    case Font::Caption:
        return 11.5;
    case Font::Subheadline:
        return 12;
    case Font::Callout:
        return 12.5;
    default:
        return 0;
    }
}

QColor color(Color role, const QPalette& palette)
{
    const bool dark = isDark(palette);
    const QList<QColor> backgrounds {palette.color(QPalette::Window), palette.color(QPalette::Base)};
    const auto accent = [&](const QColor& light, const QColor& darkColour) {
        return readable(dark ? darkColour : light, backgrounds);
    };
    switch (role) {
    case Color::Primary:
        return palette.color(QPalette::WindowText);
    case Color::Secondary: {
        // As light as reading allows: the most transparent step that still reads at 4.5:1.
        const QColor text = palette.color(QPalette::WindowText);
        for (qreal opacity = dark ? 0.55 : 0.5; opacity < 1.0; opacity += 0.02) {
            const QColor candidate = withOpacity(text, opacity);
            if (std::ranges::all_of(backgrounds,
                    [&](const QColor& background) { return contrastRatio(candidate, background) >= 4.5; })) {
                return candidate;
            }
        }
        return text;
    }
    case Color::WindowBackground:
        return palette.color(QPalette::Window);
    case Color::ControlBackground:
        return palette.color(QPalette::Base);
    case Color::Separator:
        return withOpacity(palette.color(QPalette::WindowText), dark ? 0.16 : 0.12);
    case Color::ScrollTrack:
        return blend(
            palette.color(QPalette::Window), palette.color(QPalette::WindowText), dark ? 0.06 : 0.04);
    case Color::ScrollThumb: {
        const QColor track = color(Color::ScrollTrack, palette);
        return readable(blend(track, palette.color(QPalette::WindowText), 0.4), {track}, 3.0);
    }
    // The system accent colours of the light and dark appearance.
    case Color::Red:
        return accent(QColor(0xff, 0x3b, 0x30), QColor(0xff, 0x45, 0x3a));
    case Color::Green:
        return accent(QColor(0x28, 0xa7, 0x45), QColor(0x30, 0xd1, 0x58));
    case Color::Orange:
        return accent(QColor(0xff, 0x95, 0x00), QColor(0xff, 0x9f, 0x0a));
    case Color::Blue:
        return accent(QColor(0x00, 0x7a, 0xff), QColor(0x0a, 0x84, 0xff));
    }
    return palette.color(QPalette::WindowText);
}

} // namespace Theme
