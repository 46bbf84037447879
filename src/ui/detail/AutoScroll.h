#pragma once

#include <QObject>
#include <QVariantAnimation>

#include <memory>
#include <optional>

class QScrollArea;
class QWheelEvent;
class QWidget;
class WheelMonitor;

// Keeps the end of a streaming analysis in view. While text arrives the scroll area follows the
// content's growth to an anchor at its end, until the user scrolls up (wheel anywhere in the
// application, the scroll bar, or a key); it follows again once the user brings the anchor back
// to within a small tolerance of the visible region's bottom, and whenever a new analysis starts.
//
// A pane that follows when the stream ends keeps following the content's last growth (the final
// render often lands after the end) until the user scrolls or other content comes.
//
// The pane tells it when streaming starts and ends and when the content grew; the rest it
// observes itself on the scroll area it drives: its size and the viewport's height, where the
// anchor sits, and the scroll bar. Its own scrolls are an OutCubic animation; for their duration plus a short
// settle time ("programmatic scrolling") an upward wheel is taken for those scrolls, not the user.
class AutoScroll final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AutoScroll)

public:
    static constexpr int followScrollMs = 120; // content grew, or the user came back to the end
    static constexpr int startScrollDelayMs = 50; // after an analysis starts
    static constexpr int startScrollMs = 150;
    static constexpr int scrollSettleMs = 50; // after a scroll animation, before it counts as over
    static constexpr qreal bottomTolerance = 24;
    static constexpr qreal wheelThreshold = 0.5;
    static constexpr qreal initialScrollViewHeight = 600;

    // `anchor` is a widget at the end of the area's content; both outlive this object.
    AutoScroll(QScrollArea& area, QWidget& anchor, QObject* parent = nullptr);
    ~AutoScroll() override;

    // How far a wheel event moves the content towards its top, in points; negative is downwards.
    static qreal upwardScrollDelta(const QWheelEvent& event);

    bool shouldAutoScroll() const { return m_shouldAutoScroll; }
    bool isProgrammaticScrolling() const { return m_isProgrammaticScrolling; }
    bool isStreaming() const { return m_isStreaming; }
    // The last non-zero height of the visible region.
    qreal scrollViewHeight() const { return m_scrollViewHeight; }
    // The application-wide wheel monitor exists while the scroll area is shown.
    bool isWheelMonitorInstalled() const { return m_wheelMonitor != nullptr; }

    // An analysis started (following again, and a scroll to the end shortly) or ended.
    void setStreaming(bool isStreaming);
    // Follow again, as for another startup.
    void follow()
    {
        m_shouldAutoScroll = true;
        m_followsAfterEnd = false;
    }
    // Back to the top at once, any running scroll stopped (another startup's content).
    void jumpToTop();

public slots:
    // The content got taller: keep its end in view while following a streaming analysis.
    void contentGrew();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scrollToBottom(int durationMs);
    int bottomScrollValue() const;
    void handleWheel(const QWheelEvent& event);
    void userScrolledAway();
    void observeAnchor();
    void anchorPositionChanged(int position);

    QScrollArea& m_area;
    QWidget& m_anchor;

    bool m_isStreaming = false;
    // Followed to the end of the last stream, and the user has not scrolled since.
    bool m_followsAfterEnd = false;
    bool m_shouldAutoScroll = true;
    bool m_isProgrammaticScrolling = false;
    qreal m_scrollViewHeight = initialScrollViewHeight;
    std::optional<int> m_anchorPosition;
    std::unique_ptr<WheelMonitor> m_wheelMonitor;

    QVariantAnimation m_scroll;
    int m_scrollFrom = 0;
};
