#pragma once

#include "detail/card/InsightCardState.h"
#include "state/AnalysisRun.h"

#include <QWidget>

#include <optional>

class LiveStatus;
class QLabel;
class QPushButton;
class SymbolLabel;

// Under the answer, once a run ended: a note when no answer came, the mark of an answer that is not
// whole (stopped, cut at the length limit, failed with its cause, unfinished, or still being written
// elsewhere), the line of statistics and a warning when the prompt filled the context. A failure
// before any answer offers to try again and to open the settings. The end of the window's run is
// also told to a screen reader user.
class RunEndSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RunEndSection)

public:
    // `status` is where the end of a run is told.
    explicit RunEndSection(LiveStatus& status, QWidget* parent = nullptr);
    ~RunEndSection() override;

    // `run` is what the card shows.
    void display(const std::optional<AnalysisRun>& run, const InsightCardState::Shown& show);
    // Tells a screen reader that the window's run ended, and how.
    void announce(const AnalysisRun& run);

    QPushButton* retryButton() const { return m_retryButton; }

signals:
    void retryClicked();
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void buildActions();
    void updateMarkColours();
    void updateColours();

    LiveStatus& m_status;
    QLabel* m_emptyNote = nullptr;
    QWidget* m_markRow = nullptr;
    SymbolLabel* m_markIcon = nullptr;
    QLabel* m_markLabel = nullptr;
    QLabel* m_causeLabel = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_retryButton = nullptr;
    QPushButton* m_settingsButton = nullptr;
    QLabel* m_statisticsLabel = nullptr;
    QLabel* m_contextWarning = nullptr;
    InsightCardState::Mark m_shownMark = InsightCardState::Mark::None;
};
