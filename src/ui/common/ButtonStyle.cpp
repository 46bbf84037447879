#include "common/ButtonStyle.h"

#include "common/Theme.h"

using namespace Qt::StringLiterals;

QString ButtonStyle::styleSheet() const
{
    constexpr int ringWidth = 2;
    const int borderWidth = border.isValid() ? 1 : 0;
    // The ring takes the place of the edge and of as much padding as it is wider.
    const int inset = ringWidth - borderWidth;
    const QString edge = border.isValid() ? u"1px solid %1"_s.arg(Theme::cssColor(border)) : u"none"_s;
    return uR"(QPushButton { color: %1; background: %2; border: %3; border-radius: %4px; padding: %5px %6px;%7 }
QPushButton:hover { background: %8; }
QPushButton:pressed { background: %9; }
QPushButton:focus { border: %10px solid %11; padding: %12px %13px; })"_s
        .arg(Theme::cssColor(text), Theme::cssColor(background), edge, QString::number(radius),
            QString::number(paddingVertical), QString::number(paddingHorizontal),
            bold ? u" font-weight: 600;"_s : QString(), Theme::cssColor(hover), Theme::cssColor(pressed))
        .arg(QString::number(ringWidth), Theme::cssColor(focusRing), QString::number(paddingVertical - inset),
            QString::number(paddingHorizontal - inset));
}

ButtonStyle ButtonStyle::tinted(const QColor& colour, const QColor& focusRing)
{
    ButtonStyle style;
    style.text = colour;
    style.background = Theme::withOpacity(colour, 0.1);
    style.hover = Theme::withOpacity(colour, 0.18);
    style.pressed = Theme::withOpacity(colour, 0.3);
    style.border = style.pressed;
    style.focusRing = focusRing;
    return style;
}
