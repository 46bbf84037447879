#include "detail/DetailView.h"

#include "common/Divider.h"
#include "common/LongText.h"
#include "common/Theme.h"
#include "common/WebLink.h"
#include "detail/AutoScroll.h"
#include "detail/NoteEditor.h"
#include "detail/StarButton.h"
#include "detail/card/AIInsightCard.h"
#include "detail/figures/StartupFiguresView.h"
#include "detail/run/StopBar.h"
#include "library/AnalysisLibrary.h"
#include "state/AppViewModel.h"

#include <QDesktopServices>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int contentPadding = 20;
constexpr int contentSpacing = 20;

// What the header shows of the record's texts: a name fits a few lines of the large title, a
// description a long page; a run of letters with nowhere to wrap wraps after about a line's width
// of the narrowest pane.
constexpr LongText::Bounds nameBounds {.shown = 200, .longestRun = 16};
constexpr LongText::Bounds descriptionBounds {.shown = 4000, .longestRun = 30};
constexpr qsizetype websiteTooltipLength = 200;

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
    m_pages->addWidget(m_hint);
    // The startup's page: its scrolled content, and the stop bar at the foot while it is wanted.
    m_startupPage = new QWidget;
    auto* pageLayout = new QVBoxLayout(m_startupPage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(buildContent());
    m_stopBar = new StopBar(m_startupPage);
    m_stopBar->hide();
    pageLayout->addWidget(m_stopBar);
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

    // Whether the bar shows depends on where the card's stop button sits: asked again after
    // anything that may move it, once the layouts have followed.
    m_stopBarUpdate.setSingleShot(true);
    m_stopBarUpdate.setInterval(0);
    connect(&m_stopBarUpdate, &QTimer::timeout, this, &DetailView::updateStopBar);
    const auto later = [this] { m_stopBarUpdate.start(); };
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, later);
    connect(&m_viewModel, &AppViewModel::analysisRunChanged, this, later);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(m_scrollArea->verticalScrollBar(), &QScrollBar::rangeChanged, this, later);
    m_scrollArea->viewport()->installEventFilter(this);
    connect(m_stopBar, &StopBar::stopClicked, this, [this] {
        if (const std::optional<Startup>& selected = m_viewModel.selectedStartup()) {
            m_viewModel.stopAnalysis(selected->slug);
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

    m_content = new QWidget;
    m_content->setObjectName(u"detailContent"_s);
    m_content->setAutoFillBackground(false);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_contentLayout->setSpacing(contentSpacing);

    auto* header = new QHBoxLayout;
    m_name = new QLabel;
    m_name->setObjectName(u"startupName"_s);
    m_name->setTextFormat(Qt::PlainText);
    m_name->setWordWrap(true);
    m_name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Never wider than the pane, whatever the record holds: what does not fit is clipped.
    m_name->setMinimumWidth(1);
    QFont title = Theme::font(Theme::Font::LargeTitle);
    title.setBold(true);
    m_name->setFont(title);
    m_link = new QLabel;
    m_link->setObjectName(u"websiteLink"_s);
    m_link->setTextFormat(Qt::RichText);
    m_link->setFont(Theme::font(Theme::Font::Subheadline));
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_link->setFocusPolicy(Qt::StrongFocus);
    connect(m_link, &QLabel::linkActivated, this, [this] {
        if (m_website) {
            QDesktopServices::openUrl(*m_website);
        }
    });
    // The link follows the name; a long name wraps beside it rather than pushing it away.
    header->addWidget(m_name, 1, Qt::AlignVCenter);
    header->addWidget(m_link, 0, Qt::AlignVCenter);
    if (AnalysisLibrary* library = m_viewModel.library()) {
        m_star = new StarButton;
        header->addWidget(m_star, 0, Qt::AlignVCenter);
        connect(m_star, &StarButton::toggled, this, &DetailView::toggleStar);
        connect(library, &AnalysisLibrary::starredChanged, this, [this](const QString& slug, bool starred) {
            if (m_shownSlug == slug) {
                m_star->setStarred(starred);
            }
        });
    }
    header->addStretch(0);
    m_contentLayout->addLayout(header);

    m_description = new QLabel;
    m_description->setObjectName(u"startupDescription"_s);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description->setMinimumWidth(1);
    m_contentLayout->addWidget(m_description);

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
        m_stopBar->hide();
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
    m_stopBarUpdate.start();
}

void DetailView::showStartup(const Startup& startup)
{
    LongText::setLabelText(*m_name, startup.name, nameBounds);
    m_name->setMaximumWidth(QFontMetrics(m_name->font()).horizontalAdvance(m_name->text()) + 2);
    m_website = WebLink::httpUrl(startup.website);
    m_link->setVisible(m_website.has_value());
    m_link->setToolTip(
        m_website ? LongText::cappedInMiddle(m_website->toDisplayString(), websiteTooltipLength) : QString());
    showDescription(startup);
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
    if (m_star) {
        m_star->setStarred(m_viewModel.library()->isStarred(startup.slug));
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

void DetailView::toggleStar(bool starred)
{
    const std::optional<Startup>& selected = m_viewModel.selectedStartup();
    AnalysisLibrary* library = m_viewModel.library();
    if (!selected || !library) {
        return;
    }
    const LibraryStatus stored = library->setStarred(*selected, starred);
    if (!stored.ok()) {
        // The star shows what is stored; the user is told why it did not change.
        m_star->setStarred(!starred);
        QToolTip::showText(m_star->mapToGlobal(QPoint(0, m_star->height())),
            tr("未能保存关注：%1").arg(stored.error().message), m_star);
    }
}

void DetailView::followShownRun()
{
    const bool running = m_shownSlug && m_viewModel.isAnalysisRunning(*m_shownSlug);
    if (running != m_autoScroll->isStreaming()) {
        m_autoScroll->setStreaming(running);
    }
}

void DetailView::updateStopBar()
{
    const std::optional<Startup>& selected = m_viewModel.selectedStartup();
    const std::optional<AnalysisRun> run
        = selected && m_card ? m_viewModel.analysisRun(selected->slug) : std::nullopt;
    bool show = false;
    if (run && m_viewModel.isAnalysisRunning(selected->slug)) {
        const QWidget* stop = m_card->stopButton();
        const QRect inViewport(stop->mapTo(m_scrollArea->viewport(), QPoint(0, 0)), stop->size());
        show = !stop->isVisible() || !m_scrollArea->viewport()->rect().contains(inViewport);
    }
    if (show) {
        m_stopBar->setRun(*run);
    }
    m_stopBar->setVisible(show);
}

bool DetailView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_scrollArea->viewport() && event->type() == QEvent::Resize) {
        m_stopBarUpdate.start();
    }
    return QWidget::eventFilter(watched, event);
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

void DetailView::retranslate()
{
    m_hint->setText(tr("请从左侧选择一个项目"));
    // A Tab stop of its own, for scrolling the details with the keys: a screen reader says where.
    m_scrollArea->setAccessibleName(tr("项目详情"));
    m_link->setAccessibleName(tr("访问官网"));
    updateColours(); // the link's text
    if (const std::optional<Startup>& selected = m_viewModel.selectedStartup(); selected && m_shownSlug) {
        showDescription(*selected);
    }
}

void DetailView::showDescription(const Startup& startup)
{
    LongText::setLabelText(*m_description, startup.description.value_or(tr("暂无描述")), descriptionBounds);
}

void DetailView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    Theme::setPaletteColor(m_hint, QPalette::WindowText, secondary);
    Theme::setPaletteColor(m_description, QPalette::WindowText, secondary);
    // A label's rich text takes its link colour from the style's default palette, not the label's:
    // the anchor names the theme's own. The text carries no address of the record; the checked URL
    // is opened.
    m_link->setText(u"<a href=\"website\" style=\"color: %1\">%2</a>"_s.arg(
        Theme::color(Theme::Color::Blue, current).name(), tr("访问官网 ↗").toHtmlEscaped()));
}
