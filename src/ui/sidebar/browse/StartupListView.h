#pragma once

#include "service/Startup.h"
#include "sidebar/browse/BrowsePages.h"
#include "sidebar/browse/RefineBar.h"
#include "sidebar/browse/RevenueSearchBar.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/browse/StartupProxyModel.h"
#include "sidebar/queue/QueueActions.h"

#include <QWidget>

#include <optional>

class AppViewModel;
class BrowseToolbar;
class LogoCache;
class PickableList;
class QAction;
class SearchResultRow;
class StartupRowActions;

// The sidebar: revenue filter, slug lookup, the order and filter of what is loaded, and the result
// count over the list of startups of the window's state object, with its own toolbar holding
// "扫描". It keeps only its own view state (the field texts, the order, the slug of the row picked
// last, the revenue fields' focus) and shows everything else as the state object has it. It
// places and wires its parts: the toolbar, the search and refine bars, the pages under them, the
// pickable list and the queue's actions.
class StartupListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupListView)

public:
    // What the area under the filters shows; exactly one at a time.
    using Content = BrowsePages::Content;

    // With a logo cache of its own, or with one shared by every window of the application.
    explicit StartupListView(AppViewModel& viewModel, QWidget* parent = nullptr);
    StartupListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent = nullptr);
    ~StartupListView() override;

    // The first that holds: a first load running, a message, rows, nothing.
    static Content contentFor(bool isLoading, bool hasErrorMessage, bool hasStartups)
    {
        return BrowsePages::contentFor(isLoading, hasErrorMessage, hasStartups);
    }
    Content content() const { return m_pages->content(); }

    // The slug of the row the user picked last; the highlight follows only this.
    const std::optional<QString>& selectionSlug() const { return m_model->selectionSlug(); }
    // Either revenue field has the keyboard focus.
    bool isFilterFocused() const { return m_searchBar->isRevenueFocused(); }

    LogoCache& logoCache() { return *m_logos; }

    // What a window remembers of the sidebar.
    QString minimumRevenueText() const { return m_searchBar->minimumText(); }
    QString maximumRevenueText() const { return m_searchBar->maximumText(); }
    void setRevenueTexts(const QString& minimum, const QString& maximum)
    {
        m_searchBar->setRevenueTexts(minimum, maximum);
    }
    StartupProxyModel::SortKey sortKey() const { return m_proxy->sortKey(); }
    Qt::SortOrder sortOrder() const { return m_proxy->sortOrder(); }
    void setOrder(StartupProxyModel::SortKey key, Qt::SortOrder order) { m_refineBar->setOrder(key, order); }

    // Picks the startup with that slug as soon as a loaded page holds it (a remembered selection
    // waits for the user's next scan); another pick or lookup first makes it moot.
    void reselectWhenListed(const QString& slug);
    const std::optional<QString>& pendingSelection() const { return m_pendingSlug; }

    // The records as the list shows them, in its order.
    QList<Startup> shownStartups() const;
    // Every loaded record: those shown in the list's order, then those its filter hides.
    QList<Startup> loadedStartups() const;
    int shownCount() const { return m_proxy->rowCount(); }

    // "分析全部已加载项目" and, with includeFinished, its "重新分析" variant.
    QAction* queueAllAction() const { return m_queueActions->queueAllAction(); }
    QAction* requeueAllAction() const { return m_queueActions->requeueAllAction(); }

public slots:
    // "扫描" and Return in a revenue field: a new scan from the first page; the focus goes to
    // the list.
    void applyFilters();
    // Loads with the revenue texts the fields hold when the load starts, on a later turn.
    void requestLoad(bool loadMore);
    // Return in the slug field: looks the trimmed, lower-cased slug up; blank text does nothing.
    void submitSlugSearch();
    // "清除搜索": back to the revenue-filtered list.
    void clearSearch();
    void loadNextPage();
    // Ctrl+F and Ctrl+L.
    void focusListFilter() { m_refineBar->focusFilter(); }
    void focusSlugField() { m_searchBar->focusSlugField(); }

signals:
    // "在资料库中显示" in a row's menu.
    void showInLibraryRequested(const Startup& startup);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    void takePendingSelection();
    void updateResultRow();
    void updateNoMatch();
    void updateLoadMoreFooter();
    void updateColours();

    AppViewModel& m_viewModel;
    LogoCache* m_logos;
    StartupListModel* m_model;
    StartupProxyModel* m_proxy;
    QueueActions* m_queueActions;
    StartupRowActions* m_rowActions;

    QWidget* m_header = nullptr;
    BrowseToolbar* m_toolbar = nullptr;
    RevenueSearchBar* m_searchBar = nullptr;
    RefineBar* m_refineBar = nullptr;
    SearchResultRow* m_resultRow = nullptr;
    BrowsePages* m_pages = nullptr;
    PickableList* m_pickable = nullptr;

    std::optional<QString> m_pendingSlug;
};
