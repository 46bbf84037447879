#pragma once

#include <QAccessible>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

// What assistive technology finds in a window, read through Qt's accessibility interfaces as a
// screen reader's bridge reads them.
namespace AccessibleTree {

// Forgets the rows an item view's accessible interface keeps, as Qt does on a model change when a
// screen reader is running (offscreen, accessibility is never active, so nothing else does).
void refresh(QAbstractItemView& view);

// Every interface under `root` (itself included), depth first; invisible ones are left out.
QList<QAccessibleInterface*> walk(QAccessibleInterface* root);

// The controls and Tab stops of the window that have no name, as "role objectName (class)".
QStringList unnamedControls(QWidget& window);
// The names of the interactive elements a screen reader reaches in the window.
QStringList controlNames(QWidget& window);

} // namespace AccessibleTree
