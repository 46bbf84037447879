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
    int top = 0;
    int height = total;
    if (viewport.height() > 0) {
        const int seen = viewport.height();
        const int longest = longestBand(seen);
        if (total > longest) {
            const QRect visible = QRect(QPoint(0, 0), size).intersected(viewport);
            top = previous.rect.top();
            height = std::min(previous.rect.height(), total - top);
            const bool covered
                = !visible.isEmpty() && visible.top() >= top && visible.bottom() < top + height;
            if (!visible.isEmpty() && !covered) {
                const int wantedTop = std::max(0, visible.top() - seen);
                const int wantedBottom = std::min(total, visible.bottom() + 1 + seen);
                if (wantedTop >= top && wantedBottom - top <= longest) {
                    height = wantedBottom - top;
                } else {
                    top = wantedTop;
                    height = wantedBottom - wantedTop;
                }
            } else if (visible.isEmpty() && height <= 0) {
                top = 0;
                height = longest;
            }
            height = std::clamp(height, 1, longest);
        }
    }
    return {QRect(0, top, size.width(), height), top};
}

} // namespace BandGeometry
