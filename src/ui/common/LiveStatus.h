#pragma once

#include <QLabel>
#include <QTimer>

// A status line for assistive technology only: what it is told to announce is read out by a
// screen reader at once, without moving the focus. It reads as a notification, shown with each
// announcement and hidden again once it has been there a while. Newer Qt also sends an
// announcement. It takes one pixel and draws nothing.
class LiveStatus final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LiveStatus)

public:
    explicit LiveStatus(QWidget* parent = nullptr);
    ~LiveStatus() override;

    // How long an announcement stays readable in the tree before the line goes quiet.
    static constexpr int quietAfterMs = 10000;

    void announce(const QString& text);

signals:
    void announced(const QString& text);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer m_quiet;
};
