#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

// A notice on the desktop, outside any window: through the freedesktop notification service on
// the session bus where there is one, else a balloon from a tray icon where the system has a tray,
// else nowhere. Nothing waits for the desktop: the bus call is sent and its answer read later.
class DesktopNotifier final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    explicit DesktopNotifier(QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void notify(const QString& title, const QString& body);

signals:
    // The service took the notice (its number), or the tray showed it.
    void shown();
    // No way to show it was found.
    void unavailable();

private:
    void notifyThroughTray(const QString& title, const QString& body);

    QSystemTrayIcon* m_tray = nullptr; // made on first use
};
