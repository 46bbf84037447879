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
        m_pending = false;
        emit due();
    }
}

void RenderPacer::changed()
{
    if (!m_perFrame) {
        emit due();
        return;
    }
    m_pending = true;
    fire();
}

void RenderPacer::flush()
{
    if (!m_pending) {
        return;
    }
    m_pending = false;
    emit due();
}

void RenderPacer::started()
{
    m_rendering = true;
    if (m_perFrame) {
        m_frame.start();
    }
}

void RenderPacer::finished()
{
    m_rendering = false;
    fire();
}

void RenderPacer::clear()
{
    m_pending = false;
    m_rendering = false;
}

void RenderPacer::fire()
{
    if (!m_pending || m_rendering || m_frame.isActive()) {
        return;
    }
    m_pending = false;
    emit due();
}
