#include "markdown/RenderPacer.h"

RenderPacer::RenderPacer(QObject* parent)
    : QObject(parent)
{
    m_frame.setSingleShot(true);
    m_frame.setTimerType(Qt::PreciseTimer);
    m_frame.setInterval(frameMs);
    connect(&m_frame, &QTimer::timeout, this, &RenderPacer::fire);
}

void RenderPacer::setPerFrame(bool perFrame)
{
    m_perFrame = perFrame;
    if (!perFrame && m_pending) {
        fire();
    }
}

void RenderPacer::changed()
{
    if (!m_perFrame) {
        emit due();
        return;
    }
    m_pending = true;
    if (!m_frame.isActive()) {
        fire();
    }
}

void RenderPacer::clear()
{
    m_pending = false;
}

void RenderPacer::startFrame()
{
    if (m_perFrame) {
        m_frame.start();
    }
}

void RenderPacer::fire()
{
    if (!m_pending) {
        return;
    }
    m_pending = false;
    emit due();
    m_frame.start();
}
