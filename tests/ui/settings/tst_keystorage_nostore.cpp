#include "CoreFixture.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "settings/SettingsView.h"
#include "setup/SetupView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs with the D-Bus session pointed at nothing: no credential store can be reached, so both
// screens must say the key lasts for this run only, and still take it.
class TestKeyStorageWithoutStore final : public QObject
{
    Q_OBJECT

private slots:
    void screensSayTheKeyIsKeptForThisRunOnly();
};

void TestKeyStorageWithoutStore::screensSayTheKeyIsKeptForThisRunOnly()
{
    CoreFixture core;
    QCOMPARE(core.settings.apiKeyStorage(), AppSettings::ApiKeyStorage::MemoryOnly);

    SettingsView settings(core.settings, core.ollama);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    auto* line = settings.findChild<QLabel*>(u"keyStorageLine"_s);
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(line->text(), u"无法连接系统凭据存储，Key 仅在本次运行期间保留。"_s);

    SetupView setup(core.settings);
    auto* hint = setup.findChild<QLabel*>(u"keyHint"_s);
    QVERIFY(hint);
    QCOMPARE(hint->text(), u"无法连接系统凭据存储，Key 仅在本次运行期间保留"_s);
    setup.resize(300, 600);
    setup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&setup));
    ScreenGrab::save(setup, u"setup-light-memory-only"_s);
    ScreenGrab::save(settings, u"settings-light-memory-only"_s);

    // The key is still taken, for this run.
    QTest::keyClicks(setup.findChild<QLineEdit*>(u"apiKeyField"_s), u"tmrr_run"_s);
    QCOMPARE(core.settings.apiKey(), u"tmrr_run"_s);
    QCOMPARE(settings.findChild<QLineEdit*>(u"apiKeyField"_s)->text(), u"tmrr_run"_s);
    QTRY_VERIFY(!core.settings.isSavingApiKey());
    QCOMPARE(core.settings.apiKeyStorage(), AppSettings::ApiKeyStorage::MemoryOnly);
    QCOMPARE(line->text(), u"无法连接系统凭据存储，Key 仅在本次运行期间保留。"_s);
}

QUARNEL_UI_TEST_MAIN(TestKeyStorageWithoutStore)
#include "tst_keystorage_nostore.moc"
