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
// place. The band grows downwards where it can, so the page keeps its offset and nothing jumps;
// its top moves only when the band would grow too long or when the visible part lies above it.
Band place(QSize size, const QRect& viewport, const Band& previous);

} // namespace BandGeometry
