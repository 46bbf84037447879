#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Receives the links a screen asks the system to open, for as long as it lives.
class LinkCatcher final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkCatcher)

public:
    explicit LinkCatcher(const QString& scheme)
        : m_scheme(scheme)
    {
        QDesktopServices::setUrlHandler(m_scheme, this, "open");
    }
    ~LinkCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};
