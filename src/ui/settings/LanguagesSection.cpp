#include "settings/LanguagesSection.h"

#include "common/Theme.h"
#include "settings/AppSettings.h"

#include <QComboBox>
#include <QEvent>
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
    {QT_TRANSLATE_NOOP("LanguagesSection", "中文（Chinese）"), "zh"_L1},
    {QT_TRANSLATE_NOOP("LanguagesSection", "English"), "en"_L1},
};

} // namespace

LanguagesSection::LanguagesSection(AppSettings& settings, QWidget* parent)
    : SectionCard(QString(), parent)
    , m_settings(settings)
{
    setObjectName(u"preferencesSection"_s);

    m_language = addMenuRow(u"languageMenu"_s);
    for (const LanguageOption& option : languageOptions) {
        m_language->addItem(QString(), QString(option.value));
    }
    // activated fires only for the user's own choice, so a value shown from elsewhere is never
    // written back.
    connect(m_language, &QComboBox::activated, this,
        [this](int index) { m_settings.setAppLanguage(m_language->itemData(index).toString()); });
    connect(&m_settings, &AppSettings::appLanguageChanged, this, &LanguagesSection::showLanguage);
    showLanguage(m_settings.appLanguage());

    m_languageNote = addNote(QString());

    content().addSpacing(6);
    m_interfaceLanguage = addMenuRow(u"interfaceLanguageMenu"_s);
    using InterfaceLanguage::Setting;
    m_interfaceLanguage->addItem(QString(), QVariant::fromValue(Setting::System));
    // Each language under its own name, so that a reader finds it whatever the interface speaks.
    m_interfaceLanguage->addItem(u"简体中文"_s, QVariant::fromValue(Setting::Chinese));
    m_interfaceLanguage->addItem(u"English"_s, QVariant::fromValue(Setting::English));
    connect(m_interfaceLanguage, &QComboBox::activated, this, [this](int index) {
        m_settings.setInterfaceLanguage(m_interfaceLanguage->itemData(index).value<Setting>());
    });
    connect(
        &m_settings, &AppSettings::interfaceLanguageChanged, this, &LanguagesSection::showInterfaceLanguage);
    showInterfaceLanguage(m_settings.interfaceLanguage());

    m_interfaceLanguageNote = addNote(QString());
    retranslate();
}

QComboBox* LanguagesSection::addMenuRow(const QString& objectName)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel;
    label->setFont(Theme::font(Theme::Font::Body));
    auto* menu = new QComboBox(this);
    menu->setObjectName(objectName);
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

void LanguagesSection::changeEvent(QEvent* event)
{
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void LanguagesSection::retranslate()
{
    setTitle(tr("偏好设置"));
    nameRow(*m_language, tr("AI 生成语言（AI Output Language）"));
    for (int i = 0; i < static_cast<int>(std::size(languageOptions)); ++i) {
        m_language->setItemText(i, tr(languageOptions[i].label));
    }
    m_languageNote->setText(tr("决定 AI 深度分析时使用的语言，默认跟随系统语言。"));
    nameRow(*m_interfaceLanguage, tr("界面语言（Interface Language）"));
    m_interfaceLanguage->setItemText(
        m_interfaceLanguage->findData(QVariant::fromValue(InterfaceLanguage::Setting::System)),
        tr("跟随系统"));
    m_interfaceLanguageNote->setText(tr("界面语言立即在所有窗口中生效；分析语言不受影响。"));
}
