/*
 * Checks that InterfaceTranslator installs and removes its translators application-wide, as seen
 * through QCoreApplication::translate. The app's source texts are Chinese, so English is the
 * translated language and Chinese is the untranslated fallback. Qt's own QLineEdit texts are
 * English at source and turn Chinese only when Qt's qtbase_zh_CN catalogue is installed. Switching
 * back and forth, and destroying the translator, must leave no earlier translation active.
 */
#include "app/InterfaceTranslator.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>

using namespace Qt::StringLiterals;
using InterfaceLanguage::Language;

namespace {

QString app(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

// Looks a Qt-owned text up in the QLineEdit context, so it tests Qt's catalogue rather than the
// app's.
QString qt(const char* text)
{
    return QCoreApplication::translate("QLineEdit", text);
}

// Qt's Chinese catalogue may be absent from the Qt install, so that one comparison is skipped
// instead of failing.
bool haveQtChinese()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_s);
}

} // namespace

// The translators of the two languages: the app's own texts and Qt's, swapped without leftovers.
class TestInterfaceTranslator final : public QObject
{
    Q_OBJECT

private slots:
    void languagesSwapCleanly();
    void translatorsLeaveWithTheirOwner();
};

void TestInterfaceTranslator::languagesSwapCleanly()
{
    InterfaceTranslator translator;
    translator.apply(Language::English);
    QCOMPARE(app("MainWindow", "文件(&F)"), u"&File"_s);
    QCOMPARE(app("BrowseToolbar", "扫描"), u"Scan"_s);
    QCOMPARE(qt("&Undo"), u"&Undo"_s);

    translator.apply(Language::Chinese);
    QCOMPARE(app("MainWindow", "文件(&F)"), u"文件(&F)"_s);
    QCOMPARE(app("BrowseToolbar", "扫描"), u"扫描"_s);
    if (haveQtChinese()) {
        QCOMPARE(qt("&Undo"), u"撤消(&U)"_s);
    }

    // Back to English, Qt's text must lose its Chinese form, which shows no Chinese Qt translator
    // is still installed beneath the English one.
    translator.apply(Language::English);
    QCOMPARE(app("BrowseToolbar", "扫描"), u"Scan"_s);
    QCOMPARE(qt("&Undo"), u"&Undo"_s);
    QCOMPARE(translator.language(), Language::English);
}

void TestInterfaceTranslator::translatorsLeaveWithTheirOwner()
{
    {
        InterfaceTranslator translator;
        translator.apply(Language::English);
        QCOMPARE(app("BrowseToolbar", "扫描"), u"Scan"_s);
    }
    // Outside the scope the app text falls back to its Chinese source, so destroying the
    // translator removed it from the application.
    QCOMPARE(app("BrowseToolbar", "扫描"), u"扫描"_s);
    {
        InterfaceTranslator translator;
        translator.apply(Language::Chinese);
    }
    // A Chinese translator, once destroyed, leaves Qt's texts in their English source form.
    QCOMPARE(qt("&Undo"), u"&Undo"_s);
}

QTEST_MAIN(TestInterfaceTranslator)
#include "tst_interfacetranslator.moc"
