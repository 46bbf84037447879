#include "SettingsFixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace SettingsFixture;
using Storage = AppSettings::ApiKeyStorage;

// Runs with the D-Bus session pointed at nothing: no credential store can be reached.
class TestAppSettingsWithoutStore final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { clearPreferences(); }

    void keyLivesInMemoryOnly();
    void plaintextKeyIsKeptUntilStoreTakesIt();
    void plaintextKeyIsRemovedOnRequest();
};

void TestAppSettingsWithoutStore::keyLivesInMemoryOnly()
{
    auto settings = makeSettings();
    QVERIFY(waitLoaded(*settings));
    QCOMPARE(settings->apiKeyStorage(), Storage::MemoryOnly);
    QCOMPARE(settings->apiKey(), QString());

    QSignalSpy changed(settings.get(), &AppSettings::apiKeyChanged);
    settings->setApiKey(u"secret-for-this-run"_s);
    QCOMPARE(settings->apiKey(), u"secret-for-this-run"_s);
    QCOMPARE(changed.count(), 1);
    QVERIFY(waitSaved(*settings));
    QCOMPARE(settings->apiKeyStorage(), Storage::MemoryOnly);
    QCOMPARE(settings->apiKey(), u"secret-for-this-run"_s);

    settings->setOllamaModelName(u"m"_s);
    QVERIFY(!preferencesFileBytes().contains("secret-for-this-run"));
    auto next = makeSettings();
    QVERIFY(waitLoaded(*next));
    QCOMPARE(next->apiKey(), QString());
}

void TestAppSettingsWithoutStore::plaintextKeyIsKeptUntilStoreTakesIt()
{
    {
        QSettings prefs = preferences();
        prefs.setValue(u"trustMRRAPIKey"_s, u"legacy-plain-key"_s);
        prefs.sync();
    }
    {
        auto settings = makeSettings();
        QCOMPARE(settings->apiKey(), u"legacy-plain-key"_s);
        QVERIFY(waitLoaded(*settings));
        QVERIFY(waitSaved(*settings));
        QCOMPARE(settings->apiKeyStorage(), Storage::MemoryOnly);
        QCOMPARE(settings->apiKey(), u"legacy-plain-key"_s);
    }
    // Removing it now would lose the user's key for good.
    QCOMPARE(preferences().value(u"trustMRRAPIKey"_s).toString(), u"legacy-plain-key"_s);

    // A key the user assigns replaces it, and the old plaintext copy goes.
    auto settings = makeSettings();
    QVERIFY(settings->hasPlainTextApiKey());
    QSignalSpy plainText(settings.get(), &AppSettings::hasPlainTextApiKeyChanged);
    settings->setApiKey(u"new-key"_s);
    QVERIFY(waitSaved(*settings));
    QVERIFY(!settings->hasPlainTextApiKey());
    QCOMPARE(plainText.count(), 1);
    QVERIFY(!preferences().contains(u"trustMRRAPIKey"_s));
    QVERIFY(!preferencesFileBytes().contains("new-key"));
}

void TestAppSettingsWithoutStore::plaintextKeyIsRemovedOnRequest()
{
    {
        QSettings prefs = preferences();
        prefs.setValue(u"trustMRRAPIKey"_s, u"legacy-plain-key"_s);
        prefs.sync();
    }
    {
        auto settings = makeSettings();
        QVERIFY(waitLoaded(*settings));
        QVERIFY(waitSaved(*settings));
        // Without a store the copy in the file is still where the key lives; the settings say so.
        QVERIFY(settings->hasPlainTextApiKey());
        QVERIFY(preferencesFileBytes().contains("legacy-plain-key"));

        QSignalSpy plainText(settings.get(), &AppSettings::hasPlainTextApiKeyChanged);
        QSignalSpy key(settings.get(), &AppSettings::apiKeyChanged);
        settings->removePlainTextApiKey();
        QCOMPARE(plainText.count(), 1);
        QVERIFY(!settings->hasPlainTextApiKey());
        QVERIFY(!preferencesFileBytes().contains("legacy-plain-key"));
        // Still in use for this run.
        QCOMPARE(settings->apiKey(), u"legacy-plain-key"_s);
        QCOMPARE(settings->apiKeyStorage(), Storage::MemoryOnly);
        QCOMPARE(key.count(), 0);
        settings->removePlainTextApiKey();
        QCOMPARE(plainText.count(), 1);
    }
    auto next = makeSettings();
    QVERIFY(waitLoaded(*next));
    QCOMPARE(next->apiKey(), QString());
    QVERIFY(!next->hasPlainTextApiKey());
}

QTEST_GUILESS_MAIN(TestAppSettingsWithoutStore)
#include "tst_appsettings_nostore.moc"
