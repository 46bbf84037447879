#include "detail/DetailView.h"

#include "common/BidiIsolation.h"
#include "common/Theme.h"
#include "common/WebLink.h"
#include "detail/AIInsightCard.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int contentPadding = 20;
constexpr int contentSpacing = 20;
// A wheel notch (120 eighths of a degree) scrolls this many pixels per line of the system setting;
// QScrollArea's own line step.
constexpr qreal pixelsPerWheelLine = 20;

} // namespace

// Sees every wheel event of the application while installed, and never takes one.
class DetailView::ScrollMonitor final : public QObject
{
public:
    explicit ScrollMonitor(DetailView& pane)
        : m_pane(pane)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ScrollMonitor() override { QCoreApplication::instance()->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(ScrollMonitor)

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel) {
            m_pane.handleScrollWheel(*static_cast<QWheelEvent*>(event));
        }
        return false;
    }

private:
    DetailView& m_pane;
};

DetailView::DetailView(AppViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);

    m_hint = new QLabel(tr("请从左侧选择一个项目"));
    m_hint->setObjectName(u"detailHint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setFont(Theme::font(Theme::Font::Title2));
    m_pages->addWidget(m_hint);
    m_pages->addWidget(buildContent());

    m_scroll.setStartValue(0.0);
    m_scroll.setEndValue(1.0);
    m_scroll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& progress) {
        // The end is read on every frame: the content may still be growing while the scroll runs.
        const int target = bottomScrollValue();
        m_scrollArea->verticalScrollBar()->setValue(
            m_scrollFrom + qRound((target - m_scrollFrom) * progress.toReal()));
    });

    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, &DetailView::showSelection);
    connect(&m_viewModel, &AppViewModel::isAILoadingChanged, this, &DetailView::analysisLoadingChanged);
    showSelection();
    updateColours();
}

DetailView::~DetailView() = default;

QWidget* DetailView::buildContent()
{
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(u"detailScrollArea"_s);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_scrollArea->installEventFilter(this);
    m_scrollArea->viewport()->installEventFilter(this);

    m_content = new QWidget;
    m_content->setObjectName(u"detailContent"_s);
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_contentLayout->setSpacing(contentSpacing);

    auto* header = new QHBoxLayout;
    m_name = new QLabel;
    m_name->setObjectName(u"startupName"_s);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont title = Theme::font(Theme::Font::LargeTitle);
    title.setBold(true);
    m_name->setFont(title);
    m_link = new QLabel;
    m_link->setObjectName(u"websiteLink"_s);
    m_link->setTextFormat(Qt::RichText);
    m_link->setFont(Theme::font(Theme::Font::Subheadline));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_link->setFocusPolicy(Qt::StrongFocus);
    m_link->setAccessibleName(tr("访问官网"));
    // The link's text carries no address of the record; the checked URL is opened.
    m_link->setText(u"<a href=\"website\">"_s + tr("访问官网 ↗").toHtmlEscaped() + u"</a>"_s);
    connect(m_link, &QLabel::linkActivated, this, [this] {
        if (m_website) {
            QDesktopServices::openUrl(*m_website);
        }
    });
    // The link follows the name; a long name wraps beside it rather than pushing it away.
    header->addWidget(m_name, 1, Qt::AlignVCenter);
    header->addWidget(m_link, 0, Qt::AlignVCenter);
    header->addStretch(0);
    m_contentLayout->addLayout(header);

    m_description = new QLabel;
    m_description->setObjectName(u"startupDescription"_s);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_contentLayout->addWidget(m_description);

    m_divider = new QFrame;
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Plain);
    m_divider->setFixedHeight(1);
    m_contentLayout->addWidget(m_divider);

    // The card goes in here, before the anchor (showStartup).
    m_anchor = new QWidget;
    m_anchor->setObjectName(u"aiInsightBottomAnchor"_s);
    m_anchor->setFixedHeight(1);
    m_anchor->installEventFilter(this);
    m_contentLayout->addWidget(m_anchor);
    m_contentLayout->addStretch(1);

    m_content->installEventFilter(this);
    m_scrollArea->setWidget(m_content);

    // The scroll bar and the keys move the content as well as the wheel. Taking hold of the bar, or
    // moving up with it or a key, is the user's own choice even while a follow-scroll runs: the
    // pane lets go rather than pulling the content back from under the pointer.
    QScrollBar* bar = m_scrollArea->verticalScrollBar();
    connect(bar, &QScrollBar::sliderPressed, this, &DetailView::userScrolledAway);
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar](int action) {
        const bool upwards = action == QAbstractSlider::SliderSingleStepSub
            || action == QAbstractSlider::SliderPageStepSub || action == QAbstractSlider::SliderToMinimum
            || (action == QAbstractSlider::SliderMove && bar->isSliderDown()
                && bar->sliderPosition() < bar->value());
        if (upwards) {
            userScrolledAway();
        }
    });
    return m_scrollArea;
}

AIInsightCard* DetailView::createCard(const Startup& startup)
{
    auto* card = new AIInsightCard(startup, m_viewModel);
    connect(card, &AIInsightCard::contentHeightChanged, this, &DetailView::followContentGrowth);
    return card;
}

qreal DetailView::upwardScrollDelta(const QWheelEvent& event)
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

void DetailView::showSelection()
{
    const std::optional<Startup>& selected = m_viewModel.selectedStartup();
    if (!selected) {
        m_shownSlug.reset();
        m_pages->setCurrentWidget(m_hint);
        return;
    }
    if (m_shownSlug && *m_shownSlug != selected->slug) {
        m_shouldAutoScroll = true;
    }
    m_shownSlug = selected->slug;
    showStartup(*selected);
    m_pages->setCurrentWidget(m_scrollArea);
}

void DetailView::showStartup(const Startup& startup)
{
    m_name->setText(BidiIsolation::isolate(startup.name));
    m_name->setMaximumWidth(QFontMetrics(m_name->font()).horizontalAdvance(startup.name) + 2);
    m_website = WebLink::httpUrl(startup.website);
    m_link->setVisible(m_website.has_value());
    m_link->setToolTip(m_website ? m_website->toDisplayString() : QString());
    m_description->setText(BidiIsolation::isolate(startup.description.value_or(tr("暂无描述"))));

    if (!m_card || m_card->slug() != startup.slug) {
        if (m_card) {
            m_contentLayout->removeWidget(m_card);
            m_card->hide();
            m_card->deleteLater();
        }
        m_card = createCard(startup);
        m_contentLayout->insertWidget(m_contentLayout->indexOf(m_anchor), m_card);
        // Another startup starts at its top.
        m_scroll.stop();
        m_scrollArea->verticalScrollBar()->setValue(0);
    }
}

void DetailView::followContentGrowth()
{
    if (!m_viewModel.isAILoading() || !m_shouldAutoScroll) {
        return;
    }
    scrollToBottom(followScrollMs);
}

int DetailView::bottomScrollValue() const
{
    // The anchor's bottom edge on the bottom edge of the visible region.
    const int anchorBottom = m_anchor->geometry().bottom() + 1;
    const int target = anchorBottom - m_scrollArea->viewport()->height();
    return std::clamp(target, 0, m_scrollArea->verticalScrollBar()->maximum());
}

void DetailView::scrollToBottom(int durationMs)
{
    m_isProgrammaticScrolling = true;
    m_scroll.stop();
    m_scrollFrom = m_scrollArea->verticalScrollBar()->value();
    m_scroll.setDuration(durationMs);
    m_scroll.start();
    // Each scroll lowers the flag on its own schedule, also while a later one is still running.
    QTimer::singleShot(durationMs + scrollSettleMs, this, [this] { m_isProgrammaticScrolling = false; });
}

void DetailView::analysisLoadingChanged(bool isLoading)
{
    if (!isLoading) {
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

void DetailView::handleScrollWheel(const QWheelEvent& event)
{
    if (m_viewModel.isAILoading() && !m_isProgrammaticScrolling
        && upwardScrollDelta(event) > wheelThreshold) {
        m_shouldAutoScroll = false;
        // An earlier scroll's reset can lower the flag while a later scroll still runs: the user
        // takes over from it rather than being pulled back to the end.
        m_scroll.stop();
    }
}

void DetailView::userScrolledAway()
{
    if (m_viewModel.isAILoading()) {
        m_shouldAutoScroll = false;
        m_scroll.stop();
    }
}

void DetailView::anchorPositionChanged(qreal position)
{
    // While the user holds the scroll bar, the content stays where the user puts it.
    if (!m_viewModel.isAILoading() || m_shouldAutoScroll || m_isProgrammaticScrolling
        || m_scrollArea->verticalScrollBar()->isSliderDown()) {
        return;
    }
    if (position <= m_scrollViewHeight + bottomTolerance) {
        m_shouldAutoScroll = true;
        scrollToBottom(followScrollMs);
    }
}

void DetailView::observeAnchor()
{
    // When the card grows, its new height is laid out before the scroll area makes the content
    // taller: for that moment the anchor sits where it will not stay. Wait for the resize.
    const int needed = m_content->hasHeightForWidth() ? m_content->heightForWidth(m_content->width())
                                                      : m_content->sizeHint().height();
    if (m_content->height() < needed) {
        return;
    }
    const int position = m_anchor->mapTo(m_scrollArea->viewport(), QPoint(0, 0)).y();
    if (m_anchorPosition == position) {
        return;
    }
    const bool first = !m_anchorPosition.has_value();
    m_anchorPosition = position;
    if (!first) {
        anchorPositionChanged(position);
    }
}

void DetailView::installScrollMonitor()
{
    if (!m_scrollMonitor) {
        m_scrollMonitor = std::make_unique<ScrollMonitor>(*this);
    }
}

void DetailView::removeScrollMonitor()
{
    m_scrollMonitor.reset();
}

bool DetailView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_scrollArea) {
        if (type == QEvent::Show) {
            installScrollMonitor();
        } else if (type == QEvent::Hide) {
            removeScrollMonitor();
            m_anchorPosition.reset();
        }
    } else if (watched == m_scrollArea->viewport()) {
        if (type == QEvent::Resize) {
            const int height = static_cast<QResizeEvent*>(event)->size().height();
            if (height > 0) {
                m_scrollViewHeight = height;
            }
            observeAnchor();
        }
    } else if (watched == m_content || watched == m_anchor) {
        if (type == QEvent::Move || type == QEvent::Resize) {
            observeAnchor();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DetailView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
}

void DetailView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    Theme::setPaletteColor(m_hint, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_description, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_divider, QPalette::WindowText, Theme::color(Theme::Color::Separator, current));
    Theme::setPaletteColor(m_link, QPalette::Link, Theme::color(Theme::Color::Blue, current));
}
