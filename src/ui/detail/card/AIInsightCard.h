#pragma once

#include "detail/card/InsightCardState.h"
#include "state/VersionList.h"
#include "library/SavedAnalysis.h"
#include "markdown/MarkdownWebView.h"
#include "service/Startup.h"
#include "state/AnalysisRun.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class ActivityIndicator;
class AnalysisLibrary;
class AppViewModel;
class ExportRenderer;
class LiveStatus;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class QVBoxLayout;
class SymbolLabel;
class VersionBar;

// The box in the detail pane that offers, shows and manages the AI analysis of one startup. It
// holds no analysis of its own: what it shows comes from the state object's run for the startup
// and its loading flag (InsightCardState), and its buttons only start the state object's
// operations. Around the answer it shows the model's reasoning, kept apart, where the run is and
// for how long, and once it ended whether the answer is whole and how it was made.
//
// With the window's library it also shows the startup's saved analyses: the latest at once, the
// others a step away (VersionList), each deletable with undo; and it says when the window's run
// cannot be saved. Copy puts the rendered page's HTML on the clipboard beside the Markdown.
class AIInsightCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AIInsightCard)

public:
    // How long the copy button confirms a copy.
    static constexpr int copiedConfirmationMs = 2000;

    AIInsightCard(const Startup& startup, AppViewModel& viewModel, QWidget* parent = nullptr);
    ~AIInsightCard() override;

    QString slug() const { return m_startup.slug; }

    // How the web view sends text to its page (a second way is kept for measurements).
    void setRenderPacing(MarkdownWebView::Pacing pacing);

    // The stop button in the header, shown while the startup's own analysis runs.
    QWidget* stopButton() const;

    // "复制报告": the shown analysis's Markdown (never its reasoning), with its rendered HTML beside
    // it once ready. Does nothing unless the analysis shown is whole (as for export).
    void copyReport();
    bool canCopyReport() const;

    // The analysis shown, when it can be exported: it has an answer and is no longer written.
    const std::optional<AnalysisRun>& exportableAnalysis() const { return m_exportable; }

    // How long the line that offers to undo a delete stays.
    static constexpr int undoVisibleMs = 15000;

signals:
    // The height of the rendered analysis changed.
    void contentHeightChanged();
    // The export button was pressed.
    void exportRequested();
    // Whether an analysis can be exported, or which one, changed.
    void exportableAnalysisChanged();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildTitle(QVBoxLayout& outer);
    void buildHeader(QVBoxLayout& stack);
    void buildBody(QVBoxLayout& stack);
    void buildReasoning();
    void buildEnd();
    void connectState();

    void buildVersionRows(QVBoxLayout& stack);

    // What the card stands on among the startup's versions, and what it shows there.
    struct Current
    {
        QList<VersionList::Item> items;
        qsizetype index = -1;
        std::optional<AnalysisRun> run;
        InsightCardState::Origin origin = InsightCardState::Origin::Window;
        bool isOwnRunning = false;
    };
    Current current();
    void reloadVersions();
    void step(int towardsOlder);
    void deleteShown();
    void undoDelete();
    void showUndo(const QString& text, bool canUndo);

    void refresh();
    void showVersionBar(const Current& shown, bool visible, bool deletable);
    void showProgress(const std::optional<AnalysisRun>& run, bool isOwnRunning);
    void updateProgressText();
    void showReasoning(const QString& reasoning, bool open, bool live);
    void fitReasoningHeight();
    void showEnd(const AnalysisRun& run, InsightCardState::Mark mark, bool statistics);
    // Tells a screen reader that this window's run ended, and how.
    void announceEnd(const AnalysisRun& run);
    void updateEndColours();
    void keepFocus();
    void showWebView(const QString& text, bool isStreaming);
    // Deletes the web view and its page at once: a later text gets a fresh page.
    void deleteWebView();
    void copyRenderedHtml(const QString& markdown);
    void setShowCopiedAlert(bool show);
    void updateCopyButton();
    void updateColours();

    const Startup m_startup;
    AppViewModel& m_viewModel;
    AnalysisLibrary* m_library;
    QList<AnalysisVersion> m_versions; // saved, newest first
    QString m_readFailure; // why the saved versions could not be read
    std::optional<VersionList::Item> m_chosen; // none: the newest
    std::optional<SavedAnalysis> m_saved; // the saved analysis last shown
    std::optional<SavedAnalysis> m_deleted; // what undo brings back
    std::optional<AnalysisRun> m_exportable;
    QTimer m_undoTimer;
    bool m_showCopiedAlert = false;
    MarkdownWebView::Pacing m_pacing = MarkdownWebView::Pacing::PerFrame;
    std::optional<bool> m_reasoningChoice; // the user opened or closed the reasoning of this run
    QString m_reasoningShown; // the reasoning the text field holds
    InsightCardState::Mark m_shownMark = InsightCardState::Mark::None;
    bool m_wasOwnRunning = false; // at the last refresh: an end is announced once
    LiveStatus* m_liveStatus = nullptr;
    QTimer m_tick; // the seconds of a running analysis

    SymbolLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_thinkingRow = nullptr;
    ActivityIndicator* m_thinkingIndicator = nullptr;
    QLabel* m_thinkingLabel = nullptr;
    QPushButton* m_copyButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QToolButton* m_regenerateButton = nullptr;
    QToolButton* m_stopButton = nullptr;
    VersionBar* m_versionBar = nullptr;
    QLabel* m_libraryLine = nullptr;
    QWidget* m_undoRow = nullptr;
    QLabel* m_undoLabel = nullptr;
    QPushButton* m_undoButton = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QWidget* m_generateRow = nullptr;
    QPushButton* m_generateButton = nullptr;
    QWidget* m_progressRow = nullptr;
    QLabel* m_progressLabel = nullptr;
    QWidget* m_reasoning = nullptr;
    QToolButton* m_reasoningToggle = nullptr;
    QTextEdit* m_reasoningText = nullptr;
    QLabel* m_emptyNote = nullptr;
    QWidget* m_markRow = nullptr;
    SymbolLabel* m_markIcon = nullptr;
    QLabel* m_markLabel = nullptr;
    QLabel* m_causeLabel = nullptr;
    QLabel* m_statisticsLabel = nullptr;
    QLabel* m_contextWarning = nullptr;
    QPointer<MarkdownWebView> m_webView;
    QPointer<ExportRenderer> m_clipboardRenderer;
};
