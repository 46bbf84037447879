#pragma once

#include "state/AnalysisRun.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>

// Where a run is and for how long ("思考中 · 52 秒"), counted on once a second while the clock
// shows. A hidden clock does not tick: it would wake the app every second for good, and tell a
// screen reader of every new second.
class RunClock final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunClock)

public:
    // `tickName` names the timer of the seconds, so that whether it ticks can be seen from outside.
    explicit RunClock(const QString& tickName, QWidget* parent = nullptr);
    ~RunClock() override;

    void setRun(AnalysisRun::Phase phase, const QElapsedTimer& clock);
    // No run to count: `text` stands still.
    void stop(const QString& text);

    bool isTicking() const { return m_tick.isActive(); }
    // A run is being counted, rather than a text standing still.
    bool isCounting() const { return m_clock.isValid(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateText();

    AnalysisRun::Phase m_phase = AnalysisRun::Phase::Connecting;
    QElapsedTimer m_clock;
    // A child, so that it can be found from outside.
    QTimer m_tick {this};
};
