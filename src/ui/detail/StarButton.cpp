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
    updateStyle();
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
    // A style sheet of its own changes its palette again: that change needs nothing more.
    if (event->type() == QEvent::PaletteChange && !m_styling) {
        updateStyle();
        updateLook();
    } else if (event->type() == QEvent::LanguageChange) {
        updateLook(); // its name says whether it is on
    }
}

void StarButton::updateStyle()
{
    // The star alone says whether it is on: no pressed-in box behind it, a ring only for the focus.
    m_styling = true;
    const QPalette& p = palette();
    setStyleSheet(
        u"QToolButton { border: 1px solid transparent; border-radius: 5px; background: transparent; "
        u"padding: 2px; } QToolButton:hover { background: %1; } QToolButton:focus { border-color: %2; }"_s
            .arg(Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Primary, p), 0.06)),
                Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.6))));
    m_styling = false;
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
