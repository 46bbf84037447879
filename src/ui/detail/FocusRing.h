#pragma once

#include <QWidget>

// A ring drawn over a widget's edge while it has the keyboard focus, for a widget whose style draws
// none (a frameless scroll area). It lies over the widget as a child of its own and lets the mouse
// through; a click that gives the focus shows no ring.
class FocusRing final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FocusRing)

public:
    // Ringed: the widget it becomes a child of.
    explicit FocusRing(QWidget& ringed);
    ~FocusRing() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget& m_ringed;
};
