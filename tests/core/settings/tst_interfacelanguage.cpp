#include "settings/InterfaceLanguage.h"

#include <QTest>

using namespace Qt::StringLiterals;
using InterfaceLanguage::Language;
using InterfaceLanguage::Setting;

// Which language the interface speaks, from the setting and the system's languages.
class TestInterfaceLanguage final : public QObject
{
    Q_OBJECT

private slots:
    void choose_data();
    void choose();
    void settingNames_data();
    void settingNames();
};

void TestInterfaceLanguage::choose_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<QStringList>("system");
    QTest::addColumn<Language>("expected");

    const QStringList chineseFirst {u"zh-Hans-CN"_s, u"en-US"_s};
    const QStringList englishFirst {u"en-US"_s, u"zh-Hans-CN"_s};
    QTest::newRow("system: simplified Chinese") << Setting::System << chineseFirst << Language::Chinese;
    QTest::newRow("system: traditional Chinese")
        << Setting::System << QStringList {u"zh-Hant-TW"_s} << Language::Chinese;
    QTest::newRow("system: bare zh") << Setting::System << QStringList {u"zh"_s} << Language::Chinese;
    QTest::newRow("system: underscore form")
        << Setting::System << QStringList {u"zh_CN"_s} << Language::Chinese;
    QTest::newRow("system: upper case") << Setting::System << QStringList {u"ZH-CN"_s} << Language::Chinese;
    QTest::newRow("system: English first, Chinese second")
        << Setting::System << englishFirst << Language::English;
    QTest::newRow("system: Japanese first")
        << Setting::System << QStringList {u"ja-JP"_s, u"zh-Hans-CN"_s} << Language::English;
    QTest::newRow("system: German") << Setting::System << QStringList {u"de-DE"_s} << Language::English;
    QTest::newRow("system: Zhuang is not Chinese")
        << Setting::System << QStringList {u"zha"_s} << Language::English;
    QTest::newRow("system: no languages") << Setting::System << QStringList {} << Language::English;
    QTest::newRow("Chinese on an English system") << Setting::Chinese << englishFirst << Language::Chinese;
    QTest::newRow("Chinese without languages") << Setting::Chinese << QStringList {} << Language::Chinese;
    QTest::newRow("English on a Chinese system") << Setting::English << chineseFirst << Language::English;
    QTest::newRow("English on an English system") << Setting::English << englishFirst << Language::English;
}

void TestInterfaceLanguage::choose()
{
    QFETCH(Setting, setting);
    QFETCH(QStringList, system);
    QFETCH(Language, expected);
    QCOMPARE(InterfaceLanguage::choose(setting, system), expected);
}

void TestInterfaceLanguage::settingNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<bool>("roundTrips");
    QTest::newRow("system") << u"system"_s << Setting::System << true;
    QTest::newRow("zh") << u"zh"_s << Setting::Chinese << true;
    QTest::newRow("en") << u"en"_s << Setting::English << true;
    QTest::newRow("unknown word reads as system") << u"fr"_s << Setting::System << false;
    QTest::newRow("words are exact") << u"EN"_s << Setting::System << false;
    QTest::newRow("absent") << QString() << Setting::System << false;
}

void TestInterfaceLanguage::settingNames()
{
    QFETCH(QString, name);
    QFETCH(Setting, setting);
    QFETCH(bool, roundTrips);
    QCOMPARE(InterfaceLanguage::settingFromName(name), setting);
    QCOMPARE(InterfaceLanguage::settingName(setting) == name, roundTrips);
}

QTEST_GUILESS_MAIN(TestInterfaceLanguage)
#include "tst_interfacelanguage.moc"
