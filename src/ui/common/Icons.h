#pragma once

#include "common/Theme.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

class QPainter;

// Symbols by the names the screens use ("arrow.clockwise", "doc.on.doc", ...), drawn from the
// bundled open icon set and tinted when they are painted. The one table that maps the names to
// files is in Icons.cpp.
namespace Icons {

enum class Weight { Regular, Bold };

bool isKnown(QStringView symbol);

// An icon whose colour is looked up in the palette each time it is painted, so it follows dark
// mode; disabled icons are drawn faded.
QIcon icon(QStringView symbol, Theme::Color tint = Theme::Color::Primary, Weight weight = Weight::Regular);
// An icon in one fixed colour.
QIcon icon(QStringView symbol, const QColor& tint, Weight weight = Weight::Regular);

// The symbol drawn into a square of `size` logical pixels (cached).
QPixmap pixmap(QStringView symbol, int size, const QColor& color, qreal devicePixelRatio,
    Weight weight = Weight::Regular);
// Draws the symbol centred in `rect` at the largest square that fits.
void paint(QPainter& painter, QStringView symbol, const QRectF& rect, const QColor& color,
    Weight weight = Weight::Regular);

} // namespace Icons
