/*
 * Finds where a restored window may show, given the screens' available rectangles. onScreen tries
 * a screen holding the title bar strip, then the screen overlapping the frame most, then the
 * nearest one, and fits the frame into the chosen screen. firstSize sizes a window with no saved
 * place.
 */
#include "app/WindowPlacement.h"

#include <algorithm>
#include <limits>

namespace WindowPlacement {

namespace {

qint64 area(const QRect& rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}

// How far apart two rectangles are, 0 when they touch or overlap.
qint64 distance(const QRect& a, const QRect& b)
{
    // This is the gap on each axis, 0 when the ranges overlap; the sum of squares only ranks
    // screens, so no square root is taken.
    const qint64 dx = std::max({qint64(0), qint64(b.left()) - a.right(), qint64(a.left()) - b.right()});
    const qint64 dy = std::max({qint64(0), qint64(b.top()) - a.bottom(), qint64(a.top()) - b.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect onScreen(const QRect& frame, const QList<QRect>& available)
{
    if (frame.isEmpty() || available.isEmpty()) {
        return frame;
    }
    // On a 300-pixel-wide frame, a screen must hold all 24 rows and at least 80 columns of this
    // strip to count as reaching it.
    const QRect titleBar(frame.left(), frame.top(), frame.width(), std::min(titleBarHeight, frame.height()));
    const QRect* target = nullptr;
    for (const QRect& screen : available) {
        const QRect reached = screen.intersected(titleBar);
        if (reached.height() == titleBar.height()
            && reached.width() >= std::min(reachableWidth, titleBar.width())) {
            // A reachable screen that is too small is still kept as target, so the window shrinks
            // onto it rather than moving to another screen.
            if (frame.width() <= screen.width() && frame.height() <= screen.height()) {
                return frame;
            }
            target = &screen;
            break;
        }
    }
    if (!target) {
        qint64 mostOverlap = 0;
        for (const QRect& screen : available) {
            if (const qint64 overlap = area(screen.intersected(frame)); overlap > mostOverlap) {
                mostOverlap = overlap;
                target = &screen;
            }
        }
    }
    if (!target) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QRect& screen : available) {
            if (const qint64 away = distance(screen, frame); away < nearest) {
                nearest = away;
                target = &screen;
            }
        }
    }
    const QSize size = frame.size().boundedTo(target->size());
    // The upper bound keeps the shrunk frame's right and bottom edges on the screen; QRect's
    // right() is left plus width minus one, hence the +1.
    const int x = std::clamp(frame.left(), target->left(), target->right() - size.width() + 1);
    const int y = std::clamp(frame.top(), target->top(), target->bottom() - size.height() + 1);
    return QRect(QPoint(x, y), size);
}

QSize firstSize(const QSize& preferred, const QSize& minimum, const QRect& available)
{
    if (available.isEmpty()) {
        return preferred;
    }
    return preferred.boundedTo(available.size() - frameAllowance).expandedTo(minimum);
}

} // namespace WindowPlacement
