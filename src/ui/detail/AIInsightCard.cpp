#include "detail/AIInsightCard.h"

#include "common/ActivityIndicator.h"
#include "common/Icons.h"
#include "common/Theme.h"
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
    outer->addLayout(titleRow);

    m_box = new QWidget(this);
    m_box->setObjectName(u"aiInsightBox"_s);
    auto* stack = new QVBoxLayout(m_box);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(12);
    outer->addWidget(m_box);

    // Header: left slot, flexible space, right slot.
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
    m_regenerateButton = new QToolButton(m_header);
    m_regenerateButton->setObjectName(u"regenerateButton"_s);
    m_regenerateButton->setAutoRaise(true);
    m_regenerateButton->setIcon(Icons::icon(u"arrow.clockwise", Theme::Color::Secondary));
    m_regenerateButton->setToolTip(tr("重新生成"));
    m_regenerateButton->setAccessibleName(tr("重新生成"));
    m_regenerateButton->setFocusPolicy(Qt::StrongFocus);
    m_stopButton = new QToolButton(m_header);
    m_stopButton->setObjectName(u"stopButton"_s);
    m_stopButton->setAutoRaise(true);
    m_stopButton->setIcon(Icons::icon(u"stop.fill", Theme::Color::Secondary));
    // Smaller than the other symbols: at full size a filled square reads as a check box.
    m_stopButton->setIconSize(QSize(11, 11));
    m_stopButton->setFixedSize(m_regenerateButton->sizeHint());
    m_stopButton->setToolTip(tr("停止生成"));
    m_stopButton->setAccessibleName(tr("停止生成"));
    m_stopButton->setFocusPolicy(Qt::StrongFocus);
    header->addWidget(m_thinkingRow);
    header->addWidget(m_copyButton);
    header->addStretch();
    header->addWidget(m_regenerateButton);
    header->addWidget(m_stopButton);
    stack->addWidget(m_header);

    // Body: one of the generate button, the connecting row and the web view.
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
    stack->addWidget(body);

    // The state object decides what a second start does; the buttons stay enabled.
    connect(m_generateButton, &QPushButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_regenerateButton, &QToolButton::clicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_copyButton, &QPushButton::clicked, this, &AIInsightCard::copyReport);
    connect(m_stopButton, &QToolButton::clicked, this, [this] { m_viewModel.stopAnalysis(m_startup.slug); });

    connect(&m_viewModel, &AppViewModel::aiInsightChanged, this, [this](const QString& slug) {
        if (slug == m_startup.slug) {
            refresh();
        }
    });
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, [this](const QString& slug) {
        if (slug == m_startup.slug) {
            refresh();
        }
    });
    connect(&m_viewModel, &AppViewModel::isAILoadingChanged, this, &AIInsightCard::refresh);

    updateColours();
    updateCopyButton();
    refresh();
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
    const std::optional<QString> entry = m_viewModel.aiInsight(m_startup.slug);
    const bool loading = m_viewModel.isAILoading();
    const bool hasText = entry && !entry->isEmpty();
    const bool ownRunning = m_viewModel.isAnalysisRunning(m_startup.slug);
    // A pressed button often hides itself (generate, stop, regenerate): the keyboard focus stays in
    // the card instead of wandering off to the next field of the window.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());

    m_thinkingRow->setVisible(loading);
    m_copyButton->setVisible(!loading && hasText);
    m_stopButton->setVisible(ownRunning);
    m_regenerateButton->setVisible(!ownRunning && !loading && hasText);
    m_header->setVisible(loading || hasText || ownRunning);

    Body body = Body::WebView;
    if (!entry) {
        body = Body::GenerateButton;
    } else if (entry->isEmpty() && loading) {
        body = Body::Connecting;
    }
    m_generateRow->setVisible(body == Body::GenerateButton);
    m_connectingRow->setVisible(body == Body::Connecting);
    // An entry emptied for a new run gets a fresh view (and a freshly loaded page).
    if (body != Body::WebView || (entry->isEmpty() && m_webView && !m_webView->content().isEmpty())) {
        dropWebView();
    }
    if (body == Body::WebView) {
        showWebView(*entry, loading);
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

void AIInsightCard::dropWebView()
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
    m_copyButton->setStyleSheet(
        uR"(QPushButton { color: %1; background: %2; border: 1px solid %3; border-radius: 5px;
                          padding: 3px 9px; }
            QPushButton:hover { background: %4; }
            QPushButton:pressed { background: %3; }
            QPushButton:focus { border: 2px solid %5; padding: 2px 8px; })"_s.arg(Theme::cssColor(colour),
            Theme::cssColor(Theme::withOpacity(colour, 0.1)),
            Theme::cssColor(Theme::withOpacity(colour, 0.3)),
            Theme::cssColor(Theme::withOpacity(colour, 0.18)),
            Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Blue, palette()), 0.6))));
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
    m_generateButton->setStyleSheet(
        uR"(QPushButton { color: white; background: %1; border: none; border-radius: 7px;
                          padding: 7px 16px; font-weight: 600; }
            QPushButton:hover { background: %2; }
            QPushButton:pressed { background: %3; }
            QPushButton:focus { border: 2px solid %4; padding: 5px 14px; })"_s.arg(Theme::cssColor(orange),
            Theme::cssColor(orange.lighter(108)), Theme::cssColor(orange.darker(112)),
            Theme::cssColor(Theme::withOpacity(Theme::color(Theme::Color::Blue, p), 0.7))));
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
