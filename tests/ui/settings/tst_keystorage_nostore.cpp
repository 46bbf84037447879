#include "CoreFixture.h"
#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "analysis/ModelCatalogue.h"
#include "settings/SettingsView.h"
#include "setup/SetupView.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

// Runs with the D-Bus session pointed at nothing: no credential store can be reached, so both
// screens must say the key lasts for this run only, and still take it.
class TestKeyStorageWithoutStore final : public QObject
{
    Q_OBJECT

private slots:
    void screensSayTheKeyIsKeptForThisRunOnly();
    void plainTextKeyIsToldAndCanBeRemoved();
};

void TestKeyStorageWithoutStore::screensSayTheKeyIsKeptForThisRunOnly()
{
    CoreFixture core;
    QCOMPARE(core.settings.apiKeyStorage(), AppSettings::ApiKeyStorage::MemoryOnly);

    ModelCatalogue catalogue(core.ollama, core.settings);
    SettingsView settings(core.settings, catalogue);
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

void TestKeyStorageWithoutStore::plainTextKeyIsToldAndCanBeRemoved()
{
    // An older install left the key in the preferences file; there is no store to move it to.
    QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
    preferences.clear();
    preferences.setValue(u"trustMRRAPIKey"_s, u"tmrr_legacy"_s);
    preferences.sync();
    const auto fileHoldsTheKey = [&] {
        QFile file(preferences.fileName());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains("tmrr_legacy");
    };
    QVERIFY(fileHoldsTheKey());

    AppSettings settings(AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-nostore"_s});
    QTRY_VERIFY(!settings.isSavingApiKey());
    QCOMPARE(settings.apiKeyStorage(), AppSettings::ApiKeyStorage::MemoryOnly);
    QNetworkAccessManager network;
    OllamaManager ollama(network);
    ModelCatalogue catalogue(ollama, settings);
    SettingsView view(settings, catalogue);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto* line = view.findChild<QLabel*>(u"keyStorageLine"_s);
    auto* remove = view.findChild<QPushButton*>(u"removePlainTextKeyButton"_s);
    QVERIFY(line && remove);
    QCOMPARE(line->text(), u"无法连接系统凭据存储：Key 仍以明文保存在偏好设置文件中。"_s);
    QVERIFY(remove->isVisible());
    QCOMPARE(remove->accessibleName(), remove->text());
    ScreenGrab::save(view, u"settings-light-plain-text-key"_s);

    QTest::mouseClick(remove, Qt::LeftButton);
    QVERIFY(!fileHoldsTheKey());
    QCOMPARE(line->text(), u"无法连接系统凭据存储，Key 仅在本次运行期间保留。"_s);
    QVERIFY(!remove->isVisible());
    // The key is still in use for this run, and shown.
    QCOMPARE(settings.apiKey(), u"tmrr_legacy"_s);
    QCOMPARE(view.findChild<QLineEdit*>(u"apiKeyField"_s)->text(), u"tmrr_legacy"_s);
}

QUARNEL_UI_TEST_MAIN(TestKeyStorageWithoutStore)
#include "tst_keystorage_nostore.moc"
