#include "app/DesktopNotifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

#ifdef QUARNEL_HAS_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>
#endif

using namespace Qt::StringLiterals;

DesktopNotifier::DesktopNotifier(QObject* parent)
    : QObject(parent)
{ }

DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::notify(const QString& title, const QString& body)
{
#ifdef QUARNEL_HAS_DBUS
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
            u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"Notify"_s);
        // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server's).
        call << QApplication::applicationDisplayName() << 0U << u"dialog-information"_s << title << body
             << QStringList() << QVariantMap() << -1;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, title, body] {
            watcher->deleteLater();
            // No service on this bus (a desktop without one): the tray, if there is one.
            if (QDBusPendingReply<uint>(*watcher).isError()) {
                notifyThroughTray(title, body);
            } else {
                emit shown();
            }
        });
        return;
    }
#endif
    notifyThroughTray(title, body);
}

void DesktopNotifier::notifyThroughTray(const QString& title, const QString& body)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
        emit unavailable();
        return;
    }
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(QApplication::windowIcon(), this);
        m_tray->setToolTip(QApplication::applicationDisplayName());
    }
    // A balloon needs its icon on show; it stays only while there is something to say.
    m_tray->show();
    m_tray->showMessage(title, body, QSystemTrayIcon::Information);
    emit shown();
}
