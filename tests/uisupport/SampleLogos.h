#pragma once

#include <QByteArray>
#include <QList>

// Logo files as startups' sites serve them: drawn marks with gradients and anti-aliased edges, so
// their encoded sizes and decoding costs are those of real logos, not of flat test squares.
namespace SampleLogos {

// A PNG of side × side pixels; `seed` varies the drawing.
QByteArray png(int side, int seed = 0);
QByteArray jpeg(int side, int seed = 0);
// A favicon file holding one image per side, smallest first.
QByteArray ico(const QList<int>& sides, int seed = 0);
// An SVG mark with paths and a gradient, declared width × height.
QByteArray svg(int seed = 0, int width = 512, int height = 512);
// A valid PNG whose header declares width × height pixels; its pixel data is a single row, so it
// is tiny on the wire and would need gigabytes once decoded.
QByteArray pngDeclaring(int width, int height);

} // namespace SampleLogos
