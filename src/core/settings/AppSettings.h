#pragma once

#include "settings/InterfaceLanguage.h"
#include "settings/SavedWindow.h"

#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

class SecretStore;

// The user's preferences for the whole run. Every assignment is written through at once (also an
// equal one); change signals fire only on a real change. The API key is a secret and lives in the
// system's credential store, never in the preferences file.
class AppSettings final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppSettings)
    Q_PROPERTY(
        QString ollamaModelName READ ollamaModelName WRITE setOllamaModelName NOTIFY ollamaModelNameChanged)
    Q_PROPERTY(QString apiKey READ apiKey WRITE setApiKey NOTIFY apiKeyChanged)
    Q_PROPERTY(QString appLanguage READ appLanguage WRITE setAppLanguage NOTIFY appLanguageChanged)
    Q_PROPERTY(InterfaceLanguage::Setting interfaceLanguage READ interfaceLanguage WRITE setInterfaceLanguage
            NOTIFY interfaceLanguageChanged)
    Q_PROPERTY(
        QString trustMRRBaseURL READ trustMRRBaseURL WRITE setTrustMRRBaseURL NOTIFY trustMRRBaseURLChanged)
    Q_PROPERTY(QString ollamaBaseURL READ ollamaBaseURL WRITE setOllamaBaseURL NOTIFY ollamaBaseURLChanged)
    Q_PROPERTY(ApiKeyStorage apiKeyStorage READ apiKeyStorage NOTIFY apiKeyStorageChanged)
    Q_PROPERTY(bool hasPlainTextApiKey READ hasPlainTextApiKey NOTIFY hasPlainTextApiKeyChanged)
    Q_PROPERTY(
        Thinking ollamaThinking READ ollamaThinking WRITE setOllamaThinking NOTIFY ollamaThinkingChanged)
    Q_PROPERTY(int ollamaContextLength READ ollamaContextLength WRITE setOllamaContextLength NOTIFY
            ollamaContextLengthChanged)
    Q_PROPERTY(std::optional<double> ollamaTemperature READ ollamaTemperature WRITE setOllamaTemperature
            NOTIFY ollamaTemperatureChanged)
    Q_PROPERTY(std::optional<int> ollamaMaxAnswerTokens READ ollamaMaxAnswerTokens WRITE
            setOllamaMaxAnswerTokens NOTIFY ollamaMaxAnswerTokensChanged)

public:
    // Where the API key currently lives.
    enum class ApiKeyStorage {
        Loading, // the credential store has not answered yet
        CredentialStore, // the key is in the system's credential store
        MemoryOnly, // the store cannot be reached: the key lasts for this run only
    };
    Q_ENUM(ApiKeyStorage)

    // Whether the model is asked to reason before it answers; only a model that can reason is
    // asked at all.
    enum class Thinking {
        Auto, // not asked: the server's default
        On,
        Off,
    };
    Q_ENUM(Thinking)

    // The analysis prompt and a long answer need about this many tokens of context; most servers
    // give a smaller one by default.
    static constexpr int defaultContextLength = 8192;
    // Far beyond a full analysis, and a stop for a small model caught repeating itself: without a
    // limit the server goes on for as long as it is let.
    static constexpr int defaultMaxAnswerTokens = 8192;

    // What the settings take from the system; tests substitute their own.
    struct Environment
    {
        QStringList preferredLanguages;
        QString credentialService;

        static Environment system();
    };

    explicit AppSettings(QObject* parent = nullptr);
    explicit AppSettings(const Environment& environment, QObject* parent = nullptr);
    ~AppSettings() override;

    static QString defaultLanguage(const QStringList& preferredLanguages);

    // The word the preferences store for a thinking setting ("auto", "on", "off"), and back; a word
    // that names none reads as Auto.
    static QString thinkingName(Thinking thinking);
    static Thinking thinkingFromName(const QString& name);

    QString ollamaModelName() const { return m_ollamaModelName; }
    void setOllamaModelName(const QString& name);

    QString apiKey() const { return m_apiKey; }
    void setApiKey(const QString& key);

    // The language the analysis is written in ("zh", "en"); the interface's is separate.
    QString appLanguage() const { return m_appLanguage; }
    void setAppLanguage(const QString& language);

    // The language the interface speaks; read when a window opens.
    InterfaceLanguage::Setting interfaceLanguage() const { return m_interfaceLanguage; }
    void setInterfaceLanguage(InterfaceLanguage::Setting language);

    QString trustMRRBaseURL() const { return m_trustMRRBaseURL; }
    void setTrustMRRBaseURL(const QString& url);

    QString ollamaBaseURL() const { return m_ollamaBaseURL; }
    void setOllamaBaseURL(const QString& url);

    ApiKeyStorage apiKeyStorage() const { return m_apiKeyStorage; }

    // True while a write of the key to the credential store is in flight.
    bool isSavingApiKey() const;

    // True while the preferences file still holds a key in plain text, as older installs kept it.
    // It goes once the credential store holds the key or the user assigns one; without a store it
    // stays, in use, until removePlainTextApiKey().
    bool hasPlainTextApiKey() const { return m_hasPlainTextApiKey; }
    // Removes that copy from the preferences file. The key stays in use for this run.
    void removePlainTextApiKey();
    Thinking ollamaThinking() const { return m_ollamaThinking; }
    void setOllamaThinking(Thinking thinking);

    // The model's context length (num_ctx) in tokens, always positive.
    int ollamaContextLength() const { return m_ollamaContextLength; }
    void setOllamaContextLength(int tokens);

    // The sampling temperature; absent: the model's own.
    std::optional<double> ollamaTemperature() const { return m_ollamaTemperature; }
    void setOllamaTemperature(std::optional<double> temperature);

    // The longest answer asked for (num_predict), in tokens, always positive; absent: unlimited.
    std::optional<int> ollamaMaxAnswerTokens() const { return m_ollamaMaxAnswerTokens; }
    void setOllamaMaxAnswerTokens(std::optional<int> tokens);

    // The main windows open when the application last ended, to open again as they were.
    QList<SavedWindow> savedWindows() const;
    void setSavedWindows(const QList<SavedWindow>& windows);

signals:
    void ollamaModelNameChanged(const QString& name);
    void apiKeyChanged(const QString& key);
    void appLanguageChanged(const QString& language);
    void interfaceLanguageChanged(InterfaceLanguage::Setting language);
    void trustMRRBaseURLChanged(const QString& url);
    void ollamaBaseURLChanged(const QString& url);
    void apiKeyStorageChanged(AppSettings::ApiKeyStorage storage);
    void hasPlainTextApiKeyChanged(bool hasPlainTextApiKey);
    // The credential store has answered the last write of the key, successfully or not.
    void apiKeySaveSettled();
    void ollamaThinkingChanged(AppSettings::Thinking thinking);
    void ollamaContextLengthChanged(int tokens);
    void ollamaTemperatureChanged(std::optional<double> temperature);
    void ollamaMaxAnswerTokensChanged(std::optional<int> tokens);

private:
    void assign(QString& field, const QString& value, const QString& key,
        void (AppSettings::*changed)(const QString&));
    void applyApiKey(const QString& key);
    void setApiKeyStorage(ApiKeyStorage storage);
    void onSaved();
    void onSaveFailed();

    QSettings m_preferences;
    SecretStore* m_secretStore;
    QString m_ollamaModelName;
    QString m_apiKey;
    QString m_appLanguage;
    InterfaceLanguage::Setting m_interfaceLanguage = InterfaceLanguage::Setting::System;
    QString m_trustMRRBaseURL;
    QString m_ollamaBaseURL;
    ApiKeyStorage m_apiKeyStorage = ApiKeyStorage::Loading;
    bool m_apiKeyAssigned = false;
    bool m_hasPlainTextApiKey = false;
    Thinking m_ollamaThinking = Thinking::Auto;
    int m_ollamaContextLength = defaultContextLength;
    std::optional<double> m_ollamaTemperature;
    std::optional<int> m_ollamaMaxAnswerTokens = defaultMaxAnswerTokens;
};
