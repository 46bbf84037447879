#pragma once

#include "common/ServerAddress.h"
#include "settings/InterfaceLanguage.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class AppSettings;
class ModelOptionsView;
class OllamaManager;
class QComboBox;
class QCompleter;
class QLabel;
class QLineEdit;
class QPushButton;
class QStringListModel;
class QVBoxLayout;
class SectionCard;

// The content of the settings window: the API key, the model with its options, the analysis and
// interface languages and the server addresses. Every edit is stored at once; every control follows
// changes made elsewhere. The model field offers the names of the models installed on the
// configured server.
class SettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    SettingsView(AppSettings& settings, OllamaManager& ollama, QWidget* parent = nullptr);

    static constexpr int fixedWidth = 500;
    static constexpr int fixedHeight = 580;

    // The model names last fetched from the server; empty when it could not be reached.
    QStringList modelNames() const;

signals:
    // A model-list request ended, with names or without.
    void modelNamesUpdated();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct AddressField
    {
        QLineEdit* field = nullptr;
        QLabel* problem = nullptr;
    };

    QWidget* buildApiSection();
    QWidget* buildModelSection();
    QWidget* buildPreferencesSection();
    QWidget* buildAddressSection();
    QLabel* addNote(QVBoxLayout& card, const QString& text);
    AddressField addAddressField(SectionCard& card, ServerAddress::Service service, const QString& name,
        const QString& example, void (AppSettings::*changed)(const QString&));
    QString storedAddress(ServerAddress::Service service) const;
    void storeAddress(ServerAddress::Service service, const QString& url);
    void showAddressProblem(
        const AddressField& address, ServerAddress::Service service, const QString& stored);

    void showLanguage(const QString& language);
    void showInterfaceLanguage(InterfaceLanguage::Setting language);
    void updateStorageLine();
    void fetchModelNames();
    void applyColors();

    AppSettings& m_settings;
    OllamaManager& m_ollama;
    QLineEdit* m_keyField = nullptr;
    QLabel* m_storageLine = nullptr;
    QPushButton* m_removePlainTextKey = nullptr;
    QLineEdit* m_modelField = nullptr;
    QStringListModel* m_modelNames = nullptr;
    QCompleter* m_completer = nullptr;
    ModelOptionsView* m_modelOptions = nullptr;
    QComboBox* m_language = nullptr;
    QComboBox* m_interfaceLanguage = nullptr;
    AddressField m_ollamaAddress;
    AddressField m_trustMRRAddress;
    QList<QLabel*> m_notes;
    QTimer m_fetchDelay;
    quint64 m_fetchGeneration = 0;
};
