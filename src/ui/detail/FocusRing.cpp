#include "detail/FocusRing.h"

#include "common/Theme.h"

#include <QFocusEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

FocusRing::FocusRing(QWidget& ringed)
    : QWidget(&ringed)
    , m_ringed(ringed)
{
    setObjectName(u"focusRing"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    m_ringed.installEventFilter(this);
}

FocusRing::~FocusRing() = default;

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_ringed) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
                setGeometry(m_ringed.rect());
                raise();
                show();
            }
            break;
        case QEvent::FocusOut:
            hide();
            break;
        case QEvent::Resize:
            setGeometry(m_ringed.rect());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent* /*event*/)
{
    // As the buttons' focus ring: the theme's blue, two points inside the edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ring = Theme::withOpacity(Theme::color(Theme::Color::Blue, palette()), 0.7);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}
