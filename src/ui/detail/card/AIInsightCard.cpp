#include "detail/card/AIInsightCard.h"

#include "common/Icons.h"
#include "common/LiveStatus.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"
#include "detail/card/AnswerSection.h"
#include "detail/card/ReasoningSection.h"
#include "detail/card/ReportCopier.h"
#include "detail/card/RunEndSection.h"
#include "detail/card/StartSection.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

AIInsightCard::AIInsightCard(const Startup& startup, AppViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_slug(startup.slug)
    , m_viewModel(viewModel)
    , m_controller(new InsightCardController(startup.slug, viewModel, this))
    , m_copier(new ReportCopier(this))
{
    setObjectName(u"aiInsightCard"_s);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    buildTitle(*outer);
    buildBox(*outer);
    connectParts();
    updateColours();
    retranslate();
}

AIInsightCard::~AIInsightCard() = default;

void AIInsightCard::buildTitle(QVBoxLayout& outer)
{
    // The title above the box: the sparkles and the name of the card.
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(4, 0, 0, 0);
    titleRow->setSpacing(6);
    m_titleIcon = new SymbolLabel(this);
    m_title = new QLabel(this);
    m_title->setFont(Theme::font(Theme::Font::Headline));
    titleRow->addWidget(m_titleIcon);
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    // Where the end of a run is told to a screen reader user, whose focus may be anywhere.
    m_liveStatus = new LiveStatus(this);
    titleRow->addWidget(m_liveStatus);
    outer.addLayout(titleRow);
}

void AIInsightCard::buildBox(QVBoxLayout& outer)
{
    m_box = new QWidget(this);
    m_box->setObjectName(u"aiInsightBox"_s);
    auto* stack = new QVBoxLayout(m_box);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(12);
    outer.addWidget(m_box);
    m_header = new CardHeader(m_box);
    m_versions = new VersionsSection(m_controller->versions(), m_box);

    // The start alone, or what the run brought: the reasoning, the answer's page and the end.
    auto* body = new QWidget(m_box);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 0);
    bodyLayout->setSpacing(8);
    m_start = new StartSection(body);
    m_reasoning = new ReasoningSection(body);
    m_end = new RunEndSection(*m_liveStatus, body);
    for (QWidget* section : std::initializer_list<QWidget*> {m_start, m_reasoning, m_end}) {
        bodyLayout->addWidget(section);
    }
    m_answer = new AnswerSection(*bodyLayout, *m_reasoning, this);
    for (QWidget* section : std::initializer_list<QWidget*> {m_header, m_versions, body}) {
        stack->addWidget(section);
    }
}

void AIInsightCard::connectParts()
{
    // The state object decides what a second start does; the buttons stay enabled.
    connect(m_start, &StartSection::generateClicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_header, &CardHeader::regenerateClicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_header, &CardHeader::stopClicked, this, [this] { m_viewModel.stopAnalysis(m_slug); });
    connect(m_header, &CardHeader::copyClicked, this, &AIInsightCard::copyReport);
    connect(m_header, &CardHeader::exportClicked, this, &AIInsightCard::exportRequested);
    connect(m_end, &RunEndSection::retryClicked, &m_viewModel, &AppViewModel::generateAnalysis);
    connect(m_end, &RunEndSection::settingsRequested, this, &AIInsightCard::settingsRequested);

    connect(
        m_reasoning, &ReasoningSection::choiceMade, m_controller, &InsightCardController::setReasoningChoice);
    connect(m_reasoning, &ReasoningSection::choiceMade, this, &AIInsightCard::contentHeightChanged);
    connect(m_reasoning, &ReasoningSection::heightChanged, this, &AIInsightCard::contentHeightChanged);
    connect(m_answer, &AnswerSection::heightChanged, this, &AIInsightCard::contentHeightChanged);
    connect(m_versions, &VersionsSection::heightChanged, this, &AIInsightCard::contentHeightChanged);
    connect(m_versions, &VersionsSection::focusWanted, this, &AIInsightCard::keepFocus);

    connect(m_controller, &InsightCardController::changed, this, &AIInsightCard::refresh);
    // Most pieces of a streamed answer change nothing else in the card.
    connect(m_controller, &InsightCardController::textsGrew, this, &AIInsightCard::showTexts);
    connect(m_controller, &InsightCardController::ended, m_end, &RunEndSection::announce);
    connect(m_controller, &InsightCardController::exportableAnalysisChanged, this,
        &AIInsightCard::exportableAnalysisChanged);
}

QWidget* AIInsightCard::stopButton() const
{
    return m_header->stopButton();
}

QWidget* AIInsightCard::actionsArea() const
{
    return m_header;
}

void AIInsightCard::stepVersion(int towardsOlder)
{
    m_versions->step(towardsOlder);
}

void AIInsightCard::setRenderPacing(MarkdownWebView::Pacing pacing)
{
    m_answer->setPacing(pacing);
}

bool AIInsightCard::canCopyReport() const
{
    // As for export: whole and no longer written.
    return exportableAnalysis().has_value();
}

void AIInsightCard::copyReport()
{
    if (!canCopyReport()) {
        return;
    }
    m_copier->copy(exportableAnalysis()->answer);
    m_header->confirmCopy();
}

void AIInsightCard::refresh()
{
    const InsightCardController::View& now = m_controller->view();
    const InsightCardState::Shown& show = now.show;
    // A pressed button often hides itself (generate, stop, regenerate): the keyboard focus stays in
    // the card instead of wandering off to the next field of the window.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    const bool hadFocus = focused == this || isAncestorOf(focused);

    m_header->display(show, now.windowRun);
    m_versions->display(show, now.run, now.versionIndex, now.versionCount);
    m_start->display(show.body, now.isOwnRunning && now.run ? std::optional(now.run->phase) : std::nullopt);
    m_end->display(now.run, show);
    showTexts();

    // Qt hands the focus of a hidden button to the next in the chain, which may be anywhere: the
    // card holds the focus itself until the next refresh gives it to one.
    if (hadFocus
        && (!focused || focused == this || !focused->isVisible() || !focused->isEnabled()
            || !isAncestorOf(QApplication::focusWidget()))) {
        keepFocus();
    }
    emit shownChanged();
}

void AIInsightCard::showTexts()
{
    const InsightCardController::View& now = m_controller->view();
    const InsightCardState::Shown& show = now.show;
    m_reasoning->display(show.reasoning ? m_controller->reasoning() : QString(), now.textSource,
        show.reasoningOpen, now.isOwnRunning && !show.webView, now.isOwnRunning);
    // An answer emptied for a new run takes its view along: the new text gets a freshly loaded page.
    if (show.webView) {
        m_answer->display(m_controller->answer(), now.textSource, show.isStreaming,
            now.run ? now.run->language : QString());
    } else {
        m_answer->clear();
    }
}

void AIInsightCard::keepFocus()
{
    for (QWidget* button :
        std::initializer_list<QWidget*> {m_header->stopButton(), m_header->regenerateButton(),
            m_header->copyButton(), m_start->generateButton(), m_end->retryButton()}) {
        if (button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

void AIInsightCard::updateColours()
{
    const QPalette& p = palette();
    const int iconSize = QFontMetrics(m_title->font()).height();
    m_titleIcon->setSymbol(
        u"sparkles", iconSize, Theme::color(Theme::Color::Primary, p), Icons::Weight::Bold);
    m_titleIcon->setFixedSize(iconSize, iconSize);
    update();
}

void AIInsightCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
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

void AIInsightCard::retranslate()
{
    m_title->setText(tr("AI 商业洞察"));
    // What the sections say of the run is its state in words.
    refresh();
}
