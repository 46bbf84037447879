#include "settings/ApiKeySection.h"

#include "common/TextFieldBinding.h"
#include "common/Theme.h"
#include "settings/AppSettings.h"
#include "settings/FieldHeading.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ApiKeySection::ApiKeySection(AppSettings& settings, QWidget* parent)
    : SectionCard(QString(), parent)
    , m_settings(settings)
{
    setObjectName(u"apiSection"_s);
    QVBoxLayout& card = content();
    m_keyHeading = new FieldHeading(u"TrustMRR API Key"_s, QString(), u"tmrr_..."_s);
    card.addWidget(m_keyHeading);

    m_keyField = addTextField(u"TrustMRR API Key"_s);
    m_keyField->setObjectName(u"apiKeyField"_s);
    m_keyField->setEchoMode(QLineEdit::Password);
    TextFieldBinding::bind(*m_keyField, m_settings, &AppSettings::apiKey, &AppSettings::apiKeyChanged,
        [this](const QString& text) { m_settings.setApiKey(text); });

    m_keyNote = addNote(QString());

    m_storageLine = new QLabel;
    m_storageLine->setObjectName(u"keyStorageLine"_s);
    m_storageLine->setFont(Theme::font(Theme::Font::Caption));
    m_storageLine->setWordWrap(true);
    card.addWidget(m_storageLine);

    // Without a credential store, a key from an older install is still in the preferences file.
    m_removePlainTextKey = new QPushButton(this);
    m_removePlainTextKey->setObjectName(u"removePlainTextKeyButton"_s);
    connect(
        m_removePlainTextKey, &QPushButton::clicked, this, [this] { m_settings.removePlainTextApiKey(); });
    card.addWidget(m_removePlainTextKey, 0, Qt::AlignLeft);

    connect(&m_settings, &AppSettings::apiKeyStorageChanged, this, &ApiKeySection::updateStorageLine);
    connect(&m_settings, &AppSettings::hasPlainTextApiKeyChanged, this, &ApiKeySection::updateStorageLine);
    retranslate();
}

void ApiKeySection::updateStorageLine()
{
    switch (m_settings.apiKeyStorage()) {
    case AppSettings::ApiKeyStorage::Loading:
        m_storageLine->clear();
        break;
    case AppSettings::ApiKeyStorage::CredentialStore:
        m_storageLine->setText(tr("Key 存放在系统凭据存储中。"));
        break;
    case AppSettings::ApiKeyStorage::MemoryOnly:
        m_storageLine->setText(m_settings.hasPlainTextApiKey()
                ? tr("无法连接系统凭据存储：Key 仍以明文保存在偏好设置文件中。")
                : tr("无法连接系统凭据存储，Key 仅在本次运行期间保留。"));
        break;
    }
    m_storageLine->setVisible(!m_storageLine->text().isEmpty());
    m_removePlainTextKey->setVisible(
        m_settings.hasPlainTextApiKey() && m_settings.apiKeyStorage() != AppSettings::ApiKeyStorage::Loading);
    applyColors();
}

void ApiKeySection::changeEvent(QEvent* event)
{
    SectionCard::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ApiKeySection::retranslate()
{
    setTitle(tr("API 配置"));
    m_keyHeading->hintLabel().setText(tr("格式："));
    m_keyNote->setText(tr("此 Key 仅保存在本地，用于拉取数据。"));
    m_removePlainTextKey->setText(tr("从偏好设置文件中删除 Key"));
    m_removePlainTextKey->setAccessibleName(m_removePlainTextKey->text());
    updateStorageLine();
}

void ApiKeySection::applyColors()
{
    if (m_storageLine == nullptr) {
        return; // a palette change while the section is still being built
    }
    // A key that lasts for this run only is worth a warning colour.
    const bool memoryOnly = m_settings.apiKeyStorage() == AppSettings::ApiKeyStorage::MemoryOnly;
    Theme::setPaletteColor(m_storageLine, QPalette::WindowText,
        Theme::color(memoryOnly ? Theme::Color::Orange : Theme::Color::Secondary, palette()));
}
