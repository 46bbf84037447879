/*
 * Assembles the browse sidebar: a header holding the toolbar, the revenue and slug bar, the refine
 * bar and the result row over one backdrop, and below it the pages that hold the list. Rows flow
 * from StartupListModel through StartupProxyModel. PickableList maps picks between proxy rows and
 * the model's selection slug, and a pick becomes the view model's selected startup. Scans, next
 * pages and lookups reach the view model through a zero-delay timer; its signals refresh the
 * result row, the footer, the categories and any selection still waiting for its slug to be
 * listed.
 */
#include "sidebar/browse/StartupListView.h"

#include "common/Divider.h"
#include "common/Theme.h"
#include "sidebar/browse/BrowseToolbar.h"
#include "sidebar/browse/SearchResultRow.h"
#include "sidebar/list/FooterListView.h"
#include "sidebar/list/LoadMoreFooter.h"
#include "sidebar/list/PickableList.h"
#include "sidebar/list/RowMenu.h"
#include "sidebar/list/StartupRowActions.h"
#include "sidebar/rows/LogoCache.h"
#include "state/AppViewModel.h"

#include <QEvent>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int barPadding = 12;
constexpr int barSpacing = 10;

} // namespace

StartupListView::StartupListView(AppViewModel& viewModel, QWidget* parent)
    : StartupListView(viewModel, *new LogoCache, parent)
{
    // This constructor makes its own logo cache and owns it; the other one uses the caller's cache
    // and leaves it unowned.
    m_logos->setParent(this);
}

StartupListView::StartupListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_logos(&logos)
    , m_model(new StartupListModel(viewModel, this))
    , m_proxy(new StartupProxyModel(*m_model, this))
    , m_queueActions(new QueueActions(
          viewModel.analysisQueue(), [this] { return shownStartups(); }, *this))
    , m_rowActions(new StartupRowActions(viewModel, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // buildHeader creates the toolbar, the bars and the result row that the connections below use,
    // so it has to run before them.
    outer->addWidget(buildHeader());
    outer->addWidget(new Divider);
    m_pages = new BrowsePages(m_viewModel);
    outer->addWidget(m_pages, 1);

    FooterListView& list = m_pages->list();
    // Four functions tie the picking to the proxy and model: row to record, slug to row, and
    // reading and writing the selection slug.
    m_pickable = new PickableList(list, *m_proxy, *m_logos,
        {
            [this](int row) { return m_proxy->startupAt(row); },
            [this](const QString& slug) { return m_proxy->rowOf(slug); },
            [this] { return m_model->selectionSlug(); },
            [this](const std::optional<QString>& slug) { m_model->setSelectionSlug(slug); },
        });
    m_pickable->setSelectionMirrorsPick(true);
    connect(m_pickable, &PickableList::picked, this, [this](const Startup& record) {
        // A pick by hand wins over a slug that was waiting to be reselected.
        m_pendingSlug.reset();
        m_viewModel.setSelectedStartup(record);
    });
    // The row menu: a right click on the viewport, the menu key or Shift+F10 on the list.
    new RowMenu(
        list, u"startupRowMenu"_s, [this] { return m_pickable->pickedRow(); },
        [this](QMenu& menu, int row) {
            // The row may no longer exist by the time the menu opens, so a missing record gives an
            // empty menu.
            if (const Startup* startup = m_proxy->startupAt(row)) {
                m_rowActions->fill(menu, *startup,
                    [this, startup](QMenu& into) { m_queueActions->addStartupActions(into, *startup); });
            }
        });
    connect(m_rowActions, &StartupRowActions::analyseRequested, this, [this](const Startup& startup) {
        // The row is picked first; an analysis already running for this slug is not started again.
        m_pickable->pick(startup);
        if (!m_viewModel.isAnalysisRunning(startup.slug)) {
            m_viewModel.generateAnalysis();
        }
    });
    connect(m_rowActions, &StartupRowActions::showInLibraryRequested, this,
        &StartupListView::showInLibraryRequested);
    LoadMoreFooter& footer = m_pages->loadMoreFooter();
    // The footer's height follows the list rows, now and whenever they change.
    footer.setRowHeight(m_pickable->rowHeight());
    connect(m_pickable, &PickableList::rowHeightChanged, &footer, &LoadMoreFooter::setRowHeight);
    connect(&footer, &LoadMoreFooter::loadMoreRequested, this, &StartupListView::loadNextPage);

    // The toolbar's scan and Return in a revenue field lead to the same scan.
    connect(m_toolbar, &BrowseToolbar::scanRequested, this, &StartupListView::applyFilters);
    connect(m_toolbar, &BrowseToolbar::listFilterRequested, this, &StartupListView::focusListFilter);
    connect(m_toolbar, &BrowseToolbar::slugFieldRequested, this, &StartupListView::focusSlugField);
    connect(m_searchBar, &RevenueSearchBar::scanRequested, this, &StartupListView::applyFilters);
    connect(m_searchBar, &RevenueSearchBar::slugSubmitted, this, &StartupListView::submitSlugSearch);
    // Slug text decides both the result row's clear button and whether the footer shows.
    connect(m_searchBar, &RevenueSearchBar::slugTextChanged, this, [this] {
        updateResultRow();
        updateLoadMoreFooter();
    });
    // A new filter, category or order can move the picked row, so it is scrolled back into view.
    connect(m_refineBar, &RefineBar::refined, m_pickable, &PickableList::keepPickedRowInView);
    connect(m_resultRow, &SearchResultRow::clearSearchRequested, this, &StartupListView::clearSearch);

    connect(&m_viewModel, &AppViewModel::isLoadingChanged, this, &StartupListView::updateLoadMoreFooter);
    // The pending selection is taken last, after the categories and counts follow the new rows.
    connect(&m_viewModel, &AppViewModel::startupsChanged, this, [this] {
        m_queueActions->setAnythingLoaded(!m_viewModel.startups().isEmpty());
        m_refineBar->updateCategories();
        updateResultRow();
        takePendingSelection();
    });
    // A lookup or another window's pick settles the selection: a remembered one no longer waits.
    // The detail pane's startup is the one highlighted, however it was picked: in the library, by
    // a lookup, or here.
    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, [this] {
        const std::optional<Startup>& selected = m_viewModel.selectedStartup();
        // Selecting a different slug drops the one that was waiting; selecting the waited-for slug
        // keeps it until it is listed.
        if (selected && m_pendingSlug && selected->slug != *m_pendingSlug) {
            m_pendingSlug.reset();
        }
        m_model->setSelectionSlug(selected ? std::optional(selected->slug) : std::nullopt);
    });
    // Any change in the proxy's rows can change the shown count and whether the filter hides
    // everything.
    const auto shownRowsChanged = [this] {
        updateResultRow();
        updateNoMatch();
    };
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, shownRowsChanged);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, shownRowsChanged);
    connect(m_proxy, &QAbstractItemModel::modelReset, this, shownRowsChanged);
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, shownRowsChanged);
    connect(&m_viewModel, &AppViewModel::hasMorePagesChanged, this, &StartupListView::updateLoadMoreFooter);
    connect(&m_viewModel, &AppViewModel::totalCountChanged, this, &StartupListView::updateResultRow);

    // The same updates the signals trigger, run once for the state that exists at construction.
    m_queueActions->setAnythingLoaded(!m_viewModel.startups().isEmpty());
    updateResultRow();
    updateNoMatch();
    updateLoadMoreFooter();
    updateColours();
}

StartupListView::~StartupListView() = default;

QWidget* StartupListView::buildHeader()
{
    // The toolbar and the bars share one backdrop. Made in the order they are read in, which is
    // the order Tab takes.
    m_header = new QWidget;
    m_header->setObjectName(u"sidebarHeader"_s);
    m_header->setAutoFillBackground(true);
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);

    // The sidebar widget is passed as the area within which the toolbar's scoped keys act.
    m_toolbar = new BrowseToolbar(m_viewModel, *this);
    // The loaded startups into the window's analysis queue; the menu holds the variant that also
    // analyses again those that have a finished analysis.
    m_toolbar->addWidget(m_queueActions->createButton());
    headerLayout->addWidget(m_toolbar);

    auto* bars = new QWidget;
    auto* barsLayout = new QVBoxLayout(bars);
    barsLayout->setContentsMargins(barPadding, barPadding, barPadding, barPadding);
    barsLayout->setSpacing(barSpacing);
    // Both bars lay their rows into barsLayout in turn, so Tab goes from the revenue and slug
    // fields to the refine controls and then to the result row.
    m_searchBar = new RevenueSearchBar(*barsLayout, this);
    m_refineBar = new RefineBar(*m_proxy, *barsLayout, this);
    m_resultRow = new SearchResultRow;
    barsLayout->addWidget(m_resultRow);
    headerLayout->addWidget(bars);
    return m_header;
}

void StartupListView::applyFilters()
{
    // A scan ends any lookup: the slug text goes, focus moves to the list and the first page is
    // asked for.
    m_searchBar->clearSlug();
    m_pages->focusList();
    requestLoad(false);
}

void StartupListView::requestLoad(bool loadMore)
{
    // The load runs after the current event is handled and reads the field texts at that time, not
    // when it was requested.
    QTimer::singleShot(0, this, [this, loadMore] {
        m_viewModel.loadStartups(m_searchBar->minimumText(), m_searchBar->maximumText(), loadMore);
    });
}

void StartupListView::submitSlugSearch()
{
    const QString slug = m_searchBar->slugQuery();
    // An empty or whitespace-only slug starts no lookup.
    if (slug.isEmpty()) {
        return;
    }
    // The slug is captured now, so later edits to the field do not change this lookup.
    QTimer::singleShot(0, this, [this, slug] { m_viewModel.searchStartup(slug); });
}

void StartupListView::clearSearch()
{
    m_searchBar->clearSlug();
    m_searchBar->clearRevenueFocus();
    // Clearing a lookup goes back to a first-page scan over the revenue range.
    requestLoad(false);
}

void StartupListView::loadNextPage()
{
    m_searchBar->clearRevenueFocus();
    requestLoad(true);
}

void StartupListView::reselectWhenListed(const QString& slug)
{
    // If the slug is not listed yet, each later startupsChanged tries again until it appears or
    // the selection moves elsewhere.
    m_pendingSlug = slug;
    takePendingSelection();
}

void StartupListView::takePendingSelection()
{
    if (!m_pendingSlug) {
        return;
    }
    // Searched in the model, not the proxy, so a startup hidden by the filter is still picked; its
    // picked row is then below zero and nothing is scrolled.
    for (int sourceRow = 0; sourceRow < m_model->startupCount(); ++sourceRow) {
        const Startup* startup = m_model->startupAt(sourceRow);
        if (startup->slug != *m_pendingSlug) {
            continue;
        }
        // The record is copied before picking, so the pick does not rely on the model's list
        // staying as it is.
        const Startup found = *startup;
        m_pendingSlug.reset();
        m_pickable->pick(found);
        if (const int row = m_pickable->pickedRow(); row >= 0) {
            m_pages->list().setCurrentIndex(m_proxy->index(row, 0));
            // The rows arrive with this change: they are laid out before the view can scroll to one.
            QTimer::singleShot(0, m_pickable, &PickableList::keepPickedRowInView);
        }
        return;
    }
}

QList<Startup> StartupListView::shownStartups() const
{
    QList<Startup> shown;
    shown.reserve(m_proxy->rowCount());
    // In the proxy's order, so only the rows the filter lets through are counted.
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        shown.append(*m_proxy->startupAt(row));
    }
    return shown;
}

QList<Startup> StartupListView::loadedStartups() const
{
    // Shown rows come first, then the rest in the view model's order, skipping slugs already
    // taken: shown [b, a] with loaded [a, b, c, a] gives [b, a, c].
    QList<Startup> loaded = shownStartups();
    QSet<QString> taken;
    for (const Startup& startup : loaded) {
        taken.insert(startup.slug);
    }
    for (const Startup& startup : m_viewModel.startups()) {
        if (!taken.contains(startup.slug)) {
            taken.insert(startup.slug);
            loaded.append(startup);
        }
    }
    return loaded;
}

void StartupListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    }
}

void StartupListView::updateResultRow()
{
    // The clear button shows only for a lookup's result: exactly one startup loaded while the slug
    // field holds text.
    m_resultRow->showCounts(m_viewModel.totalCount(), m_proxy->rowCount(),
        m_viewModel.startups().size() == 1 && m_searchBar->hasSlugText());
}

void StartupListView::updateNoMatch()
{
    // "No match" means loaded rows that the filter hides; an empty load is not a no-match.
    m_pages->setNoMatch(m_proxy->rowCount() == 0 && m_model->startupCount() > 0);
}

void StartupListView::updateLoadMoreFooter()
{
    LoadMoreFooter& footer = m_pages->loadMoreFooter();
    // The footer is hidden while the slug field holds text, whatever pages remain.
    footer.setVisible(m_viewModel.hasMorePages() && !m_searchBar->hasSlugText());
    footer.setLoading(m_viewModel.isLoading());
}

void StartupListView::updateColours()
{
    // Every part in the colours of the sidebar's own palette, not of the backdrop it sits on.
    const QPalette& current = palette();
    m_searchBar->updateColours(current);
    m_resultRow->updateColours(current);
    m_pages->updateColours(current);
    // The header and the toolbar share the list's backdrop colour so they read as one surface.
    const QColor backdrop = PickableList::backdrop(current);
    Theme::setPaletteColor(m_header, QPalette::Window, backdrop);
    Theme::setPaletteColor(m_toolbar, QPalette::Window, backdrop);
}
