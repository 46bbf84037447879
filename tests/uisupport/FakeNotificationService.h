#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The desktop's notification service, on a connection of its own to the test's private session
// bus: it takes the name org.freedesktop.Notifications and records every Notify call.
class FakeNotificationService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FakeNotificationService)
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };

    FakeNotificationService();
    ~FakeNotificationService() override;

    // The name is held and the object answers.
    bool isRegistered() const { return m_registered; }
    const QList<Call>& calls() const { return m_calls; }

public slots:
    // NOLINTNEXTLINE(readability-identifier-naming): the service's method name on the bus.
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);

signals:
    void notified();

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QList<Call> m_calls;
};
