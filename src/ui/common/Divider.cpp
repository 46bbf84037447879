#include "common/Divider.h"

#include "common/Theme.h"

#include <QPainter>

Divider::Divider(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn from the palette each time: nothing to redo when the appearance changes.
    QPainter painter(this);
    painter.fillRect(rect(), Theme::color(Theme::Color::Separator, palette()));
}
