#pragma once

#include "detail/card/CardHeader.h"
#include "detail/card/InsightCardController.h"
#include "detail/card/VersionsSection.h"
#include "markdown/MarkdownWebView.h"
#include "service/Startup.h"
#include "state/AnalysisRun.h"

#include <QString>
#include <QWidget>

#include <optional>

class AnswerSection;
class AppViewModel;
class LiveStatus;
class QLabel;
class QVBoxLayout;
class ReasoningSection;
class ReportCopier;
class RunEndSection;
class StartSection;
class SymbolLabel;

// The box in the detail pane that offers, shows and manages the AI analysis of one startup. It
// holds no analysis of its own: what it shows comes from its controller (the state object's run for
// the startup and its saved versions, through the state table), and its buttons only start the
// state object's operations or ask for the settings.
//
// The card composes its sections: the header (where the run is and for how long, copy, export,
// regenerate, stop), the saved versions with delete and undo, the start of a run, the model's
// reasoning kept apart, the answer's page, and the end of the run with how it was made.
class AIInsightCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AIInsightCard)

public:
    // How long the copy button confirms a copy.
    static constexpr int copiedConfirmationMs = CardHeader::copiedConfirmationMs;

    AIInsightCard(const Startup& startup, AppViewModel& viewModel, QWidget* parent = nullptr);
    ~AIInsightCard() override;

    QString slug() const { return m_slug; }

    // How the web view sends text to its page (a second way is kept for measurements).
    void setRenderPacing(MarkdownWebView::Pacing pacing);

    // The stop button in the header, shown while the startup's own analysis runs.
    QWidget* stopButton() const;
    // The header: copy, export and regenerate, or stop.
    QWidget* actionsArea() const;
    // What the card shows now.
    const InsightCardController::View& view() const { return m_controller->view(); }
    // Towards the older (+1) or the newer (-1) saved versions.
    void stepVersion(int towardsOlder);

    // "复制报告": the shown analysis's Markdown (never its reasoning), with its rendered HTML beside
    // it once ready. Does nothing unless the analysis shown is whole (as for export).
    void copyReport();
    bool canCopyReport() const;

    // The analysis shown, when it can be exported: it has an answer and is no longer written.
    const std::optional<AnalysisRun>& exportableAnalysis() const
    {
        return m_controller->exportableAnalysis();
    }

    // How long the line that offers to undo a delete stays.
    static constexpr int undoVisibleMs = VersionsSection::undoVisibleMs;

signals:
    // What the card shows changed (not each piece of a streamed answer).
    void shownChanged();
    // The height of the rendered analysis changed.
    void contentHeightChanged();
    // The export button was pressed.
    void exportRequested();
    // Whether an analysis can be exported, or which one, changed.
    void exportableAnalysisChanged();
    // The user asked for the settings (after a failure, to change the server or the model).
    void settingsRequested();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void buildTitle(QVBoxLayout& outer);
    void buildBox(QVBoxLayout& outer);
    void connectParts();
    void refresh();
    // The reasoning and the answer as the controller has them now.
    void showTexts();
    void keepFocus();
    void updateColours();

    const QString m_slug;
    AppViewModel& m_viewModel;
    InsightCardController* m_controller;
    ReportCopier* m_copier;

    SymbolLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    LiveStatus* m_liveStatus = nullptr;
    QWidget* m_box = nullptr;
    CardHeader* m_header = nullptr;
    VersionsSection* m_versions = nullptr;
    StartSection* m_start = nullptr;
    ReasoningSection* m_reasoning = nullptr;
    AnswerSection* m_answer = nullptr;
    RunEndSection* m_end = nullptr;
};
