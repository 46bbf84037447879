#pragma once

#include <QObject>
#include <QString>

#include <optional>

// One secret in the operating system's credential store (Secret Service, Keychain, Credential
// Manager) through QtKeychain. Everything is asynchronous; writes are serialised so that the value
// assigned last is the one that ends up stored, whatever order the store finishes jobs in.
class SecretStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SecretStore)

public:
    SecretStore(const QString& service, const QString& key, QObject* parent = nullptr);

    // Reports through loaded() (an absent entry loads as the empty string) or loadFailed().
    void load();

    // An empty value removes the entry. Reports once the last requested value is settled.
    void save(const QString& value);

    bool isSaving() const { return m_saving; }

signals:
    void loaded(const QString& value);
    void loadFailed(const QString& error);
    void saved();
    void saveFailed(const QString& error);

private:
    void startSave(const QString& value);
    void saveFinished(bool ok, const QString& error);

    QString m_service;
    QString m_key;
    bool m_saving = false;
    std::optional<QString> m_queued;
};
