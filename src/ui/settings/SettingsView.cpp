#include "settings/SettingsView.h"

#include "analysis/OllamaManager.h"
#include "common/TextFieldBinding.h"
#include "common/Theme.h"
#include "settings/AppSettings.h"
#include "settings/FieldHeading.h"
#include "settings/ModelOptionsView.h"
#include "settings/SectionCard.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStringListModel>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Typing an address changes it once per keystroke; ask the server once the typing pauses.
constexpr int fetchDelayMs = 400;

// The languages the analysis can be written in, as shown and as stored.
struct LanguageOption
{
    const char* label = nullptr;
    QLatin1StringView value;
};

constexpr LanguageOption languageOptions[] = {
    {QT_TRANSLATE_NOOP("SettingsView", "中文 (Chinese)"), "zh"_L1},
    {QT_TRANSLATE_NOOP("SettingsView", "English"), "en"_L1},
};

QLineEdit* monospacedField(QWidget* parent, const QString& objectName, const QString& accessibleName)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setAccessibleName(accessibleName);
    field->setFont(Theme::monospacedFont(Theme::Font::Body));
    return field;
}

} // namespace

SettingsView::SettingsView(AppSettings& settings, OllamaManager& ollama, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_ollama(ollama)
{
    setObjectName(u"settingsView"_s);
    setFixedSize(fixedWidth, fixedHeight);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    auto* content = new QWidget;
    content->setObjectName(u"settingsContent"_s);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(20, 20, 20, 20);
    sections->setSpacing(20);
    sections->addWidget(buildApiSection());
    sections->addWidget(buildModelSection());
    sections->addWidget(buildPreferencesSection());
    sections->addWidget(buildAddressSection());
    sections->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"settingsScroll"_s);
    // A Tab stop of its own, for scrolling with the keys: a screen reader says where.
    scroll->setAccessibleName(tr("设置"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setWidget(content);
    // Window background all the way to the edges, under the scrolled content too.
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    content->setBackgroundRole(QPalette::Window);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    m_fetchDelay.setSingleShot(true);
    m_fetchDelay.setInterval(fetchDelayMs);
    connect(&m_fetchDelay, &QTimer::timeout, this, &SettingsView::fetchModelNames);
    connect(&m_settings, &AppSettings::ollamaBaseURLChanged, this, [this] { m_fetchDelay.start(); });

    applyColors();
}

QWidget* SettingsView::buildApiSection()
{
    auto* section = new SectionCard(tr("API 配置"));
    section->setObjectName(u"apiSection"_s);
    QVBoxLayout& card = section->content();
    card.addWidget(new FieldHeading(u"TrustMRR API Key"_s, tr("格式:"), u"tmrr_..."_s));

    m_keyField = monospacedField(section, u"apiKeyField"_s, u"TrustMRR API Key"_s);
    m_keyField->setEchoMode(QLineEdit::Password);
    TextFieldBinding::bind(*m_keyField, m_settings, &AppSettings::apiKey, &AppSettings::apiKeyChanged,
        [this](const QString& text) { m_settings.setApiKey(text); });
    card.addWidget(m_keyField);

    addNote(card, tr("此 Key 仅保存在本地，用于拉取数据。"));

    m_storageLine = new QLabel;
    m_storageLine->setObjectName(u"keyStorageLine"_s);
    m_storageLine->setFont(Theme::font(Theme::Font::Caption));
    m_storageLine->setWordWrap(true);
    card.addWidget(m_storageLine);

    // Without a credential store, a key from an older install is still in the preferences file.
    m_removePlainTextKey = new QPushButton(tr("从偏好设置文件中删除 Key"), section);
    m_removePlainTextKey->setObjectName(u"removePlainTextKeyButton"_s);
    m_removePlainTextKey->setAccessibleName(m_removePlainTextKey->text());
    connect(
        m_removePlainTextKey, &QPushButton::clicked, this, [this] { m_settings.removePlainTextApiKey(); });
    card.addWidget(m_removePlainTextKey, 0, Qt::AlignLeft);

    connect(&m_settings, &AppSettings::apiKeyStorageChanged, this, &SettingsView::updateStorageLine);
    connect(&m_settings, &AppSettings::hasPlainTextApiKeyChanged, this, &SettingsView::updateStorageLine);
    updateStorageLine();
    return section;
}

QWidget* SettingsView::buildModelSection()
{
    auto* section = new SectionCard(tr("本地大模型"));
    section->setObjectName(u"modelSection"_s);
    QVBoxLayout& card = section->content();
    card.addWidget(new FieldHeading(u"Ollama Model"_s, u"e.g."_s, u"gemma3:4b or qwen2"_s));

    m_modelField = monospacedField(section, u"modelField"_s, u"Ollama Model"_s);
    TextFieldBinding::bind(*m_modelField, m_settings, &AppSettings::ollamaModelName,
        &AppSettings::ollamaModelNameChanged,
        [this](const QString& text) { m_settings.setOllamaModelName(text); });

    // Free text stays allowed: the list only offers what the server has.
    m_modelNames = new QStringListModel(this);
    m_completer = new QCompleter(m_modelNames, this);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setFilterMode(Qt::MatchContains);
    m_modelField->setCompleter(m_completer);
    card.addWidget(m_modelField);

    // The backticks mark inline code, shown in the fixed-pitch font without the backticks.
    QLabel* note = addNote(card, tr("请确保填写的模型名称与本地 `ollama list` 中的名称完全一致。"));
    note->setObjectName(u"modelNote"_s);
    note->setTextFormat(Qt::MarkdownText);

    m_modelOptions = new ModelOptionsView(m_settings, m_ollama, section);
    card.addWidget(m_modelOptions);
    return section;
}

QWidget* SettingsView::buildPreferencesSection()
{
    auto* section = new SectionCard(tr("偏好设置"));
    section->setObjectName(u"preferencesSection"_s);
    QVBoxLayout& card = section->content();

    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("AI 生成语言 (AI Output Language)"));
    label->setFont(Theme::font(Theme::Font::Body));
    m_language = new QComboBox(section);
    m_language->setObjectName(u"languageMenu"_s);
    m_language->setAccessibleName(label->text());
    label->setBuddy(m_language);
    for (const LanguageOption& option : languageOptions) {
        m_language->addItem(tr(option.label), QString(option.value));
    }
    // activated fires only for the user's own choice, so a value shown from elsewhere is never
    // written back.
    connect(m_language, &QComboBox::activated, this,
        [this](int index) { m_settings.setAppLanguage(m_language->itemData(index).toString()); });
    connect(&m_settings, &AppSettings::appLanguageChanged, this, &SettingsView::showLanguage);
    showLanguage(m_settings.appLanguage());
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(m_language);
    card.addLayout(row);

    addNote(card, tr("决定 AI 深度分析时使用的语言，默认跟随系统语言。"));

    card.addSpacing(6);
    auto* interfaceRow = new QHBoxLayout;
    auto* interfaceLabel = new QLabel(tr("界面语言 (Interface Language)"));
    interfaceLabel->setFont(Theme::font(Theme::Font::Body));
    m_interfaceLanguage = new QComboBox(section);
    m_interfaceLanguage->setObjectName(u"interfaceLanguageMenu"_s);
    m_interfaceLanguage->setAccessibleName(interfaceLabel->text());
    interfaceLabel->setBuddy(m_interfaceLanguage);
    using InterfaceLanguage::Setting;
    m_interfaceLanguage->addItem(tr("跟随系统"), QVariant::fromValue(Setting::System));
    // Each language under its own name, so that a reader finds it whatever the interface speaks.
    m_interfaceLanguage->addItem(u"简体中文"_s, QVariant::fromValue(Setting::Chinese));
    m_interfaceLanguage->addItem(u"English"_s, QVariant::fromValue(Setting::English));
    connect(m_interfaceLanguage, &QComboBox::activated, this, [this](int index) {
        m_settings.setInterfaceLanguage(m_interfaceLanguage->itemData(index).value<Setting>());
    });
    connect(&m_settings, &AppSettings::interfaceLanguageChanged, this, &SettingsView::showInterfaceLanguage);
    showInterfaceLanguage(m_settings.interfaceLanguage());
    interfaceRow->addWidget(interfaceLabel);
    interfaceRow->addStretch(1);
    interfaceRow->addWidget(m_interfaceLanguage);
    card.addLayout(interfaceRow);

    addNote(card, tr("界面语言在此后打开的窗口中生效；分析语言不受影响。"));
    return section;
}

QWidget* SettingsView::buildAddressSection()
{
    auto* section = new SectionCard(tr("服务地址"));
    section->setObjectName(u"addressSection"_s);
    m_ollamaAddress = addAddressField(*section, ServerAddress::Service::Ollama, tr("Ollama 服务器"),
        u"http://127.0.0.1:11434"_s, &AppSettings::ollamaBaseURLChanged);
    m_ollamaAddress.field->setObjectName(u"ollamaAddressField"_s);
    m_ollamaAddress.problem->setObjectName(u"ollamaAddressProblem"_s);
    m_trustMRRAddress = addAddressField(*section, ServerAddress::Service::TrustMRR, tr("TrustMRR 服务器"),
        u"https://trustmrr.com"_s, &AppSettings::trustMRRBaseURLChanged);
    m_trustMRRAddress.field->setObjectName(u"trustMRRAddressField"_s);
    m_trustMRRAddress.problem->setObjectName(u"trustMRRAddressProblem"_s);

    addNote(section->content(),
        tr("地址以 http:// 或 https:// 开头。TrustMRR 服务器会收到你的 API Key，因此只接受 "
           "https（本机地址除外）。"));
    return section;
}

QLabel* SettingsView::addNote(QVBoxLayout& card, const QString& text)
{
    auto* note = new QLabel(text);
    note->setFont(Theme::font(Theme::Font::Caption));
    note->setWordWrap(true);
    m_notes.append(note);
    card.addWidget(note);
    return note;
}

SettingsView::AddressField SettingsView::addAddressField(SectionCard& card, ServerAddress::Service service,
    const QString& name, const QString& example, void (AppSettings::*changed)(const QString&))
{
    QVBoxLayout& content = card.content();
    if (content.count() > 0) {
        content.addSpacing(6); // keeps the two addresses apart as groups
    }
    content.addWidget(new FieldHeading(name, u"e.g."_s, example));

    AddressField address;
    address.field = monospacedField(&card, QString(), name);
    address.problem = new QLabel(&card);
    address.problem->setFont(Theme::font(Theme::Font::Caption));
    address.problem->setWordWrap(true);
    address.problem->setTextFormat(Qt::PlainText); // it quotes what the user typed
    content.addWidget(address.field);
    content.addWidget(address.problem);

    // Only an address the clients can use is stored; until the text is one, the last usable
    // address stays in force and the field says why its text is not used.
    const TextFieldBinding::Read read = service == ServerAddress::Service::Ollama
        ? &AppSettings::ollamaBaseURL
        : &AppSettings::trustMRRBaseURL;
    TextFieldBinding::bind(*address.field, m_settings, read, changed, [this, service](const QString& text) {
        if (ServerAddress::check(text, service) == ServerAddress::Verdict::Usable) {
            storeAddress(service, text);
        }
    });
    const auto refresh
        = [this, address, service] { showAddressProblem(address, service, storedAddress(service)); };
    connect(address.field, &QLineEdit::textChanged, this, refresh);
    connect(&m_settings, changed, this, refresh);
    refresh();
    return address;
}

QString SettingsView::storedAddress(ServerAddress::Service service) const
{
    return service == ServerAddress::Service::Ollama ? m_settings.ollamaBaseURL()
                                                     : m_settings.trustMRRBaseURL();
}

void SettingsView::storeAddress(ServerAddress::Service service, const QString& url)
{
    if (service == ServerAddress::Service::Ollama) {
        m_settings.setOllamaBaseURL(url);
    } else {
        m_settings.setTrustMRRBaseURL(url);
    }
}

void SettingsView::showAddressProblem(
    const AddressField& address, ServerAddress::Service service, const QString& stored)
{
    const QString text = address.field->text();
    QString problem;
    switch (ServerAddress::check(text, service)) {
    case ServerAddress::Verdict::Usable:
        break;
    case ServerAddress::Verdict::Empty:
        problem = tr("请填写地址。");
        break;
    case ServerAddress::Verdict::Invalid:
        problem = tr("这不是有效的网址。");
        break;
    case ServerAddress::Verdict::NotHttp:
        problem = tr("地址须以 http:// 或 https:// 开头。");
        break;
    case ServerAddress::Verdict::NoHost:
        problem = tr("地址缺少主机名。");
        break;
    case ServerAddress::Verdict::PlainHttpToRemoteHost:
        problem = tr("此服务器须使用 https：API Key 只可经 http 发往本机地址。");
        break;
    }
    if (!problem.isEmpty() && stored != text
        && ServerAddress::check(stored, service) == ServerAddress::Verdict::Usable) {
        problem += u'\n' + tr("修正前仍使用 %1").arg(QUrl(stored).toDisplayString());
    }
    address.problem->setText(problem);
    address.problem->setVisible(!problem.isEmpty());
    address.field->setAccessibleDescription(problem);
}

void SettingsView::showLanguage(const QString& language)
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

void SettingsView::showInterfaceLanguage(InterfaceLanguage::Setting language)
{
    m_interfaceLanguage->setCurrentIndex(m_interfaceLanguage->findData(QVariant::fromValue(language)));
}

void SettingsView::updateStorageLine()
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

QStringList SettingsView::modelNames() const
{
    return m_modelNames->stringList();
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        m_fetchDelay.stop();
        fetchModelNames();
        m_modelOptions->refreshCapabilities();
    }
}

void SettingsView::fetchModelNames()
{
    // Only the newest request counts: an older answer may arrive after a newer one.
    const quint64 generation = ++m_fetchGeneration;
    m_ollama.setBaseUrl(QUrl(m_settings.ollamaBaseURL()));
    m_ollama.fetchModelNames(this, [this, generation](const FetchResult<QStringList>& result) {
        if (generation != m_fetchGeneration) {
            return;
        }
        // An unreachable server just means no suggestions; the field takes any name.
        m_modelNames->setStringList(result.ok() ? result.value() : QStringList());
        emit modelNamesUpdated();
    });
}

void SettingsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    }
}

void SettingsView::applyColors()
{
    if (m_storageLine == nullptr) {
        return; // a palette change while the sections are still being built
    }
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    for (QLabel* note : std::as_const(m_notes)) {
        Theme::setPaletteColor(note, QPalette::WindowText, secondary);
    }
    const bool memoryOnly = m_settings.apiKeyStorage() == AppSettings::ApiKeyStorage::MemoryOnly;
    Theme::setPaletteColor(m_storageLine, QPalette::WindowText,
        memoryOnly ? Theme::color(Theme::Color::Orange, current) : secondary);
    for (const AddressField& address : {m_ollamaAddress, m_trustMRRAddress}) {
        if (address.problem != nullptr) {
            Theme::setPaletteColor(
                address.problem, QPalette::WindowText, Theme::color(Theme::Color::Red, current));
        }
    }
    // Dark cards have the fields' own colour: lift the fields a little so they stand out.
    const QColor card = Theme::color(Theme::Color::ControlBackground, current);
    const QColor fieldBase = Theme::isDark(current)
        ? Theme::blend(card, Theme::color(Theme::Color::Primary, current), 0.07)
        : card;
    for (QLineEdit* field : {m_keyField, m_modelField, m_ollamaAddress.field, m_trustMRRAddress.field}) {
        if (field != nullptr) {
            QPalette palette = field->palette();
            palette.setColor(QPalette::Base, fieldBase);
            field->setPalette(palette);
        }
    }
}
