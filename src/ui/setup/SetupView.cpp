#include "setup/SetupView.h"

#include "common/Icons.h"
#include "common/ServerAddress.h"
#include "common/SymbolLabel.h"
#include "common/TextFieldBinding.h"
#include "common/Theme.h"
#include "settings/AppSettings.h"
#include "setup/KeyBadge.h"
#include "setup/LinkButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int keyBlockMaxWidth = 320;
constexpr int hintSymbolSize = 14;

bool keptInMemoryOnly(const AppSettings& settings)
{
    return settings.apiKeyStorage() == AppSettings::ApiKeyStorage::MemoryOnly;
}

} // namespace

SetupView::SetupView(AppSettings& settings, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_badge(new KeyBadge(this))
    , m_title(new QLabel(this))
    , m_subtitle(new QLabel(this))
    , m_keyField(new QLineEdit(this))
    , m_startButton(new QPushButton(this))
    , m_returnHint(new QLabel(this))
    , m_hintIcon(new SymbolLabel(this))
    , m_hint(new QLabel(this))
    , m_developerLink(new LinkButton(QString(), u"arrow.up.right"_s, this))
{
    setObjectName(u"setupView"_s);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);

    QFont titleFont = Theme::font(Theme::Font::Title2);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_subtitle->setFont(Theme::font(Theme::Font::Subheadline));
    for (QLabel* label : {m_title, m_subtitle}) {
        label->setAlignment(Qt::AlignHCenter);
        label->setWordWrap(true);
    }

    m_keyField->setObjectName(u"apiKeyField"_s);
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setFont(Theme::monospacedFont(Theme::Font::Body));
    m_keyField->setPlaceholderText(u"tmrr_..."_s);
    m_keyField->setAccessibleName(u"TrustMRR API Key"_s);
    TextFieldBinding::bind(*m_keyField, m_settings, &AppSettings::apiKey, &AppSettings::apiKeyChanged,
        [this](const QString& text) { m_settings.setApiKey(text); });
    m_keyField->installEventFilter(this);
    connect(m_keyField, &QLineEdit::textEdited, this, &SetupView::keyEdited);
    connect(m_keyField, &QLineEdit::editingFinished, this, &SetupView::finishKeyEntry);

    // The way forward a user can see; Return in the field does the same.
    m_startButton->setObjectName(u"saveAndStartButton"_s);
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, &SetupView::finishKeyEntry);
    connect(m_keyField, &QLineEdit::textChanged, this, &SetupView::updateStartButton);
    updateStartButton();
    m_returnHint->setObjectName(u"returnHint"_s);
    m_returnHint->setFont(Theme::font(Theme::Font::Caption));
    m_returnHint->setAlignment(Qt::AlignHCenter);
    m_returnHint->setWordWrap(true);

    m_hintIcon->setObjectName(u"keyHintIcon"_s);
    m_hint->setObjectName(u"keyHint"_s);
    m_hint->setFont(Theme::font(Theme::Font::Caption));
    m_hint->setWordWrap(true);

    m_developerLink->setObjectName(u"developerLink"_s);

    // The key block: the field and the hint, at most keyBlockMaxWidth wide, centred by the
    // layout once it reaches that width.
    auto* keyBlock = new QWidget(this);
    keyBlock->setMaximumWidth(keyBlockMaxWidth);
    auto* keyStack = new QVBoxLayout(keyBlock);
    keyStack->setContentsMargins(0, 10, 0, 0);
    keyStack->setSpacing(8);
    keyStack->addWidget(m_keyField);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(4);
    hintRow->addWidget(m_hintIcon, 0, Qt::AlignVCenter);
    hintRow->addWidget(m_hint, 1, Qt::AlignVCenter);
    keyStack->addLayout(hintRow);
    keyStack->addSpacing(4);
    keyStack->addWidget(m_startButton);
    keyStack->addWidget(m_returnHint);

    auto* greeting = new QVBoxLayout;
    greeting->setSpacing(8);
    greeting->addWidget(m_title);
    greeting->addWidget(m_subtitle);

    auto* stack = new QVBoxLayout(this);
    stack->setSpacing(24);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->addStretch(1);
    stack->addWidget(m_badge, 0, Qt::AlignHCenter);
    stack->addLayout(greeting);
    stack->addWidget(keyBlock);
    stack->addWidget(m_developerLink, 0, Qt::AlignHCenter);
    stack->addStretch(1);

    connect(&m_settings, &AppSettings::trustMRRBaseURLChanged, this, &SetupView::updateDeveloperLink);
    connect(&m_settings, &AppSettings::apiKeyStorageChanged, this, &SetupView::updateStorageHint);
    updateDeveloperLink();
    retranslate();
    applyColors();
}

void SetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the screen is put up (not when the window system merely re-shows the window),
    // the field takes the focus a moment later so typing goes straight into it. The timer dies
    // with the view.
    if (!event->spontaneous()) {
        QTimer::singleShot(focusDelayMs, this, [this] {
            if (isVisible()) {
                m_keyField->setFocus(Qt::OtherFocusReason);
            }
        });
    }
}

SetupView::~SetupView()
{
    // The field goes with its parent's base class, after this part of the view: its last focus
    // change must not call back into it.
    m_keyField->removeEventFilter(this);
    disconnect(m_keyField, nullptr, this, nullptr);
}

bool SetupView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_keyField) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            // One character typed, or one deleted; a paste shortcut brings the key in one piece.
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool deletes = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
            m_lastInputWasKeystroke
                = !key->matches(QKeySequence::Paste) && (key->text().size() == 1 || deletes);
            break;
        }
        case QEvent::MouseButtonPress: // a middle-click paste
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::InputMethod:
            m_lastInputWasKeystroke = false;
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SetupView::keyEdited()
{
    m_hasEnteredKey = true;
    if (m_lastInputWasKeystroke && m_keyField->hasFocus()) {
        m_isEnteringKey = true;
        return;
    }
    finishKeyEntry();
}

void SetupView::finishKeyEntry()
{
    m_isEnteringKey = false;
    emit keyEntryFinished();
}

void SetupView::updateStartButton()
{
    m_startButton->setEnabled(!m_keyField->text().trimmed().isEmpty());
}

void SetupView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        applyColors();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void SetupView::retranslate()
{
    m_title->setText(tr("欢迎使用 Quarnel 💰"));
    m_subtitle->setText(tr("请配置你的 TrustMRR API Key 以开始扫描"));
    m_startButton->setText(tr("保存并开始"));
    m_returnHint->setText(tr("在输入框中按回车键也可以保存并开始"));
    m_developerLink->setText(tr("还没有 Key？前往 TrustMRR 申请"));
    updateStorageHint();
}

void SetupView::updateDeveloperLink()
{
    const QUrl page = ServerAddress::developerPage(m_settings.trustMRRBaseURL());
    m_developerLink->setUrl(page);
    m_developerLink->setVisible(!page.isEmpty());
}

void SetupView::updateStorageHint()
{
    m_hint->setText(keptInMemoryOnly(m_settings) ? tr("无法连接系统凭据存储，Key 仅在本次运行期间保留")
                                                 : tr("该 Key 仅保存在本地，不会上传至任何服务器"));
    m_keyField->setAccessibleDescription(m_hint->text());
    applyColors();
}

void SetupView::applyColors()
{
    const QPalette& current = palette();
    Theme::setPaletteColor(m_subtitle, QPalette::WindowText, Theme::color(Theme::Color::Secondary, current));
    Theme::setPaletteColor(
        m_returnHint, QPalette::WindowText, Theme::color(Theme::Color::Secondary, current));
    // Memory-only is worth a second look: the key will be asked for again next time.
    const bool memoryOnly = keptInMemoryOnly(m_settings);
    Theme::setPaletteColor(m_hint, QPalette::WindowText,
        Theme::color(memoryOnly ? Theme::Color::Orange : Theme::Color::Secondary, current));
    m_hintIcon->setSymbol(u"lock.shield.fill", hintSymbolSize,
        Theme::color(memoryOnly ? Theme::Color::Orange : Theme::Color::Green, current));
    m_hintIcon->setFixedSize(hintSymbolSize, hintSymbolSize);
}
