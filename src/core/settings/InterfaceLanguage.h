#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Which language the interface speaks. Chinese is the language of the source texts; English comes
// from a translation. The choice is a pure function of the setting and the system's languages.
namespace InterfaceLanguage {
Q_NAMESPACE

enum class Setting {
    System, // English unless the system's first language is Chinese
    Chinese,
    English,
};
Q_ENUM_NS(Setting)

enum class Language {
    Chinese,
    English,
};
Q_ENUM_NS(Language)

Language choose(Setting setting, const QStringList& systemUiLanguages);

// The word the preferences store for a setting ("system", "zh", "en"), and back; a word that names
// none reads as System.
QString settingName(Setting setting);
Setting settingFromName(const QString& name);

} // namespace InterfaceLanguage
