#pragma once

#include <QObject>
#include <QString>

#include <functional>

class AppSettings;
class QLineEdit;

// Two-way link between a line edit and one text setting, the one way every bound field of the
// setup screen and the settings window is wired:
// - the field starts with the setting's value;
// - every change of the field's text (typing, paste, undo, a chosen completion) goes to `write`;
// - a value changed elsewhere is shown in the field without echoing it back and without moving the
//   user's cursor off the characters it was on;
// - Return lets go of the field (what was typed is stored already).
// Owned by the field.
class TextFieldBinding final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFieldBinding)

public:
    using Read = QString (AppSettings::*)() const;
    using Changed = void (AppSettings::*)(const QString&);

    static TextFieldBinding* bind(QLineEdit& field, AppSettings& settings, Read read, Changed changed,
        std::function<void(const QString&)> write);

    // Where `position` in `before` lands once the text is `after`: the end stays the end,
    // positions in the unchanged head stay, positions in the unchanged tail keep their distance
    // from the end, positions inside the replaced part go to its end.
    static int mapPosition(const QString& before, const QString& after, int position);

public slots:
    void show(const QString& value);

private:
    TextFieldBinding(QLineEdit& field, std::function<void(const QString&)> write);

    QLineEdit& m_field;
    std::function<void(const QString&)> m_write;
    bool m_showing = false;
};
