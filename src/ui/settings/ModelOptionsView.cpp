#include "settings/ModelOptionsView.h"

#include "analysis/ModelCatalogue.h"
#include "common/Theme.h"
#include "settings/AppSettings.h"
#include "settings/SectionCard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// One step below zero stands for "the model's own": the spin box shows its special text there.
constexpr double modelsOwnTemperature = -0.1;

// The menu's data for an answer without a limit.
constexpr int unlimitedAnswer = 0;

QString tokenCount(int tokens)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(tokens);
}

// Shows `value` in a menu of `offered` values, as an item of its own when it is none of them (a
// value written from outside) until the user picks one of the list.
void showInMenu(QComboBox& menu, int offered, int value)
{
    while (menu.count() > offered) {
        menu.removeItem(offered);
    }
    int index = menu.findData(value);
    if (index < 0) {
        menu.addItem(tokenCount(value), value);
        index = offered;
    }
    menu.setCurrentIndex(index);
}

// The controls line up in one column, wide enough for their longest text.
constexpr int controlWidth = 150;

struct ThinkingOption
{
    const char* label = nullptr;
    AppSettings::Thinking value = AppSettings::Thinking::Auto;
};

constexpr ThinkingOption thinkingOptions[] = {
    {QT_TRANSLATE_NOOP("ModelOptionsView", "自动"), AppSettings::Thinking::Auto},
    {QT_TRANSLATE_NOOP("ModelOptionsView", "开启"), AppSettings::Thinking::On},
    {QT_TRANSLATE_NOOP("ModelOptionsView", "关闭"), AppSettings::Thinking::Off},
};

} // namespace

ModelOptionsView::ModelOptionsView(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_catalogue(catalogue)
{
    setObjectName(u"modelOptions"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);

    m_thinking = addMenuRow(*layout, u"thinkingMenu"_s);
    for (const ThinkingOption& option : thinkingOptions) {
        m_thinking->addItem(QString(), QVariant::fromValue(option.value));
    }
    connect(m_thinking, &QComboBox::activated, this, [this](int index) {
        m_settings.setOllamaThinking(m_thinking->itemData(index).value<AppSettings::Thinking>());
    });
    connect(&m_settings, &AppSettings::ollamaThinkingChanged, this, &ModelOptionsView::showThinking);
    m_thinkingNote = addNote(*layout, QString());
    m_capability = addNote(*layout, QString());
    m_capability->setObjectName(u"thinkingCapability"_s);
    m_capability->hide();

    m_contextLength = addMenuRow(*layout, u"contextLengthMenu"_s);
    for (const int tokens : contextLengths) {
        m_contextLength->addItem(QString(), tokens);
    }
    connect(m_contextLength, &QComboBox::activated, this,
        [this](int index) { m_settings.setOllamaContextLength(m_contextLength->itemData(index).toInt()); });
    connect(
        &m_settings, &AppSettings::ollamaContextLengthChanged, this, &ModelOptionsView::showContextLength);
    m_contextLengthNote = addNote(*layout, QString());

    m_maxAnswerLength = addMenuRow(*layout, u"maxAnswerLengthMenu"_s);
    for (const int tokens : maxAnswerLengths) {
        m_maxAnswerLength->addItem(QString(), tokens);
    }
    m_maxAnswerLength->addItem(QString(), unlimitedAnswer);
    connect(m_maxAnswerLength, &QComboBox::activated, this, [this](int index) {
        const int tokens = m_maxAnswerLength->itemData(index).toInt();
        m_settings.setOllamaMaxAnswerTokens(tokens == unlimitedAnswer ? std::nullopt : std::optional(tokens));
    });
    connect(&m_settings, &AppSettings::ollamaMaxAnswerTokensChanged, this,
        &ModelOptionsView::showMaxAnswerLength);
    m_maxAnswerLengthNote = addNote(*layout, QString());

    auto* temperatureRow = new QHBoxLayout;
    auto* temperatureName = new QLabel;
    temperatureName->setFont(Theme::font(Theme::Font::Body));
    m_temperature = new QDoubleSpinBox(this);
    m_temperature->setObjectName(u"temperatureField"_s);
    m_temperature->setMinimumWidth(controlWidth);
    temperatureName->setBuddy(m_temperature);
    m_temperature->setRange(modelsOwnTemperature, 2.0);
    m_temperature->setSingleStep(0.1);
    m_temperature->setDecimals(1);
    m_temperature->setKeyboardTracking(false);
    temperatureRow->addWidget(temperatureName);
    temperatureRow->addStretch(1);
    temperatureRow->addWidget(m_temperature);
    layout->addLayout(temperatureRow);
    connect(m_temperature, &QDoubleSpinBox::valueChanged, this, [this](double value) {
        m_settings.setOllamaTemperature(value < 0 ? std::nullopt : std::optional(value));
    });
    connect(&m_settings, &AppSettings::ollamaTemperatureChanged, this, &ModelOptionsView::showTemperature);

    connect(&m_catalogue, &ModelCatalogue::capabilitiesUpdated, this, [this] {
        showCapability();
        emit capabilitiesUpdated();
    });

    retranslate();
    showThinking();
    showContextLength(m_settings.ollamaContextLength());
    showMaxAnswerLength(m_settings.ollamaMaxAnswerTokens());
    showTemperature(m_settings.ollamaTemperature());
    applyColors();
}

QComboBox* ModelOptionsView::addMenuRow(QVBoxLayout& layout, const QString& objectName)
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel;
    label->setFont(Theme::font(Theme::Font::Body));
    auto* menu = new QComboBox(this);
    menu->setObjectName(objectName);
    menu->setMinimumWidth(controlWidth);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(menu);
    row->addWidget(label);
    row->addStretch(1);
    row->addWidget(menu);
    layout.addLayout(row);
    return menu;
}

QLabel* ModelOptionsView::addNote(QVBoxLayout& layout, const QString& text)
{
    auto* note = new QLabel(text);
    note->setFont(Theme::font(Theme::Font::Caption));
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText); // the capability line names the model as typed
    m_notes.append(note);
    layout.addWidget(note);
    return note;
}

void ModelOptionsView::showThinking()
{
    m_thinking->setCurrentIndex(m_thinking->findData(QVariant::fromValue(m_settings.ollamaThinking())));
}

void ModelOptionsView::showContextLength(int tokens)
{
    showInMenu(*m_contextLength, static_cast<int>(std::size(contextLengths)), tokens);
}

void ModelOptionsView::showMaxAnswerLength(std::optional<int> tokens)
{
    showInMenu(*m_maxAnswerLength, static_cast<int>(std::size(maxAnswerLengths)) + 1,
        tokens.value_or(unlimitedAnswer));
}

void ModelOptionsView::showTemperature(std::optional<double> temperature)
{
    const QSignalBlocker quiet(m_temperature);
    m_temperature->setValue(temperature.value_or(modelsOwnTemperature));
}

void ModelOptionsView::showCapability()
{
    // Unknown (no server, no such model) says nothing: the model field's own note covers the name.
    const QString model = m_settings.ollamaModelName();
    const std::optional<ModelCapabilities> capabilities = m_catalogue.capabilities(model);
    if (!capabilities) {
        m_capability->clear();
    } else if (capabilities->canThink()) {
        m_capability->setText(tr("%1 可以思考。").arg(model));
    } else {
        m_capability->setText(tr("%1 不会思考：不会向它发送这项设置。").arg(model));
    }
    m_capability->setVisible(!m_capability->text().isEmpty());
}

void ModelOptionsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void ModelOptionsView::retranslate()
{
    SectionCard::nameRow(*m_thinking, tr("思考"));
    for (int i = 0; i < static_cast<int>(std::size(thinkingOptions)); ++i) {
        m_thinking->setItemText(i, tr(thinkingOptions[i].label));
    }
    m_thinkingNote->setText(
        tr("推理模型先思考再作答，思考过程在卡片中单独显示，不计入分析。自动：由 Ollama 决定。"));
    SectionCard::nameRow(*m_contextLength, tr("上下文长度"));
    for (int i = 0; i < m_contextLength->count(); ++i) {
        const int tokens = m_contextLength->itemData(i).toInt();
        const QString number = tokenCount(tokens);
        m_contextLength->setItemText(
            i, tokens == AppSettings::defaultContextLength ? tr("%1（推荐）").arg(number) : number);
    }
    m_contextLengthNote->setText(
        tr("分析提示和较长的回答约需 8192 token，多数机器上 Ollama 的默认值更小，超出的部分会被截去。"));
    SectionCard::nameRow(*m_maxAnswerLength, tr("回答长度上限"));
    for (int i = 0; i < m_maxAnswerLength->count(); ++i) {
        const int tokens = m_maxAnswerLength->itemData(i).toInt();
        const QString number = tokenCount(tokens);
        m_maxAnswerLength->setItemText(i,
            tokens == unlimitedAnswer                           ? tr("不限")
                : tokens == AppSettings::defaultMaxAnswerTokens ? tr("%1（推荐）").arg(number)
                                                                : number);
    }
    m_maxAnswerLengthNote->setText(
        tr("小模型偶尔陷入重复，回答会一直写下去；到达上限时停下，并标明回答不完整。"));
    SectionCard::nameRow(*m_temperature, tr("温度"));
    m_temperature->setSpecialValueText(tr("模型默认"));
    showCapability();
}

void ModelOptionsView::applyColors()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    for (QLabel* note : std::as_const(m_notes)) {
        Theme::setPaletteColor(note, QPalette::WindowText, secondary);
    }
    // Like the window's text fields.
    Theme::setPaletteColor(m_temperature, QPalette::Base, SectionCard::fieldBase(current));
}
