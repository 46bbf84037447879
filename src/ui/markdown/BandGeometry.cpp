#include "markdown/BandGeometry.h"

#include <algorithm>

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
    const int seen = viewport.height();
    const int longest = longestBand(seen);
    // The band may reach a screen past the end of the text: a growing answer then changes the
    // engine's view only once a screen, not with every line.
    const int limit = total + seen;
    const QRect visible = QRect(QPoint(0, 0), size).intersected(viewport);
    int top = previous.rect.top();
    int height = std::min(previous.rect.height(), limit - top);
    const bool covered = !visible.isEmpty() && visible.top() >= top && visible.bottom() < top + height;
    if (!visible.isEmpty() && !covered) {
        const int wantedTop = std::max(0, visible.top() - seen);
        const int wantedBottom = std::min(limit, visible.bottom() + 1 + seen);
        if (wantedTop >= top && wantedBottom - top <= longest) {
            height = wantedBottom - top;
        } else {
            top = wantedTop;
            height = wantedBottom - wantedTop;
        }
    } else if (visible.isEmpty() && height <= 0) {
        top = 0;
        height = std::min(limit, longest);
    }
    return {QRect(0, top, size.width(), std::clamp(height, 1, longest)), top};
}

} // namespace BandGeometry
