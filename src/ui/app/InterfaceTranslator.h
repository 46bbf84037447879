#pragma once

#include "settings/InterfaceLanguage.h"

#include <QTranslator>

#include <optional>

// Puts the application's texts into the chosen language: the app's own English translation
// (embedded), or none for Chinese, the language of the source texts; and Qt's own texts (standard
// dialogs and context menus) from Qt's translations, which are English to begin with. Installed
// translators leave the application when this object goes.
class InterfaceTranslator final
{
    Q_DISABLE_COPY_MOVE(InterfaceTranslator)

public:
    InterfaceTranslator() = default;
    ~InterfaceTranslator();

    // Texts asked for from now on are in `language`; installing or removing a translator sends
    // every widget a LanguageChange, on which the open windows put theirs in it.
    void apply(InterfaceLanguage::Language language);
    std::optional<InterfaceLanguage::Language> language() const { return m_language; }

    // The resource the English translation of the app's texts is embedded as.
    static QString englishTranslationFile();

private:
    void removeInstalled();

    QTranslator m_app;
    QTranslator m_qt;
    bool m_appInstalled = false;
    bool m_qtInstalled = false;
    std::optional<InterfaceLanguage::Language> m_language;
};
