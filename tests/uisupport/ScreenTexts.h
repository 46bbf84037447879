#pragma once

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// Everything a screen shows or tells assistive technology, for tests that check a secret never
// appears in clear: window titles, tips, accessible names, descriptions and values, label and
// button texts, and what each line edit displays.
namespace ScreenTexts {

inline QStringList collect(QWidget& root)
{
    QStringList texts;
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : std::as_const(widgets)) {
        texts << widget->windowTitle() << widget->toolTip() << widget->statusTip() << widget->whatsThis()
              << widget->accessibleName() << widget->accessibleDescription();
        if (QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget)) {
            texts << accessible->text(QAccessible::Name) << accessible->text(QAccessible::Value)
                  << accessible->text(QAccessible::Description);
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            texts << button->text();
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            texts << field->displayText() << field->placeholderText();
        } else if (auto* menu = qobject_cast<QComboBox*>(widget)) {
            for (int i = 0; i < menu->count(); ++i) {
                texts << menu->itemText(i);
            }
        }
    }
    return texts;
}

// The texts of the screen that contain `secret`, empty when none does.
inline QStringList containing(QWidget& root, const QString& secret)
{
    QStringList found;
    for (const QString& text : collect(root)) {
        if (text.contains(secret)) {
            found << text;
        }
    }
    return found;
}

} // namespace ScreenTexts
