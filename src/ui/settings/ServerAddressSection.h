#pragma once

#include "common/ServerAddress.h"
#include "settings/SectionCard.h"

class AppSettings;
class FieldHeading;
class QLabel;
class QLineEdit;

// The settings window's server addresses, of the model server and of the TrustMRR service. Only
// an address the clients can use is stored; until the field holds one, the last usable address
// stays in force and a line under the field says why its text is not used.
class ServerAddressSection final : public SectionCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ServerAddressSection)

public:
    explicit ServerAddressSection(AppSettings& settings, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct AddressField
    {
        FieldHeading* heading = nullptr;
        QLineEdit* field = nullptr;
        QLabel* problem = nullptr;
    };

    AddressField addAddressField(
        ServerAddress::Service service, const QString& example, void (AppSettings::*changed)(const QString&));
    void retranslate();
    QString storedAddress(ServerAddress::Service service) const;
    void storeAddress(ServerAddress::Service service, const QString& url);
    void showAddressProblem(const AddressField& address, ServerAddress::Service service);
    void applyColors();

    AppSettings& m_settings;
    AddressField m_ollamaAddress;
    AddressField m_trustMRRAddress;
    QLabel* m_note = nullptr;
};
