#pragma once

#include "markdown/MarkdownWebView.h"
#include "service/Startup.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class ActivityIndicator;
class AppViewModel;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The box in the detail pane that offers, shows and manages the AI analysis of one startup. It
// holds no analysis of its own: what it shows comes from the state object's entry for the startup
// and its loading flag (InsightCardState), and its buttons only start the state object's
// operations.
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
    void connectState();

    void refresh();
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
    QWidget* m_connectingRow = nullptr;
    QLabel* m_connectingLabel = nullptr;
    QPointer<MarkdownWebView> m_webView;
};
