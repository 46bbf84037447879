#include "detail/run/RunClock.h"

#include "detail/run/RunSummary.h"

#include <QEvent>

RunClock::RunClock(const QString& tickName, QWidget* parent)
    : QLabel(parent)
{
    m_tick.setObjectName(tickName);
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &RunClock::updateText);
}

RunClock::~RunClock() = default;

void RunClock::setRun(AnalysisRun::Phase phase, const QElapsedTimer& clock)
{
    m_phase = phase;
    m_clock = clock;
    updateText();
    if (isVisible() && !m_tick.isActive()) {
        m_tick.start();
    }
}

void RunClock::stop(const QString& text)
{
    m_clock.invalidate();
    m_tick.stop();
    setText(text);
}

void RunClock::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    if (m_clock.isValid()) {
        updateText();
        m_tick.start();
    }
}

void RunClock::hideEvent(QHideEvent* event)
{
    QLabel::hideEvent(event);
    m_tick.stop();
}

void RunClock::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A text standing still is the owner's to put in the new language.
    if (event->type() == QEvent::LanguageChange && m_clock.isValid()) {
        updateText();
    }
}

void RunClock::updateText()
{
    setText(RunSummary::progress(m_phase, std::chrono::milliseconds(m_clock.elapsed())));
}
