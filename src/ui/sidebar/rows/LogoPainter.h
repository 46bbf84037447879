#pragma once

#include <QPalette>
#include <QRectF>
#include <QString>

#include <optional>

class LogoCache;
class QPainter;

// A startup's logo in its 26-point rounded box, drawn by the rows of the sidebar: the remote
// image once the cache has it, a spinner until then, and the package symbol when there is no
// usable address or the image cannot be had. It has no state of its own.
class LogoPainter
{
public:
    enum class Content {
        Image,
        Placeholder, // the download is still running
        Symbol,
    };

    static constexpr qreal side = 26;
    static constexpr qreal cornerRadius = 6;
    static constexpr qreal symbolSize = 13;

    LogoPainter(std::optional<QString> iconUrlString, bool isSelected);

    // What the box shows now; asking for a remote logo the first time starts its download.
    Content content(LogoCache& cache) const;

    // Draws the box centred in `rect`; phase turns the placeholder spinner, in [0, 1).
    void paint(
        QPainter& painter, const QRectF& rect, LogoCache& cache, qreal phase, const QPalette& palette) const;

private:
    std::optional<QString> m_iconUrlString;
    bool m_isSelected;
};
