#include "app/InterfaceTranslator.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

using namespace Qt::StringLiterals;

InterfaceTranslator::~InterfaceTranslator()
{
    removeInstalled();
}

QString InterfaceTranslator::englishTranslationFile()
{
    return u":/i18n/quarnel_en.qm"_s;
}

void InterfaceTranslator::apply(InterfaceLanguage::Language language)
{
    if (m_language == language) {
        return;
    }
    removeInstalled();
    m_language = language;
    switch (language) {
    case InterfaceLanguage::Language::English:
        // Built into the binary: failing to load it is a build fault, and the texts stay Chinese.
        if (!m_app.load(englishTranslationFile())) {
            qWarning("the English translation %s is missing", qUtf8Printable(englishTranslationFile()));
            return;
        }
        m_appInstalled = QCoreApplication::installTranslator(&m_app);
        break;
    case InterfaceLanguage::Language::Chinese:
        // Qt's own texts; without Qt's translations installed they stay English.
        if (m_qt.load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            m_qtInstalled = QCoreApplication::installTranslator(&m_qt);
        }
        break;
    }
}

void InterfaceTranslator::removeInstalled()
{
    if (m_appInstalled) {
        QCoreApplication::removeTranslator(&m_app);
        m_appInstalled = false;
    }
    if (m_qtInstalled) {
        QCoreApplication::removeTranslator(&m_qt);
        m_qtInstalled = false;
    }
}
