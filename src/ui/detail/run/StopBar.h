#pragma once

#include "state/AnalysisRun.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QPushButton;

// A bar along the bottom of the detail pane that keeps a running analysis's stop button in reach
// when the card's own has scrolled out of view: where the run is and for how long, and the button.
class StopBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StopBar)

public:
    explicit StopBar(QWidget* parent = nullptr);

    void setRun(const AnalysisRun& run);

signals:
    void stopClicked();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateText();
    void updateColours();

    AnalysisRun::Phase m_phase = AnalysisRun::Phase::Connecting;
    QElapsedTimer m_clock;
    QLabel* m_label;
    QPushButton* m_stop;
    // A child, so that its state can be seen from outside.
    QTimer m_tick {this};
};
