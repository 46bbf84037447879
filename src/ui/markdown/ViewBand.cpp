#include "markdown/ViewBand.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

ViewBand::ViewBand(QWidget& host)
    : QObject(&host)
    , m_host(host)
{ }

void ViewBand::setEngineView(QWidget* engineView)
{
    m_engineView = engineView;
    m_band = {};
    update();
}

int ViewBand::viewportHeight() const
{
    return m_viewport ? m_viewport->height() : 0;
}

void ViewBand::followScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* ancestor = m_host.parentWidget(); ancestor && !area; ancestor = ancestor->parentWidget()) {
        area = qobject_cast<QAbstractScrollArea*>(ancestor);
    }
    QWidget* viewport = area ? area->viewport() : nullptr;
    if (viewport == m_viewport) {
        return;
    }
    if (m_viewport) {
        m_viewport->removeEventFilter(this);
        disconnect(m_scrollConnection);
    }
    m_viewport = viewport;
    if (area) {
        m_scrollConnection
            = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &ViewBand::update);
        viewport->installEventFilter(this);
    }
}

void ViewBand::reset()
{
    m_band.rect.moveTop(0);
    m_band.pageOffset = 0;
    update();
}

void ViewBand::update()
{
    if (!m_engineView) {
        return;
    }
    QRect viewport;
    if (m_viewport) {
        viewport = QRect(m_host.mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
    }
    const BandGeometry::Band band = BandGeometry::place(m_host.size(), viewport, m_band);
    if (band.pageOffset != m_band.pageOffset) {
        emit pageOffsetChanged(band.pageOffset);
    }
    m_band = band;
    m_engineView->setGeometry(band.rect);
}

bool ViewBand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        update();
    }
    return QObject::eventFilter(watched, event);
}
