#include "common/FocusChain.h"

#include <QList>
#include <QWidget>

namespace FocusChain {

namespace {

// The widgets of a subtree that take the focus, in its own chain's order: Qt moves one widget at
// a time, and only one that takes the focus.
QList<QWidget*> chainOf(QWidget* root)
{
    QList<QWidget*> chain;
    for (QWidget* w = root; w == root || root->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus) {
            chain.append(w);
        }
    }
    return chain;
}

} // namespace

void placeAfter(QWidget* before, QWidget* moved)
{
    const QList<QWidget*> ahead = chainOf(before);
    if (ahead.isEmpty()) {
        return;
    }
    QWidget* previous = ahead.constLast();
    for (QWidget* w : chainOf(moved)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

} // namespace FocusChain
