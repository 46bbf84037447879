#include "common/LiveStatus.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

using namespace Qt::StringLiterals;

namespace {

// Read as a notification: screen readers speak one as it shows.
class LiveStatusAccessible final : public QAccessibleWidget
{
public:
    explicit LiveStatusAccessible(LiveStatus* status)
        : QAccessibleWidget(status, QAccessible::Notification)
    { }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<const LiveStatus*>(widget())->text()
                                      : QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(LiveStatus::staticMetaObject.className()) && object
        && object->isWidgetType()) {
        return new LiveStatusAccessible(static_cast<LiveStatus*>(object));
    }
    return nullptr;
}

} // namespace

LiveStatus::LiveStatus(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(u"liveStatus"_s);
    setTextFormat(Qt::PlainText);
    // Out of sight. Hidden while it has nothing to say: a notification is spoken whenever it
    // shows, an empty one as "notification", an old one again each time its window comes back.
    setFixedSize(1, 1);
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    setVisible(false);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietAfterMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        hide();
        clear();
    });
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled)
}

LiveStatus::~LiveStatus() = default;

void LiveStatus::announce(const QString& text)
{
    const bool wasShown = !isHidden();
    setText(text);
    m_quiet.start();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    Q_UNUSED(wasShown)
    show();
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#else
    // No announcement event here, and the Linux bridge passes no alert on: screen readers speak a
    // notification as it shows. One already shown is shown anew.
    if (wasShown && isVisible()) {
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    } else {
        show();
    }
#endif
    emit announced(text);
}

void LiveStatus::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // What was said has been said: the line goes quiet rather than stay readable in the old words.
    if (event->type() == QEvent::LanguageChange && m_quiet.isActive()) {
        m_quiet.stop();
        hide();
        clear();
    }
}

void LiveStatus::paintEvent(QPaintEvent* /*event*/)
{ }
