/*
 * Stores the whole string as the label's text and tool tip and cuts it only when painting, to the
 * contents width less the margins. Reporting zero minimum width lets layouts narrow the label
 * freely.
 */
#include "sidebar/queue/ElidedLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

ElidedLabel::~ElidedLabel() = default;

void ElidedLabel::setFullText(const QString& text)
{
    setText(text);
    setToolTip(text);
}

QString ElidedLabel::shownText() const
{
    // The margin is taken off both sides, matching the inset paintEvent draws into; e.g. a
    // 200-pixel contents rect with margin 4 leaves 192.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), Qt::ElideRight, room);
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const int inset = margin();
    const auto flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()).toInt());
    style()->drawItemText(&painter, contentsRect().adjusted(inset, inset, -inset, -inset), flags, palette(),
        isEnabled(), shownText(), foregroundRole());
}
