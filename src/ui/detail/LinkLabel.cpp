#include "detail/LinkLabel.h"

#include "common/Theme.h"

#include <QKeyEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Room for the ring around the text.
constexpr int ringMargin = 2;

} // namespace

LinkLabel::LinkLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    // The mouse follows the link; the keyboard reaches it through the label's own focus.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setContentsMargins(ringMargin, 1, ringMargin, 1);
}

LinkLabel::~LinkLabel() = default;

void LinkLabel::setLink(const QString& href, const QString& text, const QColor& colour)
{
    m_href = href;
    setText(u"<a href=\"%1\" style=\"color: %2\">%3</a>"_s.arg(
        href.toHtmlEscaped(), colour.name(), text.toHtmlEscaped()));
}

void LinkLabel::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        emit linkActivated(m_href);
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void LinkLabel::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ring = Theme::withOpacity(Theme::color(Theme::Color::Blue, palette()), 0.7);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}
