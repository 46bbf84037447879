/*
 * Keeps the spinners' time. An elapsed-time clock gives the phase, and a 125 ms timer runs only
 * while notePainted is called between ticks. A tick with no paint since the last stops the timer,
 * and the next paint starts it again.
 */
#include "sidebar/list/SpinnerClock.h"

SpinnerClock::SpinnerClock(QObject* parent)
    : QObject(parent)
{
    m_clock.start();
    m_tick.setInterval(tickIntervalMs);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (!m_painted) {
            m_tick.stop();
            return;
        }
        m_painted = false;
        emit ticked();
    });
}

SpinnerClock::~SpinnerClock() = default;

qreal SpinnerClock::phase() const
{
    // Example: 2350 ms elapsed gives 350 / 1000 = 0.35.
    return static_cast<qreal>(m_clock.elapsed() % 1000) / 1000.0;
}

void SpinnerClock::notePainted()
{
    m_painted = true;
    if (!m_tick.isActive()) {
        m_tick.start();
    }
}
