#pragma once

class QWidget;

namespace FocusChain {

// Moves the widgets of `moved` that take the focus, in their own order, to follow those of
// `before` in the window's Tab chain. Qt appends a widget created inside a shown window to the end
// of the chain, wherever it sits on screen.
void placeAfter(QWidget* before, QWidget* moved);

} // namespace FocusChain
