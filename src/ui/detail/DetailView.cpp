#include "detail/DetailView.h"

#include "common/Divider.h"
#include "common/Theme.h"
#include "detail/AutoScroll.h"
#include "detail/FocusRing.h"
#include "detail/NoteEditor.h"
#include "detail/RecordHeader.h"
#include "detail/card/AIInsightCard.h"
#include "detail/figures/StartupFiguresView.h"
#include "detail/run/PaneFoot.h"
#include "library/AnalysisLibrary.h"
#include "state/AppViewModel.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int contentPadding = 20;
constexpr int contentSpacing = 20;

} // namespace

DetailView::DetailView(AppViewModel& viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    layout->addWidget(m_pages);

    m_hint = new QLabel;
    m_hint->setObjectName(u"detailHint"_s);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setFont(Theme::font(Theme::Font::Title2));
    m_hint->setWordWrap(true);
    m_pages->addWidget(m_hint);
    // The startup's page: its scrolled content, and at the foot what keeps the card's controls in
    // reach.
    m_startupPage = new QWidget;
    auto* pageLayout = new QVBoxLayout(m_startupPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildContent());
    m_foot = new PaneFoot(m_viewModel, *m_scrollArea, m_startupPage);
    pageLayout->addWidget(m_foot);
    connect(m_foot, &PaneFoot::exportRequested, this, &DetailView::exportRequested);
    m_pages->addWidget(m_startupPage);

    m_autoScroll = new AutoScroll(*m_scrollArea, *m_anchor, this);

    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, &DetailView::showSelection);
    // Only the analysis on screen is followed: the window's other runs (its queue's) leave the pane
    // where the reader has it.
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, [this](const QString& slug) {
        if (m_shownSlug == slug) {
            followShownRun();
        }
    });

    showSelection();
    updateColours();
    retranslate();
}

DetailView::~DetailView()
{
    // It watches the scroll area and its content: it goes before they do.
    delete m_autoScroll;
}

QWidget* DetailView::buildContent()
{
    m_scrollArea = new QScrollArea;
    m_scrollArea->setObjectName(u"detailScrollArea"_s);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setAutoFillBackground(false);
    new FocusRing(*m_scrollArea);

    m_content = new QWidget;
    m_content->setObjectName(u"detailContent"_s);
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_contentLayout->setSpacing(contentSpacing);

    m_record = new RecordHeader(m_viewModel.library());
    m_contentLayout->addWidget(m_record);

    m_figures = new StartupFiguresView;
    m_figures->setObjectName(u"startupFigures"_s);
    m_contentLayout->addWidget(m_figures);

    m_contentLayout->addWidget(new Divider);

    // The card goes in here, before the anchor (showStartup).
    m_anchor = new QWidget;
    m_anchor->setObjectName(u"aiInsightBottomAnchor"_s);
    m_anchor->setFixedHeight(1);
    m_contentLayout->addWidget(m_anchor);
    // The note follows the card: a streaming analysis keeps the card's end in view, not the note.
    if (AnalysisLibrary* library = m_viewModel.library()) {
        m_note = new NoteEditor(*library);
        m_contentLayout->addWidget(m_note);
    }
    m_contentLayout->addStretch(1);

    m_scrollArea->setWidget(m_content);
    return m_scrollArea;
}

namespace {

// The widgets of a subtree that take the focus, in its own chain's order: Qt moves one widget at
// a time, and only one that takes the focus.
QList<QWidget*> focusChainOf(QWidget* root)
{
    QList<QWidget*> chain;
    for (QWidget* w = root; w == root || root->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus) {
            chain.append(w);
        }
    }
    return chain;
}

} // namespace

void DetailView::placeInTabOrderAfter(QWidget* before, QWidget* moved)
{
    const QList<QWidget*> ahead = focusChainOf(before);
    if (ahead.isEmpty()) {
        return;
    }
    QWidget* previous = ahead.constLast();
    for (QWidget* w : focusChainOf(moved)) {
        QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

AIInsightCard* DetailView::createCard(const Startup& startup)
{
    auto* card = new AIInsightCard(startup, m_viewModel);
    connect(card, &AIInsightCard::contentHeightChanged, m_autoScroll, &AutoScroll::contentGrew);
    connect(card, &AIInsightCard::exportRequested, this, &DetailView::exportRequested);
    connect(card, &AIInsightCard::exportableAnalysisChanged, this, &DetailView::exportableAnalysisChanged);
    connect(card, &AIInsightCard::settingsRequested, this, &DetailView::settingsRequested);
    return card;
}

void DetailView::showSelection()
{
    const std::optional<Startup>& selected = m_viewModel.selectedStartup();
    if (!selected) {
        m_shownSlug.reset();
        m_pages->setCurrentWidget(m_hint);
        m_foot->setCard(nullptr);
        if (m_note) {
            m_note->save();
        }
        return;
    }
    if (m_shownSlug && *m_shownSlug != selected->slug) {
        m_autoScroll->follow();
    }
    m_shownSlug = selected->slug;
    // Before the card: a new one starts at its top, whatever the last one's stream left behind.
    followShownRun();
    showStartup(*selected);
    m_pages->setCurrentWidget(m_startupPage);
    m_foot->setCard(m_card);
}

void DetailView::showStartup(const Startup& startup)
{
    m_record->setStartup(startup);
    m_figures->setStartup(startup);

    if (!m_card || m_card->slug() != startup.slug) {
        if (m_card) {
            m_contentLayout->removeWidget(m_card);
            m_card->hide();
            m_card->deleteLater();
        }
        m_card = createCard(startup);
        m_contentLayout->insertWidget(m_contentLayout->indexOf(m_anchor), m_card);
        // A new card joins the end of the window's tab order; it goes where it is on screen, after
        // what is above it and before the note.
        QWidget* above = m_anchor->previousInFocusChain();
        while (above != this && (above->focusPolicy() == Qt::NoFocus || m_card->isAncestorOf(above))) {
            above = above->previousInFocusChain();
        }
        placeInTabOrderAfter(above, m_card);
        if (m_note) {
            placeInTabOrderAfter(m_card, m_note);
        }
        // Another startup starts at its top.
        m_autoScroll->jumpToTop();
        emit exportableAnalysisChanged();
    }
    if (m_note) {
        m_note->setStartup(startup);
    }
}

std::optional<AnalysisRun> DetailView::exportableAnalysis() const
{
    if (!m_card || !m_shownSlug) {
        return std::nullopt;
    }
    return m_card->exportableAnalysis();
}

bool DetailView::canCopyReport() const
{
    return m_card && m_shownSlug && m_card->canCopyReport();
}

void DetailView::copyReport()
{
    if (canCopyReport()) {
        m_card->copyReport();
    }
}

void DetailView::followShownRun()
{
    const bool running = m_shownSlug && m_viewModel.isAnalysisRunning(*m_shownSlug);
    if (running != m_autoScroll->isStreaming()) {
        m_autoScroll->setStreaming(running);
    }
}

void DetailView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void DetailView::setKeyFormShown(bool shown)
{
    m_keyFormShown = shown;
    retranslate();
}

void DetailView::retranslate()
{
    // Beside the key form, what the key brings here rather than a list that is not there.
    m_hint->setText(m_keyFormShown ? tr("填入 API Key 后，所选项目的详情与 AI 分析会显示在这里")
                                   : tr("请从左侧选择一个项目"));
    // A Tab stop of its own, for scrolling the details with the keys: a screen reader says where.
    m_scrollArea->setAccessibleName(tr("项目详情"));
}

void DetailView::updateColours()
{
    Theme::setPaletteColor(m_hint, QPalette::WindowText, Theme::color(Theme::Color::Secondary, palette()));
}
