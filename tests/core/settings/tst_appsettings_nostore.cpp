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
    settings->setApiKey(u"new-key"_s);
    QVERIFY(waitSaved(*settings));
    QVERIFY(!preferences().contains(u"trustMRRAPIKey"_s));
    QVERIFY(!preferencesFileBytes().contains("new-key"));
}

QTEST_GUILESS_MAIN(TestAppSettingsWithoutStore)
#include "tst_appsettings_nostore.moc"
