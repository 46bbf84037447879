#include "setup/KeyBadge.h"

#include "common/Icons.h"
#include "common/Theme.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int diameter = 80;
constexpr int symbolSize = 32;

} // namespace

KeyBadge::KeyBadge(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(diameter, diameter);
}

QSize KeyBadge::sizeHint() const
{
    return {diameter, diameter};
}

void KeyBadge::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor orange = Theme::color(Theme::Color::Orange, palette());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(orange, 0.15));
    painter.drawEllipse(rect());
    const QRectF symbol((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    Icons::paint(painter, u"key.fill"_s, symbol, orange, Icons::Weight::Bold);
}
