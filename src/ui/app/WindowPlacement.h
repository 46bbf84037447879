#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a remembered window may reappear. A screen may have gone or changed since it was saved:
// a window stays where it was while its title bar can be reached on a screen and it fits there;
// otherwise it moves onto the screen it overlaps most (the nearest one if none), shrunk to that
// screen's available area if it is larger.
namespace WindowPlacement {

// How much of the title bar must be on a screen to grab it.
inline constexpr int titleBarHeight = 24;
inline constexpr int reachableWidth = 80;

// `frame` is the window's frame, `available` the screens' available geometries.
QRect onScreen(const QRect& frame, const QList<QRect>& available);

// Room kept around a window's contents for the frame the desktop draws (title bar, borders),
// which is not known before the window first shows.
inline constexpr QSize frameAllowance {16, 48};

// The size a window without a saved place opens at: `preferred` where it fits in `available` (the
// screen's available geometry, frame allowance included), smaller where not, never below `minimum`.
QSize firstSize(const QSize& preferred, const QSize& minimum, const QRect& available);

} // namespace WindowPlacement
