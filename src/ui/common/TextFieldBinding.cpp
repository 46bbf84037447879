#include "common/TextFieldBinding.h"

#include "settings/AppSettings.h"

#include <QLineEdit>

#include <algorithm>

TextFieldBinding::TextFieldBinding(QLineEdit& field, std::function<void(const QString&)> write)
    : QObject(&field)
    , m_field(field)
    , m_write(std::move(write))
{
    connect(&m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing) {
            m_write(text);
        }
    });
    connect(&m_field, &QLineEdit::returnPressed, this, [this] { m_field.clearFocus(); });
}

TextFieldBinding* TextFieldBinding::bind(QLineEdit& field, AppSettings& settings, Read read, Changed changed,
    std::function<void(const QString&)> write)
{
    field.setText((settings.*read)());
    auto* binding = new TextFieldBinding(field, std::move(write));
    connect(&settings, changed, binding, &TextFieldBinding::show);
    return binding;
}

int TextFieldBinding::mapPosition(const QString& before, const QString& after, int position)
{
    const auto shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head)) {
        ++head;
    }
    qsizetype tail = 0;
    while (
        tail < shorter - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) {
        ++tail;
    }
    if (position >= before.size()) {
        return static_cast<int>(after.size());
    }
    if (position <= head) {
        return position;
    }
    if (position >= before.size() - tail) {
        return static_cast<int>(after.size() - (before.size() - position));
    }
    return static_cast<int>(after.size() - tail);
}

void TextFieldBinding::show(const QString& value)
{
    const QString before = m_field.text();
    if (before == value) {
        return;
    }
    const bool hadSelection = m_field.hasSelectedText();
    const int anchor = hadSelection
        ? (m_field.cursorPosition() == m_field.selectionStart() ? m_field.selectionEnd()
                                                                : m_field.selectionStart())
        : m_field.cursorPosition();
    const int cursor = m_field.cursorPosition();

    m_showing = true;
    m_field.setText(value);
    m_showing = false;

    const int newCursor = mapPosition(before, value, cursor);
    const int newAnchor = mapPosition(before, value, anchor);
    if (hadSelection && newAnchor != newCursor) {
        m_field.setSelection(newAnchor, newCursor - newAnchor);
    } else {
        m_field.setCursorPosition(newCursor);
    }
}
