#include "settings/InterfaceLanguage.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace InterfaceLanguage {

namespace {

constexpr std::pair<Setting, QLatin1StringView> settingNames[] = {
    {Setting::System, "system"_L1},
    {Setting::Chinese, "zh"_L1},
    {Setting::English, "en"_L1},
};

// Language tags are case-insensitive and some platforms write them with underscores; only the
// primary subtag counts ("zh-Hant-TW" is Chinese, "zha" is not).
bool isChinese(QStringView tag)
{
    tag = tag.trimmed();
    qsizetype end = 0;
    while (end < tag.size() && tag[end] != u'-' && tag[end] != u'_') {
        ++end;
    }
    return tag.left(end).compare(u"zh", Qt::CaseInsensitive) == 0;
}

} // namespace

Language choose(Setting setting, const QStringList& systemUiLanguages)
{
    switch (setting) {
    case Setting::Chinese:
        return Language::Chinese;
    case Setting::English:
        return Language::English;
    case Setting::System:
        break;
    }
    return !systemUiLanguages.isEmpty() && isChinese(systemUiLanguages.first()) ? Language::Chinese
                                                                                : Language::English;
}

QString settingName(Setting setting)
{
    for (const auto& [value, name] : settingNames) {
        if (value == setting) {
            return name;
        }
    }
    return u"system"_s;
}

Setting settingFromName(const QString& name)
{
    for (const auto& [value, word] : settingNames) {
        if (name == word) {
            return value;
        }
    }
    return Setting::System;
}

} // namespace InterfaceLanguage
