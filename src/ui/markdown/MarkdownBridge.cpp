#include "markdown/MarkdownBridge.h"

MarkdownBridge::MarkdownBridge(QObject* parent)
    : QObject(parent)
{ }

void MarkdownBridge::setTheme(const QVariantMap& theme)
{
    if (theme == m_theme) {
        return;
    }
    m_theme = theme;
    emit themeChanged();
}

void MarkdownBridge::ready()
{
    emit readyReceived();
}

void MarkdownBridge::heightUpdated(const QJsonValue& height)
{
    if (height.isDouble()) {
        emit heightReceived(height.toDouble());
    }
}
