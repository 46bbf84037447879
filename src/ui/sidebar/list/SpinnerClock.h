#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The turn of the spinners that rows paint themselves. It ticks only while a spinner was painted
// since the last tick, so a list without one on screen costs nothing.
class SpinnerClock final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpinnerClock)

public:
    // One spoke of the eight a tick: the spinners' picture changes no more often.
    static constexpr int tickIntervalMs = 125;

    explicit SpinnerClock(QObject* parent = nullptr);
    ~SpinnerClock() override;

    // One turn a second, in [0, 1).
    qreal phase() const;
    // A spinner was drawn: keep ticking.
    void notePainted();
    bool isTicking() const { return m_tick.isActive(); }

signals:
    // Time to draw the spinners again.
    void ticked();

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    bool m_painted = false;
};
