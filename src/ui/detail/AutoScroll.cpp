#include "detail/AutoScroll.h"

#include "detail/WheelMonitor.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

// A wheel notch (120 eighths of a degree) scrolls this many pixels per line of the system setting;
// QScrollArea's own line step.
constexpr qreal pixelsPerWheelLine = 20;

} // namespace

AutoScroll::AutoScroll(QScrollArea& area, QWidget& anchor, QObject* parent)
    : QObject(parent)
    , m_area(area)
    , m_anchor(anchor)
{
    m_scroll.setStartValue(0.0);
    m_scroll.setEndValue(1.0);
    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        // The end is read on every frame: the content may still be growing while the scroll runs.
        const int target = bottomScrollValue();
        m_area.verticalScrollBar()->setValue(
            m_scrollFrom + qRound((target - m_scrollFrom) * progress.toReal()));
    });

    m_area.installEventFilter(this);
    m_area.viewport()->installEventFilter(this);
    if (QWidget* content = m_area.widget()) {
        content->installEventFilter(this);
    }
    m_anchor.installEventFilter(this);

    // The scroll bar and the keys move the content as well as the wheel. Taking hold of the bar, or
    // moving up with it or a key, is the user's own choice even while a follow-scroll runs: the
    // pane lets go rather than pulling the content back from under the pointer.
    QScrollBar* bar = m_area.verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, &AutoScroll::userScrolledAway);
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        const bool upwards = action == QAbstractSlider::SliderSingleStepSub
            || action == QAbstractSlider::SliderPageStepSub || action == QAbstractSlider::SliderToMinimum
            || (action == QAbstractSlider::SliderMove && bar->isSliderDown()
                && bar->sliderPosition() < bar->value());
        if (upwards) {
            userScrolledAway();
        }
    });
}

AutoScroll::~AutoScroll() = default;

qreal AutoScroll::upwardScrollDelta(const QWheelEvent& event)
{
    // Positive y is a movement towards the top of the content for both deltas. A touchpad reports
    // the distance in pixels, which are points here. A wheel reports eighths of a degree, 120 to the
    // notch, and a notch scrolls the system's number of lines; the same distance in points.
    if (!event.pixelDelta().isNull()) {
        return event.pixelDelta().y();
    }
    const int lines = std::max(1, QApplication::wheelScrollLines());
    return event.angleDelta().y() / 120.0 * lines * pixelsPerWheelLine;
}

void AutoScroll::setStreaming(bool isStreaming)
{
    m_isStreaming = isStreaming;
    m_followsAfterEnd = !isStreaming && m_shouldAutoScroll;
    if (!isStreaming) {
        m_isProgrammaticScrolling = false;
        return;
    }
    m_shouldAutoScroll = true;
    QTimer::singleShot(startScrollDelayMs, this, [this] {
        if (m_shouldAutoScroll) {
            scrollToBottom(startScrollMs);
        }
    });
}

void AutoScroll::jumpToTop()
{
    m_followsAfterEnd = false;
    m_scroll.stop();
    m_area.verticalScrollBar()->setValue(0);
}

void AutoScroll::contentGrew()
{
    if (!(m_isStreaming || m_followsAfterEnd) || !m_shouldAutoScroll) {
        return;
    }
    scrollToBottom(followScrollMs);
}

int AutoScroll::bottomScrollValue() const
{
    // The anchor's bottom edge on the bottom edge of the visible region.
    const int anchorBottom = m_anchor.geometry().bottom() + 1;
    const int target = anchorBottom - m_area.viewport()->height();
    return std::clamp(target, 0, m_area.verticalScrollBar()->maximum());
}

void AutoScroll::scrollToBottom(int durationMs)
{
    m_isProgrammaticScrolling = true;
    m_scroll.stop();
    m_scrollFrom = m_area.verticalScrollBar()->value();
    m_scroll.setDuration(durationMs);
    m_scroll.start();
    // Each scroll lowers the flag on its own schedule, also while a later one is still running.
    QTimer::singleShot(durationMs + scrollSettleMs, this, [this] { m_isProgrammaticScrolling = false; });
}

void AutoScroll::handleWheel(const QWheelEvent& event)
{
    if ((m_isStreaming || m_followsAfterEnd) && !m_isProgrammaticScrolling
        && upwardScrollDelta(event) > wheelThreshold) {
        m_shouldAutoScroll = false;
        m_followsAfterEnd = false;
        // An earlier scroll's reset can lower the flag while a later scroll still runs: the user
        // takes over from it rather than being pulled back to the end.
        m_scroll.stop();
    }
}

void AutoScroll::userScrolledAway()
{
    if (m_isStreaming || m_followsAfterEnd) {
        m_shouldAutoScroll = false;
        m_followsAfterEnd = false;
        m_scroll.stop();
    }
}

void AutoScroll::anchorPositionChanged(int position)
{
    // While the user holds the scroll bar, the content stays where the user puts it.
    if (!m_isStreaming || m_shouldAutoScroll || m_isProgrammaticScrolling
        || m_area.verticalScrollBar()->isSliderDown()) {
        return;
    }
    if (position <= m_scrollViewHeight + bottomTolerance) {
        m_shouldAutoScroll = true;
        scrollToBottom(followScrollMs);
    }
}

void AutoScroll::observeAnchor()
{
    // When the content grows, its new height is laid out before the scroll area makes the content
    // taller: for that moment the anchor sits where it will not stay. Wait for the resize.
    if (const QWidget* content = m_area.widget()) {
        const int needed = content->hasHeightForWidth() ? content->heightForWidth(content->width())
                                                        : content->sizeHint().height();
        if (content->height() < needed) {
            return;
        }
    }
    const int position = m_anchor.mapTo(m_area.viewport(), QPoint(0, 0)).y();
    if (m_anchorPosition == position) {
        return;
    }
    const bool first = !m_anchorPosition.has_value();
    m_anchorPosition = position;
    if (!first) {
        anchorPositionChanged(position);
    }
}

bool AutoScroll::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_area) {
        // Wheels are watched only while the content is on screen.
        if (type == QEvent::Show && !m_wheelMonitor) {
            m_wheelMonitor
                = std::make_unique<WheelMonitor>([this](const QWheelEvent& wheel) { handleWheel(wheel); });
        } else if (type == QEvent::Hide) {
            m_wheelMonitor.reset();
            m_anchorPosition.reset();
        } else if (type == QEvent::Resize && m_isStreaming && m_shouldAutoScroll) {
            // A shorter area (a bar below it, a smaller window) must not leave the end behind.
            scrollToBottom(followScrollMs);
        }
    } else if (watched == m_area.viewport()) {
        if (type == QEvent::Resize) {
            const int height = static_cast<QResizeEvent*>(event)->size().height();
            if (height > 0) {
                m_scrollViewHeight = height;
            }
            observeAnchor();
        }
    } else if (type == QEvent::Move || type == QEvent::Resize) {
        // The content or the anchor.
        observeAnchor();
    }
    return QObject::eventFilter(watched, event);
}
