#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class AIInsightCard;
class AppViewModel;
class CardActionBar;
class QScrollArea;
class StopBar;

// The foot of the detail pane, which keeps the card's controls in reach once they have scrolled out
// of view: while the card's own analysis runs, the stop bar; once it has ended, the bar of the
// card's actions (its mark, its versions, copy, export, regenerate). A bar at the foot rather than
// a header pinned at the top: the reader at the end of a long analysis finds them under its last
// line and its mark, where the stop bar stood while it ran, and the text keeps the top of the pane.
class PaneFoot final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaneFoot)

public:
    // `scrollArea` holds the card; it must outlive this object.
    PaneFoot(AppViewModel& viewModel, QScrollArea& scrollArea, QWidget* parent = nullptr);
    ~PaneFoot() override;

    // The card on screen; none while the pane shows no startup.
    void setCard(AIInsightCard* card);

signals:
    // The export button was pressed.
    void exportRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectBars();
    // Once the layouts have followed whatever may have moved the card's controls.
    void updateLater() { m_update.start(); }
    void updateBars();
    // Whether the widget is out of the scroll area's view, or hidden.
    bool isOutOfView(const QWidget& widget) const;

    AppViewModel& m_viewModel;
    QScrollArea& m_scrollArea;
    // Compared with what the filter sees without asking the scroll area, which may be half gone
    // by the time its viewport's last events arrive.
    QPointer<QWidget> m_viewport;
    QPointer<AIInsightCard> m_card;
    StopBar* m_stopBar;
    CardActionBar* m_actionBar;
    QTimer m_update;
};
