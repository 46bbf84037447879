#include "SettingsFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace SettingsFixture;
using Storage = AppSettings::ApiKeyStorage;

// Runs against the real credential store (gnome-keyring in a private D-Bus session under
// scripts/test, see scripts/with-keyring).
class TestAppSettings final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void defaultsOnEmptyStore();
    void derivedLanguage_data();
    void derivedLanguage();
    void derivedLanguageIsNotPersisted();
    void interfaceLanguagePersistsApartFromTheAnalysisLanguage();
    void equalAssignmentWritesWithoutSignal();
    void storedValuesAreKeptAsAssigned();
    void addressSettingsPersist();
    void modelOptionsPersist();
    void modelOptionsFromAnEditedFile_data();
    void modelOptionsFromAnEditedFile();
    void maxAnswerLength_data();
    void maxAnswerLength();
    void savedWindowsPersist();

    void apiKeyRoundTripsThroughCredentialStore();
    void lastAssignedKeyWins();
    void emptyKeyRemovesStoredKey();
    void assignmentDuringLoadWins();
    void plaintextKeyIsMigrated();
};

void TestAppSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    auto probe = makeSettings();
    QVERIFY(waitLoaded(*probe));
    QVERIFY2(probe->apiKeyStorage() == Storage::CredentialStore,
        "no credential store reachable: run inside 'dbus-run-session -- scripts/with-keyring'");
}

void TestAppSettings::init()
{
    clearPreferences();
    auto settings = makeSettings();
    QVERIFY(waitLoaded(*settings));
    settings->setApiKey(QString());
    QVERIFY(waitSaved(*settings));
    clearPreferences();
}

void TestAppSettings::defaultsOnEmptyStore()
{
    auto settings = makeSettings({u"en-US"_s});
    QCOMPARE(settings->ollamaModelName(), u"gemma3:4b"_s);
    QCOMPARE(settings->apiKey(), QString());
    QCOMPARE(settings->appLanguage(), u"en"_s);
    QCOMPARE(settings->trustMRRBaseURL(), u"https://trustmrr.com"_s);
    QCOMPARE(settings->ollamaBaseURL(), u"http://127.0.0.1:11434"_s);
    QCOMPARE(settings->ollamaThinking(), AppSettings::Thinking::Auto);
    QCOMPARE(settings->ollamaContextLength(), 8192);
    QCOMPARE(settings->ollamaTemperature(), std::nullopt);
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
    QCOMPARE(settings->apiKey(), QString());
    // Loading writes nothing.
    QVERIFY(preferences().allKeys().isEmpty());
}

void TestAppSettings::derivedLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("expected");
    QTest::newRow("simplified Chinese") << QStringList {u"zh-Hans-CN"_s, u"en-US"_s} << u"zh"_s;
    QTest::newRow("traditional Chinese") << QStringList {u"zh-Hant-TW"_s} << u"zh"_s;
    QTest::newRow("Hong Kong") << QStringList {u"zh-HK"_s} << u"zh"_s;
    QTest::newRow("British English") << QStringList {u"en-GB"_s} << u"en"_s;
    QTest::newRow("Japanese") << QStringList {u"ja-JP"_s, u"zh-Hans-CN"_s} << u"en"_s;
    QTest::newRow("French") << QStringList {u"fr"_s} << u"en"_s;
    QTest::newRow("prefix test is case-sensitive") << QStringList {u"ZH-CN"_s} << u"en"_s;
    QTest::newRow("no languages") << QStringList {} << u"en"_s;
}

void TestAppSettings::derivedLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, expected);
    QCOMPARE(AppSettings::defaultLanguage(languages), expected);
    QCOMPARE(makeSettings(languages)->appLanguage(), expected);
}

void TestAppSettings::derivedLanguageIsNotPersisted()
{
    QCOMPARE(makeSettings({u"zh-Hans-CN"_s})->appLanguage(), u"zh"_s);
    QCOMPARE(makeSettings({u"en-GB"_s})->appLanguage(), u"en"_s);

    makeSettings({u"zh-Hans-CN"_s})->setAppLanguage(u"en"_s);
    QCOMPARE(makeSettings({u"zh-Hans-CN"_s})->appLanguage(), u"en"_s);
}

void TestAppSettings::interfaceLanguagePersistsApartFromTheAnalysisLanguage()
{
    using InterfaceLanguage::Setting;
    {
        auto settings = makeSettings({u"zh-Hans-CN"_s});
        QCOMPARE(settings->interfaceLanguage(), Setting::System);
        QSignalSpy changed(settings.get(), &AppSettings::interfaceLanguageChanged);
        settings->setInterfaceLanguage(Setting::English);
        settings->setInterfaceLanguage(Setting::English);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(preferences().value(u"interfaceLanguage"_s).toString(), u"en"_s);
        // The analysis keeps its own language and its own default.
        QCOMPARE(settings->appLanguage(), u"zh"_s);
        QVERIFY(!preferences().contains(u"appLanguage"_s));
    }
    QCOMPARE(makeSettings()->interfaceLanguage(), Setting::English);

    // A word the app never writes reads as following the system.
    QSettings edited = preferences();
    edited.setValue(u"interfaceLanguage"_s, u"klingon"_s);
    edited.sync();
    QCOMPARE(makeSettings()->interfaceLanguage(), Setting::System);
}

void TestAppSettings::equalAssignmentWritesWithoutSignal()
{
    auto settings = makeSettings();
    QSignalSpy modelChanged(settings.get(), &AppSettings::ollamaModelNameChanged);
    QSignalSpy languageChanged(settings.get(), &AppSettings::appLanguageChanged);

    settings->setOllamaModelName(u"qwen3:8b"_s);
    settings->setAppLanguage(u"en"_s); // equal to the derived default: still written
    QCOMPARE(modelChanged.count(), 1);
    QCOMPARE(languageChanged.count(), 0);
    QCOMPARE(preferences().value(u"appLanguage"_s).toString(), u"en"_s);

    // Someone else changes the file; an equal assignment writes our value again, silently.
    QSettings other = preferences();
    other.setValue(u"ollamaModelName"_s, u"llama3"_s);
    other.sync();
    settings->setOllamaModelName(u"qwen3:8b"_s);
    QCOMPARE(modelChanged.count(), 1);
    QCOMPARE(preferences().value(u"ollamaModelName"_s).toString(), u"qwen3:8b"_s);
}

void TestAppSettings::storedValuesAreKeptAsAssigned()
{
    {
        auto settings = makeSettings();
        settings->setOllamaModelName(QString());
        settings->setAppLanguage(u"  EN "_s);
    }
    auto settings = makeSettings();
    QCOMPARE(settings->ollamaModelName(), QString());
    QCOMPARE(settings->appLanguage(), u"  EN "_s);
}

void TestAppSettings::addressSettingsPersist()
{
    {
        auto settings = makeSettings();
        QSignalSpy changed(settings.get(), &AppSettings::ollamaBaseURLChanged);
        settings->setOllamaBaseURL(u"http://127.0.0.1:9999"_s);
        settings->setTrustMRRBaseURL(u"http://127.0.0.1:8888"_s);
        QCOMPARE(changed.count(), 1);
    }
    auto settings = makeSettings();
    QCOMPARE(settings->ollamaBaseURL(), u"http://127.0.0.1:9999"_s);
    QCOMPARE(settings->trustMRRBaseURL(), u"http://127.0.0.1:8888"_s);
}

void TestAppSettings::modelOptionsPersist()
{
    {
        auto settings = makeSettings();
        QSignalSpy thinking(settings.get(), &AppSettings::ollamaThinkingChanged);
        QSignalSpy context(settings.get(), &AppSettings::ollamaContextLengthChanged);
        QSignalSpy temperature(settings.get(), &AppSettings::ollamaTemperatureChanged);
        settings->setOllamaThinking(AppSettings::Thinking::Off);
        settings->setOllamaThinking(AppSettings::Thinking::Off);
        settings->setOllamaContextLength(32768);
        settings->setOllamaTemperature(0.0);
        settings->setOllamaTemperature(0.0);
        QCOMPARE(thinking.count(), 1);
        QCOMPARE(context.count(), 1);
        QCOMPARE(temperature.count(), 1);
        QCOMPARE(preferences().value(u"ollamaThinking"_s).toString(), u"off"_s);
    }
    {
        auto settings = makeSettings();
        QCOMPARE(settings->ollamaThinking(), AppSettings::Thinking::Off);
        QCOMPARE(settings->ollamaContextLength(), 32768);
        QCOMPARE(settings->ollamaTemperature(), 0.0);
        // Back to the model's own: the value leaves the file.
        settings->setOllamaTemperature(std::nullopt);
        QVERIFY(!preferences().contains(u"ollamaTemperature"_s));
        // A length the server cannot use is not taken.
        settings->setOllamaContextLength(0);
        QCOMPARE(settings->ollamaContextLength(), 32768);
    }
    QCOMPARE(makeSettings()->ollamaTemperature(), std::nullopt);
}

void TestAppSettings::modelOptionsFromAnEditedFile_data()
{
    QTest::addColumn<QString>("thinking");
    QTest::addColumn<QString>("contextLength");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<AppSettings::Thinking>("expectedThinking");
    QTest::addColumn<int>("expectedContextLength");
    QTest::addColumn<std::optional<double>>("expectedTemperature");

    using Thinking = AppSettings::Thinking;
    QTest::newRow("as the app writes them")
        << u"on"_s << u"4096"_s << u"0.8"_s << Thinking::On << 4096 << std::optional(0.8);
    QTest::newRow("unknown words and numbers read as the defaults")
        << u"yes"_s << u"lots"_s << u"warm"_s << Thinking::Auto << 8192 << std::optional<double>();
    QTest::newRow("out of range") << u"OFF"_s << u"-1"_s << u"-0.5"_s << Thinking::Auto << 8192
                                  << std::optional<double>();
}

void TestAppSettings::modelOptionsFromAnEditedFile()
{
    QFETCH(QString, thinking);
    QFETCH(QString, contextLength);
    QFETCH(QString, temperature);
    QFETCH(AppSettings::Thinking, expectedThinking);
    QFETCH(int, expectedContextLength);
    QFETCH(std::optional<double>, expectedTemperature);

    QSettings file = preferences();
    file.setValue(u"ollamaThinking"_s, thinking);
    file.setValue(u"ollamaContextLength"_s, contextLength);
    file.setValue(u"ollamaTemperature"_s, temperature);
    file.sync();
    auto settings = makeSettings();
    QCOMPARE(settings->ollamaThinking(), expectedThinking);
    QCOMPARE(settings->ollamaContextLength(), expectedContextLength);
    QCOMPARE(settings->ollamaTemperature(), expectedTemperature);
}

void TestAppSettings::maxAnswerLength_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<std::optional<int>>("expected");

    QTest::newRow("never set: the default") << QVariant() << std::optional(8192);
    QTest::newRow("a length") << QVariant(u"16384"_s) << std::optional(16384);
    QTest::newRow("unlimited") << QVariant(u"unlimited"_s) << std::optional<int>();
    QTest::newRow("not a length: the default") << QVariant(u"lots"_s) << std::optional(8192);
    QTest::newRow("not positive: the default") << QVariant(u"0"_s) << std::optional(8192);
}

// Read from the file as written there, then assigned: each value comes back from a new start, and
// one that is not a length is not taken.
void TestAppSettings::maxAnswerLength()
{
    QFETCH(QVariant, stored);
    QFETCH(std::optional<int>, expected);

    if (stored.isValid()) {
        QSettings file = preferences();
        file.setValue(u"ollamaMaxAnswerTokens"_s, stored);
        file.sync();
    }
    auto settings = makeSettings();
    QCOMPARE(settings->ollamaMaxAnswerTokens(), expected);

    QSignalSpy changed(settings.get(), &AppSettings::ollamaMaxAnswerTokensChanged);
    const std::optional<int> other = expected ? std::optional<int>() : std::optional(4096);
    settings->setOllamaMaxAnswerTokens(other);
    settings->setOllamaMaxAnswerTokens(-5);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(makeSettings()->ollamaMaxAnswerTokens(), other);
}

void TestAppSettings::savedWindowsPersist()
{
    SavedWindow full;
    full.geometry = QByteArray("\x01\xd9\xd0\xcb\x00\x03", 6);
    full.splitterState = QByteArray(12, '\0');
    full.minimumRevenue = u"200"_s;
    full.maximumRevenue = QString(); // an emptied field, not a missing one
    full.sortKey = u"mrr"_s;
    full.sortDescending = true;
    full.selectedSlug = u"brisklet"_s;
    const SavedWindow bare;
    {
        auto settings = makeSettings();
        QVERIFY(settings->savedWindows().isEmpty());
        settings->setOllamaModelName(u"qwen3:8b"_s);
        settings->setSavedWindows({full, bare, full});
    }
    auto settings = makeSettings();
    QCOMPARE(settings->savedWindows(), QList<SavedWindow>({full, bare, full}));
    QCOMPARE(settings->ollamaModelName(), u"qwen3:8b"_s);

    // Fewer windows leave nothing of the earlier ones; at most eight are kept.
    settings->setSavedWindows({bare});
    QCOMPARE(makeSettings()->savedWindows(), QList<SavedWindow>({bare}));
    settings->setSavedWindows(QList<SavedWindow>(20, full));
    QCOMPARE(makeSettings()->savedWindows().size(), SavedWindow::maxWindows);
    QCOMPARE(makeSettings()->ollamaModelName(), u"qwen3:8b"_s);
}

void TestAppSettings::apiKeyRoundTripsThroughCredentialStore()
{
    const QString key = u"  tmrr_live_9f8e7d6c \u00e9 "_s;
    {
        auto settings = makeSettings();
        QVERIFY(waitLoaded(*settings));
        QSignalSpy changed(settings.get(), &AppSettings::apiKeyChanged);
        settings->setApiKey(key);
        QCOMPARE(settings->apiKey(), key);
        QCOMPARE(changed.count(), 1);
        settings->setApiKey(key);
        QCOMPARE(changed.count(), 1);
        QVERIFY(waitSaved(*settings));
        QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
        settings->setOllamaModelName(u"gemma3:4b"_s); // make sure the file exists
    }
    const QByteArray file = preferencesFileBytes();
    QVERIFY(!file.isEmpty());
    QVERIFY2(!file.contains("tmrr_live"), file.constData());

    auto settings = makeSettings();
    QSignalSpy changed(settings.get(), &AppSettings::apiKeyChanged);
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
    QCOMPARE(settings->apiKey(), key);
    QCOMPARE(changed.count(), 1);
}

void TestAppSettings::lastAssignedKeyWins()
{
    {
        auto settings = makeSettings();
        QVERIFY(waitLoaded(*settings));
        for (int i = 1; i <= 20; ++i) {
            settings->setApiKey(u"key-%1"_s.arg(i));
        }
        QSignalSpy settled(settings.get(), &AppSettings::apiKeySaveSettled);
        QVERIFY(settled.wait(10000));
        QCOMPARE(settled.count(), 1);
    }
    auto settings = makeSettings();
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKey(), u"key-20"_s);
}

void TestAppSettings::emptyKeyRemovesStoredKey()
{
    {
        auto settings = makeSettings();
        QVERIFY(waitLoaded(*settings));
        settings->setApiKey(u"abc"_s);
        settings->setApiKey(QString());
        QVERIFY(waitSaved(*settings));
        QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
    }
    auto settings = makeSettings();
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
    QCOMPARE(settings->apiKey(), QString());
}

void TestAppSettings::assignmentDuringLoadWins()
{
    {
        auto settings = makeSettings();
        QVERIFY(waitLoaded(*settings));
        settings->setApiKey(u"stored"_s);
        QVERIFY(waitSaved(*settings));
    }
    auto settings = makeSettings();
    QCOMPARE(settings->apiKeyStorage(), Storage::Loading);
    settings->setApiKey(u"typed"_s);
    QVERIFY(waitLoaded(*settings));
    QVERIFY(waitSaved(*settings));
    QCOMPARE(settings->apiKey(), u"typed"_s);
    auto again = makeSettings();
    QVERIFY(waitLoaded(*again));
    QCOMPARE(again->apiKey(), u"typed"_s);
}

void TestAppSettings::plaintextKeyIsMigrated()
{
    {
        QSettings prefs = preferences();
        prefs.setValue(u"trustMRRAPIKey"_s, u"legacy-plain-key"_s);
        prefs.setValue(u"ollamaModelName"_s, u"llama3"_s);
        prefs.sync();
    }
    {
        auto settings = makeSettings();
        QCOMPARE(settings->apiKey(), u"legacy-plain-key"_s); // usable at once
        QVERIFY(settings->hasPlainTextApiKey());
        QSignalSpy plainText(settings.get(), &AppSettings::hasPlainTextApiKeyChanged);
        QVERIFY(waitLoaded(*settings));
        QVERIFY(waitSaved(*settings));
        QCOMPARE(settings->apiKeyStorage(), Storage::CredentialStore);
        QVERIFY(!settings->hasPlainTextApiKey());
        QCOMPARE(plainText.count(), 1);
    }
    QVERIFY(!preferencesFileBytes().contains("legacy-plain-key"));
    QVERIFY(!preferences().contains(u"trustMRRAPIKey"_s));
    QCOMPARE(preferences().value(u"ollamaModelName"_s).toString(), u"llama3"_s);

    auto settings = makeSettings();
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKey(), u"legacy-plain-key"_s);
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
