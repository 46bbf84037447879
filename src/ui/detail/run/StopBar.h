#pragma once

#include "state/AnalysisRun.h"

#include <QWidget>

class QPushButton;
class RunClock;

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

private:
    void retranslate();
    void updateColours();

    RunClock* m_clock;
    QPushButton* m_stop;
};
