#pragma once

#include <QWidget>

class AnalysisQueue;
class ElidedLabel;
class QLabel;
class QProgressBar;
class QToolButton;

// The strip at the sidebar's foot while the window's analysis queue has items: which startup is
// analysed, how many wait, how many ended and how, with pause/resume and cancel. Once the round is
// over, cancel turns into close, which clears the queue. It shows the queue and starts its
// operations; it keeps nothing of its own.
class AnalysisQueuePanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisQueuePanel)

public:
    explicit AnalysisQueuePanel(AnalysisQueue& queue, QWidget* parent = nullptr);
    ~AnalysisQueuePanel() override;

    // The whole status line, before it is cut to the strip's width.
    QString statusText() const;
    // Shown under it while the running item finishes before the queue pauses; empty otherwise.
    QString pauseNoteText() const;
    QString countsText() const;

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void refresh();
    void updateColours();

    AnalysisQueue& m_queue;
    ElidedLabel* m_status;
    QLabel* m_pauseNote;
    QLabel* m_counts;
    QProgressBar* m_progress;
    QToolButton* m_pauseButton;
    QToolButton* m_cancelButton;
};
