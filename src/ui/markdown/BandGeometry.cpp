#include "markdown/BandGeometry.h"

#include <algorithm>
#include <cmath>

namespace BandGeometry {

int longestBand(int viewportHeight)
{
    return 4 * std::max(viewportHeight, 200);
}

Band place(QSize size, const QRect& viewport, const Band& previous)
{
    const int total = size.height();
    if (viewport.height() <= 0) {
        return {QRect(0, 0, size.width(), total), 0};
    }
    const int screen = std::max(viewport.height(), 200);
    const int screens = (total + viewport.height() + screen - 1) / screen;
    const int height = std::clamp(screens * screen, 1, longestBand(viewport.height()));
    const QRect visible = QRect(QPoint(0, 0), size).intersected(viewport);
    int top = previous.rect.height() > 0 ? previous.rect.top() : 0;
    if (!visible.isEmpty() && (visible.top() < top || visible.bottom() >= top + height)) {
        top = std::max(0, visible.top() - screen);
    } else if (top >= total) {
        // The text shrank away under a band out of sight: the page could not scroll that far.
        top = std::max(0, total - screen);
    }
    return {QRect(0, top, size.width(), height), top};
}

qreal growingHeight(qreal contentHeight, int viewportHeight)
{
    const int step = std::max(viewportHeight, 480) / 4;
    return std::max(1.0, std::ceil(contentHeight / step)) * step;
}

} // namespace BandGeometry
