#pragma once

#include <QColor>
#include <QString>

// The look of a push button drawn in our own colours (the card's tinted and filled buttons): one
// shape of style sheet, so every such button keeps its size when it takes the focus ring.
struct ButtonStyle
{
    QColor text;
    QColor background;
    QColor hover;
    QColor pressed;
    QColor border; // a 1-point edge; none when invalid
    QColor focusRing; // 2 points wide, inside the button's outer size
    int radius = 5;
    int paddingVertical = 3;
    int paddingHorizontal = 9;
    bool bold = false;

    QString styleSheet() const;

    // A bordered button tinted in one colour: its text, a light wash behind it and an edge.
    static ButtonStyle tinted(const QColor& colour, const QColor& focusRing);
};
