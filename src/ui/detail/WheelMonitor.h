#pragma once

#include <QObject>

#include <functional>

class QWheelEvent;

// Sees every wheel event of the application while it exists, and never takes one: the event still
// goes to the widget under the pointer.
class WheelMonitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WheelMonitor)

public:
    explicit WheelMonitor(std::function<void(const QWheelEvent&)> onWheel);
    ~WheelMonitor() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QWheelEvent&)> m_onWheel;
};
