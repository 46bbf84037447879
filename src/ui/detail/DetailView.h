#pragma once

#include <QUrl>
#include <QVariantAnimation>
#include <QWidget>

#include <memory>
#include <optional>

class AIInsightCard;
class AppViewModel;
class QFrame;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QWheelEvent;
struct Startup;

// The right-hand pane: a hint while nothing is selected, otherwise the selected startup's name,
// website link and description above its analysis card, in a scroll area that keeps the end of a
// streaming analysis in view until the user scrolls up, and follows again once the user is back
// at the end.
class DetailView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailView)

public:
    static constexpr int followScrollMs = 120; // content grew, or the user came back to the end
    static constexpr int startScrollDelayMs = 50; // after an analysis starts
    static constexpr int startScrollMs = 150;
    static constexpr int scrollSettleMs = 50; // after a scroll animation, before it counts as over
    static constexpr qreal bottomTolerance = 24;
    static constexpr qreal wheelThreshold = 0.5;
    static constexpr qreal initialScrollViewHeight = 600;

    explicit DetailView(AppViewModel& viewModel, QWidget* parent = nullptr);
    ~DetailView() override;

    // How far a wheel event moves the content towards its top, in points; negative is downwards.
    static qreal upwardScrollDelta(const QWheelEvent& event);

    bool shouldAutoScroll() const { return m_shouldAutoScroll; }
    bool isProgrammaticScrolling() const { return m_isProgrammaticScrolling; }
    qreal scrollViewHeight() const { return m_scrollViewHeight; }
    bool isScrollMonitorInstalled() const { return m_scrollMonitor != nullptr; }

public slots:
    // The card's content got taller: keep its end in view while following a streaming analysis.
    void followContentGrowth();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ScrollMonitor;

    QWidget* buildContent();
    AIInsightCard* createCard(const Startup& startup);
    void showSelection();
    void showStartup(const Startup& startup);

    void scrollToBottom(int durationMs);
    int bottomScrollValue() const;
    void analysisLoadingChanged(bool isLoading);
    void handleScrollWheel(const QWheelEvent& event);
    void userScrolledAway();
    void anchorPositionChanged(qreal position);
    void observeAnchor();
    void installScrollMonitor();
    void removeScrollMonitor();
    void updateColours();

    AppViewModel& m_viewModel;

    QStackedWidget* m_pages = nullptr;
    QLabel* m_hint = nullptr;
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_link = nullptr;
    QLabel* m_description = nullptr;
    QFrame* m_divider = nullptr;
    AIInsightCard* m_card = nullptr;
    QWidget* m_anchor = nullptr;

    std::optional<QUrl> m_website;
    std::optional<QString> m_shownSlug; // the slug on screen, absent while the hint shows

    bool m_shouldAutoScroll = true;
    bool m_isProgrammaticScrolling = false;
    std::unique_ptr<ScrollMonitor> m_scrollMonitor;
    qreal m_scrollViewHeight = initialScrollViewHeight;
    std::optional<int> m_anchorPosition;

    QVariantAnimation m_scroll;
    int m_scrollFrom = 0;
};
