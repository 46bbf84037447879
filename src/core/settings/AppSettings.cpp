#include "AppSettings.h"

#include "SecretStore.h"

#include <QLocale>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString modelNameKey = u"ollamaModelName"_s;
const QString apiKeyKey = u"trustMRRAPIKey"_s;
const QString languageKey = u"appLanguage"_s;
const QString interfaceLanguageKey = u"interfaceLanguage"_s;
const QString trustMRRBaseURLKey = u"trustMRRBaseURL"_s;
const QString ollamaBaseURLKey = u"ollamaBaseURL"_s;
const QString thinkingKey = u"ollamaThinking"_s;
const QString contextLengthKey = u"ollamaContextLength"_s;
const QString temperatureKey = u"ollamaTemperature"_s;
const QString maxAnswerTokensKey = u"ollamaMaxAnswerTokens"_s;
// Stored for no limit, so that a missing value keeps meaning the default.
const QString unlimitedWord = u"unlimited"_s;

// As stored: a word each, so the file reads well and a later value cannot be mistaken.
constexpr std::pair<AppSettings::Thinking, QLatin1StringView> thinkingNames[] = {
    {AppSettings::Thinking::Auto, "auto"_L1},
    {AppSettings::Thinking::On, "on"_L1},
    {AppSettings::Thinking::Off, "off"_L1},
};

// Values that are not what the preferences should hold read as the default.
AppSettings::Thinking storedThinking(const QSettings& preferences)
{
    return AppSettings::thinkingFromName(preferences.value(thinkingKey).toString());
}

int storedContextLength(const QSettings& preferences)
{
    bool ok = false;
    const int tokens = preferences.value(contextLengthKey).toInt(&ok);
    return ok && tokens > 0 ? tokens : AppSettings::defaultContextLength;
}

std::optional<double> storedTemperature(const QSettings& preferences)
{
    bool ok = false;
    const double temperature = preferences.value(temperatureKey).toDouble(&ok);
    return ok && std::isfinite(temperature) && temperature >= 0 ? std::optional(temperature) : std::nullopt;
}

std::optional<int> storedMaxAnswerTokens(const QSettings& preferences)
{
    const QVariant value = preferences.value(maxAnswerTokensKey);
    if (value.toString() == unlimitedWord) {
        return std::nullopt;
    }
    bool ok = false;
    const int tokens = value.toInt(&ok);
    return ok && tokens > 0 ? tokens : AppSettings::defaultMaxAnswerTokens;
}

QString storedString(const QSettings& preferences, const QString& key, const QString& fallback)
{
    const QVariant value = preferences.value(key);
    return value.isValid() ? value.toString() : fallback;
}

} // namespace

AppSettings::Environment AppSettings::Environment::system()
{
    return {QLocale::system().uiLanguages(), u"Quarnel"_s};
}

AppSettings::AppSettings(QObject* parent)
    : AppSettings(Environment::system(), parent)
{ }

AppSettings::AppSettings(const Environment& environment, QObject* parent)
    : QObject(parent)
    , m_preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s)
    , m_secretStore(new SecretStore(environment.credentialService, apiKeyKey, this))
{
    m_ollamaModelName = storedString(m_preferences, modelNameKey, u"gemma3:4b"_s);
    m_appLanguage = storedString(m_preferences, languageKey, defaultLanguage(environment.preferredLanguages));
    m_interfaceLanguage
        = InterfaceLanguage::settingFromName(m_preferences.value(interfaceLanguageKey).toString());
    m_trustMRRBaseURL = storedString(m_preferences, trustMRRBaseURLKey, u"https://trustmrr.com"_s);
    m_ollamaBaseURL = storedString(m_preferences, ollamaBaseURLKey, u"http://127.0.0.1:11434"_s);
    m_ollamaThinking = storedThinking(m_preferences);
    m_ollamaContextLength = storedContextLength(m_preferences);
    m_ollamaTemperature = storedTemperature(m_preferences);
    m_ollamaMaxAnswerTokens = storedMaxAnswerTokens(m_preferences);

    connect(m_secretStore, &SecretStore::loaded, this, [this](const QString& key) {
        if (!m_apiKeyAssigned) {
            applyApiKey(key);
            setApiKeyStorage(ApiKeyStorage::CredentialStore);
        }
    });
    connect(m_secretStore, &SecretStore::loadFailed, this, [this] {
        if (!m_apiKeyAssigned) {
            setApiKeyStorage(ApiKeyStorage::MemoryOnly);
        }
    });
    connect(m_secretStore, &SecretStore::saved, this, &AppSettings::onSaved);
    connect(m_secretStore, &SecretStore::saveFailed, this, &AppSettings::onSaveFailed);

    // Older installs kept the key in the preferences file: move it into the credential store. The
    // plaintext copy is removed only once the store holds it, so a missing store loses nothing.
    const QVariant legacyKey = m_preferences.value(apiKeyKey);
    if (legacyKey.isValid()) {
        m_apiKey = legacyKey.toString();
        m_hasPlainTextApiKey = !m_apiKey.isEmpty();
        m_secretStore->save(m_apiKey);
    } else {
        m_secretStore->load();
    }
}

AppSettings::~AppSettings() = default;

QString AppSettings::defaultLanguage(const QStringList& preferredLanguages)
{
    const QString first = preferredLanguages.isEmpty() ? u"en"_s : preferredLanguages.first();
    return first.startsWith(u"zh"_s, Qt::CaseSensitive) ? u"zh"_s : u"en"_s;
}

QString AppSettings::thinkingName(Thinking thinking)
{
    for (const auto& [value, name] : thinkingNames) {
        if (value == thinking) {
            return name;
        }
    }
    return u"auto"_s;
}

AppSettings::Thinking AppSettings::thinkingFromName(const QString& name)
{
    for (const auto& [value, word] : thinkingNames) {
        if (name == word) {
            return value;
        }
    }
    return Thinking::Auto;
}

void AppSettings::assign(
    QString& field, const QString& value, const QString& key, void (AppSettings::*changed)(const QString&))
{
    const bool differs = field != value;
    field = value;
    m_preferences.setValue(key, value);
    m_preferences.sync();
    if (differs) {
        emit(this->*changed)(value);
    }
}

void AppSettings::setOllamaModelName(const QString& name)
{
    assign(m_ollamaModelName, name, modelNameKey, &AppSettings::ollamaModelNameChanged);
}

void AppSettings::setAppLanguage(const QString& language)
{
    assign(m_appLanguage, language, languageKey, &AppSettings::appLanguageChanged);
}

void AppSettings::setInterfaceLanguage(InterfaceLanguage::Setting language)
{
    m_preferences.setValue(interfaceLanguageKey, InterfaceLanguage::settingName(language));
    m_preferences.sync();
    if (std::exchange(m_interfaceLanguage, language) != language) {
        emit interfaceLanguageChanged(language);
    }
}

void AppSettings::setTrustMRRBaseURL(const QString& url)
{
    assign(m_trustMRRBaseURL, url, trustMRRBaseURLKey, &AppSettings::trustMRRBaseURLChanged);
}

void AppSettings::setOllamaBaseURL(const QString& url)
{
    assign(m_ollamaBaseURL, url, ollamaBaseURLKey, &AppSettings::ollamaBaseURLChanged);
}

void AppSettings::setApiKey(const QString& key)
{
    // A key the user assigns now outranks whatever the store or an old preferences file still holds.
    m_apiKeyAssigned = true;
    removePlainTextApiKey();
    applyApiKey(key);
    m_secretStore->save(key);
}

void AppSettings::applyApiKey(const QString& key)
{
    if (m_apiKey == key) {
        return;
    }
    m_apiKey = key;
    emit apiKeyChanged(m_apiKey);
}

bool AppSettings::isSavingApiKey() const
{
    return m_secretStore->isSaving();
}

void AppSettings::setApiKeyStorage(ApiKeyStorage storage)
{
    if (m_apiKeyStorage == storage) {
        return;
    }
    m_apiKeyStorage = storage;
    emit apiKeyStorageChanged(storage);
}

void AppSettings::removePlainTextApiKey()
{
    if (m_preferences.contains(apiKeyKey)) {
        m_preferences.remove(apiKeyKey);
        m_preferences.sync();
    }
    if (m_hasPlainTextApiKey) {
        m_hasPlainTextApiKey = false;
        emit hasPlainTextApiKeyChanged(false);
    }
}

QList<SavedWindow> AppSettings::savedWindows() const
{
    // Reading an array moves the object into a group: a reader of its own keeps this const.
    QSettings preferences(m_preferences.format(), m_preferences.scope(), m_preferences.organizationName(),
        m_preferences.applicationName());
    return SavedWindow::read(preferences);
}

void AppSettings::setSavedWindows(const QList<SavedWindow>& windows)
{
    SavedWindow::write(m_preferences, windows);
    m_preferences.sync();
}

void AppSettings::onSaved()
{
    // Only a migration leaves the old plaintext copy in place until the store holds the key.
    removePlainTextApiKey();
    setApiKeyStorage(ApiKeyStorage::CredentialStore);
    emit apiKeySaveSettled();
}

void AppSettings::onSaveFailed()
{
    setApiKeyStorage(ApiKeyStorage::MemoryOnly);
    emit apiKeySaveSettled();
}

void AppSettings::setOllamaThinking(Thinking thinking)
{
    m_preferences.setValue(thinkingKey, thinkingName(thinking));
    m_preferences.sync();
    if (std::exchange(m_ollamaThinking, thinking) != thinking) {
        emit ollamaThinkingChanged(thinking);
    }
}

void AppSettings::setOllamaContextLength(int tokens)
{
    if (tokens <= 0) {
        return;
    }
    m_preferences.setValue(contextLengthKey, tokens);
    m_preferences.sync();
    if (std::exchange(m_ollamaContextLength, tokens) != tokens) {
        emit ollamaContextLengthChanged(tokens);
    }
}

void AppSettings::setOllamaTemperature(std::optional<double> temperature)
{
    if (temperature && !(std::isfinite(*temperature) && *temperature >= 0)) {
        return;
    }
    if (temperature) {
        m_preferences.setValue(temperatureKey, *temperature);
    } else {
        m_preferences.remove(temperatureKey);
    }
    m_preferences.sync();
    if (std::exchange(m_ollamaTemperature, temperature) != temperature) {
        emit ollamaTemperatureChanged(temperature);
    }
}

void AppSettings::setOllamaMaxAnswerTokens(std::optional<int> tokens)
{
    if (tokens && *tokens <= 0) {
        return;
    }
    m_preferences.setValue(maxAnswerTokensKey, tokens ? QVariant(*tokens) : QVariant(unlimitedWord));
    m_preferences.sync();
    if (std::exchange(m_ollamaMaxAnswerTokens, tokens) != tokens) {
        emit ollamaMaxAnswerTokensChanged(tokens);
    }
}
