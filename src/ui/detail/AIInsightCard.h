#pragma once

#include "markdown/MarkdownWebView.h"
#include "service/Startup.h"
#include "state/AnalysisRun.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

class ActivityIndicator;
class AppViewModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTextEdit;
class QToolButton;
class QVBoxLayout;

// The box in the detail pane that offers, shows and manages the AI analysis of one startup. It
// holds no analysis of its own: what it shows comes from the state object's run for the startup
// and its loading flag (InsightCardState), and its buttons only start the state object's
// operations. Around the answer it shows the model's reasoning, kept apart, where the run is and
// for how long, and once it ended whether the answer is whole and how it was made.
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

signals:
    // The height of the rendered analysis changed.
    void contentHeightChanged();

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

    void refresh();
    void showProgress(const std::optional<AnalysisRun>& run, bool isOwnRunning);
    void updateProgressText();
    void showReasoning(const QString& reasoning, bool open, bool live);
    void fitReasoningHeight();
    void showEnd(const AnalysisRun& run, bool mark, bool statistics);
    void updateEndColours();
    void keepFocus();
    void showWebView(const QString& text, bool isStreaming);
    // Deletes the web view and its page at once: a later text gets a fresh page.
    void deleteWebView();
    void copyReport();
    void setShowCopiedAlert(bool show);
    void updateCopyButton();
    void updateColours();

    const Startup m_startup;
    AppViewModel& m_viewModel;
    bool m_showCopiedAlert = false;
    MarkdownWebView::Pacing m_pacing = MarkdownWebView::Pacing::PerFrame;
    std::optional<bool> m_reasoningChoice; // the user opened or closed the reasoning of this run
    qsizetype m_reasoningShown = 0; // how much of the run's reasoning the text field holds
    AnalysisRun::Ending m_shownEnding = AnalysisRun::Ending::Finished;
    QTimer m_tick; // the seconds of a running analysis

    QLabel* m_titleIcon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_box = nullptr;
    QWidget* m_header = nullptr;
    QWidget* m_thinkingRow = nullptr;
    ActivityIndicator* m_thinkingIndicator = nullptr;
    QLabel* m_thinkingLabel = nullptr;
    QPushButton* m_copyButton = nullptr;
    QToolButton* m_regenerateButton = nullptr;
    QToolButton* m_stopButton = nullptr;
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
    QLabel* m_markIcon = nullptr;
    QLabel* m_markLabel = nullptr;
    QLabel* m_causeLabel = nullptr;
    QLabel* m_statisticsLabel = nullptr;
    QLabel* m_contextWarning = nullptr;
    QPointer<MarkdownWebView> m_webView;
};
