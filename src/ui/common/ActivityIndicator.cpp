/*
 * Draws a spinner of eight spokes that advances one spoke every 125 ms while the widget is shown,
 * and reports itself to assistive technology as a busy progress bar. Showing starts the step timer
 * and hiding stops it, each announcing a busy change. The accessible state reads isAnimating, so
 * it follows the timer. The accessible name comes from spokenName, and paintSpinner draws into any
 * rectangle at any phase.
 */
#include "common/ActivityIndicator.h"

#include "common/Theme.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr int spokes = 8;
constexpr int turnMs = 1000;

// A progress indicator without a value, busy while it turns.
class ActivityIndicatorAccessible final : public QAccessibleWidget
{
public:
    explicit ActivityIndicatorAccessible(ActivityIndicator* indicator)
        : QAccessibleWidget(indicator, QAccessible::ProgressBar)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            return indicator()->spokenName();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Busy is read from the step timer, so it holds exactly while the widget is shown.
        state.busy = indicator()->isAnimating();
        state.animated = state.busy;
        return state;
    }

private:
    ActivityIndicator* indicator() const { return static_cast<ActivityIndicator*>(widget()); }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // The widget check makes the static_cast to a widget type sound.
    if (className == QLatin1String(ActivityIndicator::staticMetaObject.className()) && object
        && object->isWidgetType()) {
        return new ActivityIndicatorAccessible(static_cast<ActivityIndicator*>(object));
    }
    return nullptr;
}

} // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_step.setInterval(turnMs / spokes);
    connect(&m_step, &QTimer::timeout, this, [this] {
        // The lead wraps from 7 back to 0, going once round the circle per second.
        m_lead = (m_lead + 1) % spokes;
        update();
    });
    // A function-local static installs the factory with the first indicator only, however many are
    // built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
}

void ActivityIndicator::setDescribingLabel(QLabel* label)
{
    m_describingLabel = label;
}

QString ActivityIndicator::spokenName() const
{
    if (!accessibleName().isEmpty()) {
        return accessibleName();
    }
    if (m_describingLabel && !m_describingLabel->text().isEmpty()) {
        return m_describingLabel->text();
    }
    return tr("正在加载");
}

void ActivityIndicator::announceBusyChange()
{
    // Only the busy flag is marked as changed; tools then ask state(), which reads the timer.
    QAccessible::State changed;
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize ActivityIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

bool ActivityIndicator::isAnimating() const
{
    return m_step.isActive();
}

void ActivityIndicator::paintSpinner(QPainter& painter, const QRectF& rect, qreal phase, const QColor& color)
{
    const qreal side = std::min(rect.width(), rect.height());
    const QPointF centre = rect.center();
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal width = std::max(1.5, side / 9);
    // A phase of 0.5 gives lead 4, and the modulo turns a phase of 1.0 into spoke 0.
    const int lead = static_cast<int>(std::floor(phase * spokes)) % spokes;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < spokes; ++i) {
        // The leading spoke is darkest; the ones behind it fade out.
        const int behind = (lead - i + spokes) % spokes;
        QColor spoke = color;
        // Alpha falls linearly with distance behind the lead: behind 0 keeps full alpha, behind 7
        // keeps 20%.
        spoke.setAlphaF(static_cast<float>(color.alphaF() * (1.0 - 0.8 * behind / (spokes - 1))));
        QPen pen(spoke, width, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // Spoke 0 points straight up at −π/2, and the others follow clockwise, since screen y
        // grows downward.
        const qreal angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The line stops half a pen width short of the edge, so its round cap stays inside the
        // rectangle.
        painter.drawLine(centre + direction * inner, centre + direction * (outer - width / 2));
    }
    painter.restore();
}

void ActivityIndicator::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const qreal side = std::min(width(), height());
    const QRectF square((width() - side) / 2, (height() - side) / 2, side, side);
    paintSpinner(painter, square, static_cast<qreal>(m_lead) / spokes,
        Theme::color(Theme::Color::Secondary, palette()));
}

void ActivityIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The timer starts before the announcement, so a tool asking at once already finds the
    // indicator busy.
    m_step.start();
    announceBusyChange();
}

void ActivityIndicator::hideEvent(QHideEvent* event)
{
    // The timer stops first, so state() already reports not busy when tools ask after the
    // announcement.
    m_step.stop();
    announceBusyChange();
    QWidget::hideEvent(event);
}
