#include "detail/WheelMonitor.h"

#include <QCoreApplication>
#include <QWheelEvent>

WheelMonitor::WheelMonitor(std::function<void(const QWheelEvent&)> onWheel)
    : m_onWheel(std::move(onWheel))
{
    QCoreApplication::instance()->installEventFilter(this);
}

WheelMonitor::~WheelMonitor()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool WheelMonitor::eventFilter(QObject* /*watched*/, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        m_onWheel(*static_cast<QWheelEvent*>(event));
    }
    return false;
}
