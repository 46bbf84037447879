#pragma once

#include "detail/card/InsightCardState.h"
#include "state/AnalysisRun.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The card's body before a run brought anything: the button that starts an analysis, or while the
// window's run waits for its first piece, what it waits for.
class StartSection final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartSection)

public:
    explicit StartSection(QWidget* parent = nullptr);
    ~StartSection() override;

    // `waiting`: the phase of the window's run while it is the one shown and streams.
    void display(InsightCardState::Body body, std::optional<AnalysisRun::Phase> waiting);

    QPushButton* generateButton() const { return m_generateButton; }

signals:
    void generateClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateColours();

    QWidget* m_generateRow = nullptr;
    QPushButton* m_generateButton = nullptr;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progressLabel = nullptr;
    // The phase the progress line last told of.
    std::optional<AnalysisRun::Phase> m_waiting;
};
