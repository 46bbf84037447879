#pragma once

#include <QLabel>

// A status line for assistive technology only: what it is told to announce is read out by a
// screen reader at once, without moving the focus. Newer Qt sends an announcement; older Qt (no
// such event) renames this line and raises an alert on it, which screen readers speak as a live
// status. It takes one pixel and draws nothing.
class LiveStatus final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveStatus)

public:
    explicit LiveStatus(QWidget* parent = nullptr);
    ~LiveStatus() override;

    void announce(const QString& text);

signals:
    void announced(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
