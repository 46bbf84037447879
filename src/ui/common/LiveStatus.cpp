#include "common/LiveStatus.h"

#include <QAccessible>

using namespace Qt::StringLiterals;

LiveStatus::LiveStatus(QWidget* parent)
    : QLabel(parent)
{
    setObjectName(u"liveStatus"_s);
    setTextFormat(Qt::PlainText);
    // Shown, so that it is part of the accessible tree, but out of sight.
    setFixedSize(1, 1);
    setFocusPolicy(Qt::NoFocus);
}

LiveStatus::~LiveStatus() = default;

void LiveStatus::announce(const QString& text)
{
    setText(text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(this, text);
    QAccessible::updateAccessibility(&announcement);
#else
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
#endif
    emit announced(text);
}

void LiveStatus::paintEvent(QPaintEvent* /*event*/)
{ }
