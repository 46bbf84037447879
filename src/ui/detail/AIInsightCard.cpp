#include "detail/AIInsightCard.h"

#include "common/ActivityIndicator.h"
#include "common/ButtonStyle.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "detail/InsightCardState.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A small activity indicator with a text beside it.
QWidget* progressRow(ActivityIndicator*& indicator, QLabel*& label, const QString& text, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    indicator = new ActivityIndicator(row, 14);
    label = new QLabel(text, row);
    layout->addWidget(indicator);
    layout->addWidget(label);
    return row;
}

// A borderless symbol button whose tooltip names it.
QToolButton* iconButton(QStringView symbol, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol, Theme::Color::Secondary));
    button->setToolTip(name);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

} // namespace

AIInsightCard::AIInsightCard(const Startup& startup, AppViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_startup(startup)
    , m_viewModel(viewModel)
{
    setObjectName(u"aiInsightCard"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    buildTitle(*outer);

    m_box = new QWidget(this);
    m_box->setObjectName(u"aiInsightBox"_s);
    auto* stack = new QVBoxLayout(m_box);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(12);
    outer->addWidget(m_box);
    buildHeader(*stack);
    buildBody(*stack);

    connectState();
    updateColours();
    updateCopyButton();
    refresh();
}

void AIInsightCard::buildTitle(QVBoxLayout& outer)
{
    // The title above the box: the sparkles and the name of the card.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 0, 0, 0);
    titleRow->setSpacing(6);
    m_titleIcon = new QLabel(this);
    m_title = new QLabel(tr("AI 商业洞察"), this);
    m_title->setFont(Theme::font(Theme::Font::Headline));
    titleRow->addWidget(m_titleIcon);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    outer.addLayout(titleRow);
}

void AIInsightCard::buildHeader(QVBoxLayout& stack)
{
    // Left slot, flexible space, right slot.
    m_header = new QWidget(m_box);
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    m_thinkingRow
        = progressRow(m_thinkingIndicator, m_thinkingLabel, tr("Quarnel 正在深度思考中..."), m_header);
    m_thinkingRow->setObjectName(u"thinkingRow"_s);
    m_thinkingLabel->setFont(Theme::font(Theme::Font::Subheadline));
    m_copyButton = new QPushButton(m_header);
    m_copyButton->setObjectName(u"copyButton"_s);
    m_copyButton->setFont(Theme::font(Theme::Font::Caption));
    m_copyButton->setCursor(Qt::PointingHandCursor);
    m_regenerateButton = iconButton(u"arrow.clockwise", tr("重新生成"), m_header);
    m_regenerateButton->setObjectName(u"regenerateButton"_s);
    m_stopButton = iconButton(u"stop.fill", tr("停止生成"), m_header);
    m_stopButton->setObjectName(u"stopButton"_s);
    // Smaller than the other symbols: at full size a filled square reads as a check box.
    m_stopButton->setIconSize(QSize(11, 11));
    m_stopButton->setFixedSize(m_regenerateButton->sizeHint());
    header->addWidget(m_thinkingRow);
    header->addWidget(m_copyButton);
    header->addStretch();
    header->addWidget(m_regenerateButton);
    header->addWidget(m_stopButton);
    stack.addWidget(m_header);
}

void AIInsightCard::buildBody(QVBoxLayout& stack)
{
    // One of the generate button, the connecting row and the web view.
    auto* body = new QWidget(m_box);
    m_bodyLayout = new QVBoxLayout(body);
    m_bodyLayout->setContentsMargins(0, 4, 0, 0);
    m_bodyLayout->setSpacing(0);
    m_generateRow = new QWidget(body);
    auto* generateLayout = new QHBoxLayout(m_generateRow);
    generateLayout->setContentsMargins(0, 0, 0, 0);
    m_generateButton = new QPushButton(tr("让 Quarnel 深度分析此项目"), m_generateRow);
    m_generateButton->setObjectName(u"generateButton"_s);
    m_generateButton->setCursor(Qt::PointingHandCursor);
    generateLayout->addWidget(m_generateButton);
    generateLayout->addStretch();
    ActivityIndicator* connectingIndicator = nullptr;
    m_connectingRow = progressRow(connectingIndicator, m_connectingLabel, tr("正在连接本地大模型..."), body);
    m_connectingRow->setObjectName(u"connectingRow"_s);
    m_bodyLayout->addWidget(m_generateRow);
    m_bodyLayout->addWidget(m_connectingRow);
    stack.addWidget(body);
}

void AIInsightCard::connectState()
{
    // The state object decides what a second start does; the buttons stay enabled.
    connect(m_generateButton, &QPushButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_regenerateButton, &QToolButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_copyButton, &QPushButton::clicked, this, &AIInsightCard::copyReport);
    connect(m_stopButton, &QToolButton::clicked, this, [this] { m_viewModel.stopAnalysis(m_startup.slug); });

    const auto refreshFor = [this](const QString& slug) {
        if (slug == m_startup.slug) {
            refresh();
        }
    };
    connect(&m_viewModel, &AppViewModel::aiInsightChanged, this, refreshFor);
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, refreshFor);
    connect(&m_viewModel, &AppViewModel::isAILoadingChanged, this, &AIInsightCard::refresh);
}

AIInsightCard::~AIInsightCard() = default;

void AIInsightCard::setRenderPacing(MarkdownWebView::Pacing pacing)
{
    m_pacing = pacing;
    if (m_webView) {
        m_webView->setPacing(pacing);
    }
}

void AIInsightCard::refresh()
{
    using namespace InsightCardState;
    const std::optional<QString> entry = m_viewModel.aiInsight(m_startup.slug);
    State state;
    state.entry = !entry ? Entry::Absent : entry->isEmpty() ? Entry::Empty : Entry::Text;
    state.isLoading = m_viewModel.isAILoading();
    state.isOwnRunning = m_viewModel.isAnalysisRunning(m_startup.slug);
    const Shown show = shown(state);

    // A pressed button often hides itself (generate, stop, regenerate): the keyboard focus stays in
    // the card instead of wandering off to the next field of the window.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());

    m_thinkingRow->setVisible(show.thinkingRow);
    m_copyButton->setVisible(show.copyButton);
    m_stopButton->setVisible(show.stopButton);
    m_regenerateButton->setVisible(show.regenerateButton);
    m_header->setVisible(show.header);
    m_generateRow->setVisible(show.body == Body::GenerateButton);
    m_connectingRow->setVisible(show.body == Body::Connecting);

    // An entry emptied for a new run gets a fresh view (and a freshly loaded page).
    const bool emptiedForNewRun = state.entry == Entry::Empty && m_webView && !m_webView->content().isEmpty();
    if (show.body != Body::WebView || emptiedForNewRun) {
        deleteWebView();
    }
    if (show.body == Body::WebView) {
        showWebView(*entry, show.isStreaming);
    }
    if (hadFocus && !isAncestorOf(QApplication::focusWidget())) {
        keepFocus();
    }
}

void AIInsightCard::keepFocus()
{
    for (QWidget* button :
        std::initializer_list<QWidget*> {m_stopButton, m_regenerateButton, m_copyButton, m_generateButton}) {
        if (button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void AIInsightCard::showWebView(const QString& text, bool isStreaming)
{
    if (!m_webView) {
        m_webView = new MarkdownWebView(m_box);
        m_webView->setObjectName(u"markdownWebView"_s);
        m_webView->setPacing(m_pacing);
        connect(m_webView, &MarkdownWebView::heightChanged, this, &AIInsightCard::contentHeightChanged);
        m_bodyLayout->addWidget(m_webView);
    }
    // The text first, then the flag: at the end of a stream the page sees its last text before
    // it hears that the stream is over.
    m_webView->setContent(text);
    m_webView->setStreaming(isStreaming);
}

void AIInsightCard::deleteWebView()
{
    delete m_webView;
}

void AIInsightCard::copyReport()
{
    const std::optional<QString> entry = m_viewModel.aiInsight(m_startup.slug);
    if (!entry) {
        return;
    }
    QGuiApplication::clipboard()->setText(*entry);
    setShowCopiedAlert(true);
    // Each press ends its own confirmation; a later press does not extend an earlier one.
    QTimer::singleShot(copiedConfirmationMs, this, [this] { setShowCopiedAlert(false); });
}

void AIInsightCard::setShowCopiedAlert(bool show)
{
    if (show == m_showCopiedAlert) {
        return;
    }
    m_showCopiedAlert = show;
    updateCopyButton();
}

void AIInsightCard::updateCopyButton()
{
    const Theme::Color tint = m_showCopiedAlert ? Theme::Color::Green : Theme::Color::Blue;
    m_copyButton->setText(m_showCopiedAlert ? tr("已复制") : tr("复制报告"));
    m_copyButton->setIcon(
        Icons::icon(m_showCopiedAlert ? u"checkmark" : u"doc.on.doc", tint, Icons::Weight::Bold));
    const QColor colour = Theme::color(tint, palette());
    ButtonStyle style;
    style.text = colour;
    style.background = Theme::withOpacity(colour, 0.1);
    style.hover = Theme::withOpacity(colour, 0.18);
    style.pressed = Theme::withOpacity(colour, 0.3);
    style.border = style.pressed;
    style.focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, palette()), 0.6);
    m_copyButton->setStyleSheet(style.styleSheet());
}

void AIInsightCard::updateColours()
{
    const QPalette& p = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, p);
    Theme::setPaletteColor(m_thinkingLabel, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_connectingLabel, QPalette::WindowText, secondary);
    const int iconSize = QFontMetrics(m_title->font()).height();
    m_titleIcon->setPixmap(Icons::pixmap(u"sparkles", iconSize, Theme::color(Theme::Color::Primary, p),
        devicePixelRatioF(), Icons::Weight::Bold));

    const QColor orange = Theme::color(Theme::Color::Orange, p);
    ButtonStyle style;
    style.text = Qt::white;
    style.background = orange;
    style.hover = orange.lighter(108);
    style.pressed = orange.darker(112);
    style.focusRing = Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.7);
    style.radius = 7;
    style.paddingVertical = 7;
    style.paddingHorizontal = 16;
    style.bold = true;
    m_generateButton->setStyleSheet(style.styleSheet());
    m_generateButton->setFont(Theme::font(Theme::Font::Body));
    updateCopyButton();
    update();
}

void AIInsightCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
    QWidget::changeEvent(event);
}

void AIInsightCard::paintEvent(QPaintEvent* /*event*/)
{
    // The box: rounded, lightly tinted, with a hairline edge.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& p = palette();
    const bool dark = Theme::isDark(p);
    const QRectF box = QRectF(m_box->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    painter.fillPath(path, Theme::withOpacity(Theme::color(Theme::Color::Primary, p), dark ? 0.05 : 0.03));
    painter.setPen(QPen(Theme::color(Theme::Color::Separator, p), 1));
    painter.drawPath(path);
}
