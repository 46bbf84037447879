#include "settings/LanguagesSection.h"

#include "common/Theme.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The languages the analysis can be written in, as shown and as stored.
struct LanguageOption
{
    const char* label = nullptr;
    QLatin1StringView value;
};

constexpr LanguageOption languageOptions[] = {
    {QT_TRANSLATE_NOOP("LanguagesSection", "中文 (Chinese)"), "zh"_L1},
    {QT_TRANSLATE_NOOP("LanguagesSection", "English"), "en"_L1},
};

} // namespace

LanguagesSection::LanguagesSection(AppSettings& settings, QWidget* parent)
    : SectionCard(tr("偏好设置"), parent)
    , m_settings(settings)
{
    setObjectName(u"preferencesSection"_s);

    m_language = addMenuRow(tr("AI 生成语言 (AI Output Language)"), u"languageMenu"_s);
    for (const LanguageOption& option : languageOptions) {
        m_language->addItem(tr(option.label), QString(option.value));
    }
    // activated fires only for the user's own choice, so a value shown from elsewhere is never
    // written back.
    connect(m_language, &QComboBox::activated, this,
        [this](int index) { m_settings.setAppLanguage(m_language->itemData(index).toString()); });
    connect(&m_settings, &AppSettings::appLanguageChanged, this, &LanguagesSection::showLanguage);
    showLanguage(m_settings.appLanguage());

    addNote(tr("决定 AI 深度分析时使用的语言，默认跟随系统语言。"));

    content().addSpacing(6);
    m_interfaceLanguage = addMenuRow(tr("界面语言 (Interface Language)"), u"interfaceLanguageMenu"_s);
    using InterfaceLanguage::Setting;
    m_interfaceLanguage->addItem(tr("跟随系统"), QVariant::fromValue(Setting::System));
    // Each language under its own name, so that a reader finds it whatever the interface speaks.
    m_interfaceLanguage->addItem(u"简体中文"_s, QVariant::fromValue(Setting::Chinese));
    m_interfaceLanguage->addItem(u"English"_s, QVariant::fromValue(Setting::English));
    connect(m_interfaceLanguage, &QComboBox::activated, this, [this](int index) {
        m_settings.setInterfaceLanguage(m_interfaceLanguage->itemData(index).value<Setting>());
    });
    connect(
        &m_settings, &AppSettings::interfaceLanguageChanged, this, &LanguagesSection::showInterfaceLanguage);
    showInterfaceLanguage(m_settings.interfaceLanguage());

    addNote(tr("界面语言在此后打开的窗口中生效；分析语言不受影响。"));
}

QComboBox* LanguagesSection::addMenuRow(const QString& name, const QString& objectName)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(name);
    label->setFont(Theme::font(Theme::Font::Body));
    auto* menu = new QComboBox(this);
    menu->setObjectName(objectName);
    menu->setAccessibleName(name);
    label->setBuddy(menu);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(menu);
    content().addLayout(row);
    return menu;
}

void LanguagesSection::showLanguage(const QString& language)
{
    constexpr int optionCount = static_cast<int>(std::size(languageOptions));
    int index = m_language->findData(language);
    if (index >= optionCount) {
        index = -1;
    }
    // A value written from outside is shown as itself until the user picks an option.
    while (m_language->count() > optionCount) {
        m_language->removeItem(optionCount);
    }
    if (index < 0) {
        m_language->addItem(language, language);
        index = optionCount;
    }
    m_language->setCurrentIndex(index);
}

void LanguagesSection::showInterfaceLanguage(InterfaceLanguage::Setting language)
{
    m_interfaceLanguage->setCurrentIndex(m_interfaceLanguage->findData(QVariant::fromValue(language)));
}
