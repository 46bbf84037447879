#include "common/SymbolLabel.h"

#include <QPaintEngine>
#include <QPainter>

SymbolLabel::SymbolLabel(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

SymbolLabel::~SymbolLabel() = default;

void SymbolLabel::setSymbol(QStringView symbol, int size, const QColor& colour, Icons::Weight weight)
{
    if (m_symbol == symbol && m_size == size && m_colour == colour && m_weight == weight) {
        return;
    }
    m_symbol = symbol.toString();
    m_colour = colour;
    m_weight = weight;
    if (m_size != size) {
        m_size = size;
        updateGeometry();
    }
    update();
}

QSize SymbolLabel::sizeHint() const
{
    return {m_size, m_size};
}

void SymbolLabel::paintEvent(QPaintEvent* /*event*/)
{
    if (m_symbol.isEmpty() || m_size <= 0) {
        return;
    }
    QPainter painter(this);
    // The ratio of the device really painted on (the window's backing store, or a grab at another
    // scale), which a redirected painter's own device does not tell.
    const QPaintDevice* target = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const qreal ratio = target ? target->devicePixelRatioF() : devicePixelRatioF();
    const QPixmap drawn = Icons::pixmap(m_symbol, m_size, m_colour, ratio, m_weight);
    painter.drawPixmap(QPointF((width() - m_size) / 2.0, (height() - m_size) / 2.0), drawn);
}
