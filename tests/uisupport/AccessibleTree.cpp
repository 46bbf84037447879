#include "AccessibleTree.h"

#include <QAbstractItemView>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace AccessibleTree {

namespace {

bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTab:
    case QAccessible::PageTabList:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

} // namespace

void refresh(QAbstractItemView& view)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    if (QAccessibleTableInterface* table = accessible ? accessible->tableInterface() : nullptr) {
        QAccessibleTableModelChangeEvent reset(&view, QAccessibleTableModelChangeEvent::ModelReset);
        table->modelChange(&reset);
    }
}

QList<QAccessibleInterface*> walk(QAccessibleInterface* root)
{
    QList<QAccessibleInterface*> found;
    if (!root || root->state().invisible) {
        return found;
    }
    found.append(root);
    // A web page's tree is the engine's, rebuilt as the page settles: its interfaces may go at any
    // turn of the loop, and it holds the page's text, not the window's controls.
    if (const QObject* object = root->object(); object && object->inherits("QWebEngineView")) {
        return found;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        found.append(walk(root->child(i)));
    }
    return found;
}

namespace {

// The window's tree as a screen reader would find it now. Without one, Qt does not tell item views'
// accessible tables of model changes: their cached rows may be gone, so they are told first.
QList<QAccessibleInterface*> walkWindow(QWidget& window)
{
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        refresh(*view);
    }
    return walk(QAccessible::queryAccessibleInterface(&window));
}

} // namespace

QStringList unnamedControls(QWidget& window)
{
    QStringList unnamed;
    for (QAccessibleInterface* element : walkWindow(window)) {
        // Whatever Tab stops at is read out too, a scroll area as much as a button.
        const bool stop = isInteractive(element->role()) || element->state().focusable;
        if (!stop || !element->text(QAccessible::Name).trimmed().isEmpty()) {
            continue;
        }
        const QObject* object = element->object();
        unnamed << u"%1 %2 (%3)"_s.arg(int(element->role()))
                       .arg(object ? object->objectName() : u"-"_s,
                           object ? QString::fromLatin1(object->metaObject()->className()) : u"-"_s);
    }
    return unnamed;
}

QStringList controlNames(QWidget& window)
{
    QStringList names;
    for (QAccessibleInterface* element : walkWindow(window)) {
        if (isInteractive(element->role())) {
            names << element->text(QAccessible::Name);
        }
    }
    return names;
}

} // namespace AccessibleTree
