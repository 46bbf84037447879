#pragma once

#include <QRect>
#include <QSize>

// Where the engine's view sits inside a Markdown web view that may be far taller than the screen.
// The engine keeps several buffers the size of its view, and draws them anew when it changes size,
// so inside a scroll area its view covers only a band around the visible part, reaching up to a
// screen past the end of the text, and the page is scrolled by the band's top so that every line
// sits where a full-height view would have drawn it.
namespace BandGeometry {

struct Band
{
    // The part of the web view the engine's view covers, in the web view's coordinates.
    QRect rect;
    // How far the page is scrolled: always the band's top.
    int pageOffset = 0;

    friend bool operator==(const Band&, const Band&) = default;
};

// A band of up to four screens (a screen counts as at least 200 pixels): the visible part and a
// screen or more on either side, so ordinary scrolling and a growing text move the band along
// without touching the page.
int longestBand(int viewportHeight);

// The band for a web view of `size` whose scroll area shows `viewport` (in the web view's
// coordinates; empty outside a scroll area, where the band is the whole view), given the band in
// place. Its length follows the text in whole screens, a screen past its end, up to the longest
// band: a growing text changes it only a few times. Changing the engine's view size costs a fresh
// picture of the whole band (tens of milliseconds), moving it costs one frame. The band stays where
// it is while it covers the visible part, and otherwise moves to start a screen above it.
Band place(QSize size, const QRect& viewport, const Band& previous);

// The height a view takes for `contentHeight` while text still arrives, beside a scroll area's
// viewport of `viewportHeight` (0 outside one): the content rounded up to a step of a quarter screen
// (at least 120 pixels). Every change of the view's height moves the card, the pane's scroll bar
// and what follows, a repaint of the whole pane; growing by steps with room for the next lines
// leaves most renders only the page's own picture to draw.
qreal growingHeight(qreal contentHeight, int viewportHeight);

} // namespace BandGeometry
