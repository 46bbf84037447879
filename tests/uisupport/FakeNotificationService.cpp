#include "FakeNotificationService.h"

using namespace Qt::StringLiterals;

namespace {

const QString connectionName = u"fake-notification-service"_s;
const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

} // namespace

FakeNotificationService::FakeNotificationService()
    : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
    m_registered = m_bus.isConnected()
        && m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots)
        && m_bus.registerService(serviceName);
}

FakeNotificationService::~FakeNotificationService()
{
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
    QDBusConnection::disconnectFromBus(connectionName);
}

uint FakeNotificationService::Notify(const QString& appName, uint replacesId, const QString& appIcon,
    const QString& summary, const QString& body, const QStringList& actions, const QVariantMap& hints,
    int expireTimeout)
{
    m_calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    emit notified();
    return static_cast<uint>(m_calls.size());
}
