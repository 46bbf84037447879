#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLineEdit;

// Two-way link between a line edit and one setting. Every change of the field's text (typing,
// paste, undo, a chosen completion) goes to `write`; show() puts a value changed elsewhere into
// the field without echoing it back and without moving the user's cursor off the characters it
// was on. Owned by the field.
class TextFieldBinding final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextFieldBinding)

public:
    TextFieldBinding(QLineEdit& field, std::function<void(const QString&)> write);

    // Where `position` in `before` lands once the text is `after`: the end stays the end,
    // positions in the unchanged head stay, positions in the unchanged tail keep their distance
    // from the end, positions inside the replaced part go to its end.
    static int mapPosition(const QString& before, const QString& after, int position);

public slots:
    void show(const QString& value);

private:
    QLineEdit& m_field;
    std::function<void(const QString&)> m_write;
    bool m_showing = false;
};
