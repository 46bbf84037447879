#pragma once

#include <QJsonValue>
#include <QObject>
#include <QVariantMap>

// The host's side of the Markdown renderer page, published on the page's web channel as "bridge".
// The page calls ready() once it can render and heightUpdated() after each change of its content
// height; it reads the colours and text size from `theme` and follows its changes.
class MarkdownBridge final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkdownBridge)
    Q_PROPERTY(QVariantMap theme READ theme NOTIFY themeChanged)

public:
    explicit MarkdownBridge(QObject* parent = nullptr);

    QVariantMap theme() const { return m_theme; }
    void setTheme(const QVariantMap& theme);

public slots:
    void ready();
    // Anything but a number is ignored.
    void heightUpdated(const QJsonValue& height);

signals:
    void themeChanged();
    void readyReceived();
    void heightReceived(double height);

private:
    QVariantMap m_theme;
};
