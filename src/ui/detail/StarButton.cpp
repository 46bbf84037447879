#include "detail/StarButton.h"

#include "common/Icons.h"
#include "common/Theme.h"

#include <QEvent>

using namespace Qt::StringLiterals;

StarButton::StarButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(u"starButton"_s);
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(20, 20));
    connect(this, &QToolButton::toggled, this, &StarButton::updateLook);
    updateLook();
}

StarButton::~StarButton() = default;

void StarButton::setStarred(bool starred)
{
    const QSignalBlocker quiet(this);
    setChecked(starred);
    updateLook();
}

void StarButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateLook();
    }
}

void StarButton::updateLook()
{
    const bool starred = isChecked();
    const QColor colour = starred ? Theme::color(Theme::Color::Orange, palette())
                                  : Theme::color(Theme::Color::Secondary, palette());
    setIcon(Icons::icon(starred ? u"star.fill" : u"star", colour, Icons::Weight::Bold));
    const QString name = starred ? tr("取消关注") : tr("关注此项目");
    setToolTip(name);
    setAccessibleName(name);
    setAccessibleDescription(starred ? tr("已在关注列表中") : tr("未在关注列表中"));
}
