#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

// Keeps the texts of a widget that someone else fills (a plain window, one of Qt's dialogs) in the
// interface's language: sets them at once, and again whenever the language changes, which the
// widget passes on to its children such as this one.
class LanguageFollower final : public QObject
{
    Q_DISABLE_COPY_MOVE(LanguageFollower)

public:
    static void follow(QWidget& widget, std::function<void()> retranslate)
    {
        new LanguageFollower(widget, std::move(retranslate));
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            m_retranslate();
        }
        return QObject::event(event);
    }

private:
    LanguageFollower(QWidget& widget, std::function<void()> retranslate)
        : QObject(&widget)
        , m_retranslate(std::move(retranslate))
    {
        m_retranslate();
    }

    std::function<void()> m_retranslate;
};
