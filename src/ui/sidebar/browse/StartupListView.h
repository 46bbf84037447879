#pragma once

#include "service/Startup.h"
#include "sidebar/browse/StartupProxyModel.h"

#include <QWidget>

#include <optional>

class AppViewModel;
class FooterListView;
class LoadMoreFooter;
class LogoCache;
class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class QToolButton;
class SelectionFade;
class SpinnerClock;
class StartupListModel;
class StartupRowDelegate;
class SymbolLabel;

// The sidebar: revenue filter, slug lookup, the order and filter of what is loaded, and the result
// count over the list of startups of the window's state object, with its own toolbar holding
// "扫描". It keeps only its own view state (the field texts, the order, the slug of the row picked
// last, the revenue fields' focus) and shows everything else as the state object has it.
class StartupListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupListView)

public:
    // What the area under the filters shows; exactly one at a time.
    enum class Content { Loading, Error, List, Empty };

    // With a logo cache of its own, or with one shared by every window of the application.
    explicit StartupListView(AppViewModel& viewModel, QWidget* parent = nullptr);
    StartupListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent = nullptr);
    ~StartupListView() override;

    // The first that holds: a first load running, a message, rows, nothing.
    static Content contentFor(bool isLoading, bool hasErrorMessage, bool hasStartups);
    Content content() const;

    // The slug of the row the user picked last; the highlight follows only this.
    const std::optional<QString>& selectionSlug() const;
    // Either revenue field has the keyboard focus.
    bool isFilterFocused() const;

    LogoCache& logoCache() { return *m_logos; }

    // What a window remembers of the sidebar.
    QString minimumRevenueText() const;
    QString maximumRevenueText() const;
    void setRevenueTexts(const QString& minimum, const QString& maximum);
    StartupProxyModel::SortKey sortKey() const { return m_proxy->sortKey(); }
    Qt::SortOrder sortOrder() const { return m_proxy->sortOrder(); }
    void setOrder(StartupProxyModel::SortKey key, Qt::SortOrder order);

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
    QAction* queueAllAction() const { return m_queueAllAction; }
    QAction* requeueAllAction() const { return m_requeueAllAction; }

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
    void focusListFilter();
    void focusSlugField();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildFilterArea();
    QLayout* buildOrderRows();
    QWidget* buildContentArea();
    // Takes the focus away from whichever revenue field holds it.
    void clearFilterFocus();
    // Gives the keyboard focus to the list, at once or as soon as it shows.
    void focusList();
    void selectRow(int row);
    // Makes the record the picked one and the window's selection.
    void pick(const Startup& startup);
    // The view's selection (what assistive technology reads) holds the picked row and no other.
    void mirrorPickInSelection();
    // The first row shown holding the slug picked last, or -1.
    int pickedRow() const;
    void takePendingSelection();
    void updateCategories();
    void updateOrderButton();
    // After the order or the filter changed: the picked row stays in view.
    void keepPickedRowInView();

    void updateContent();
    void updateResultRow();
    void updateNoMatch();
    void updateLoadMoreFooter();
    void updateColours();
    void updateQueueActions();
    // The row's menu ("加入分析队列") at that point of the screen.
    void showRowMenu(int row, const QPoint& globalPos);
    // The picked row's menu, from the keyboard; false without a picked row.
    bool showPickedRowMenu();

    AppViewModel& m_viewModel;
    LogoCache* m_logos;
    StartupListModel* m_model;
    StartupProxyModel* m_proxy;
    StartupRowDelegate* m_delegate;

    QToolBar* m_toolbar = nullptr;
    QAction* m_scanAction = nullptr;
    QAction* m_queueAllAction = nullptr;
    QAction* m_requeueAllAction = nullptr;
    QWidget* m_filterArea = nullptr;
    QLabel* m_revenueLabel = nullptr;
    QLabel* m_dashLabel = nullptr;
    QLineEdit* m_minField = nullptr;
    QLineEdit* m_maxField = nullptr;
    SymbolLabel* m_scopeIcon = nullptr;
    QLineEdit* m_slugField = nullptr;
    QLineEdit* m_listFilter = nullptr;
    QComboBox* m_categoryBox = nullptr;
    QComboBox* m_sortBox = nullptr;
    QToolButton* m_orderButton = nullptr;
    QWidget* m_resultRow = nullptr;
    QLabel* m_resultLabel = nullptr;
    QPushButton* m_clearButton = nullptr;

    QStackedWidget* m_content = nullptr;
    QLabel* m_loadingLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QLabel* m_noMatchLabel = nullptr;
    FooterListView* m_list = nullptr;
    LoadMoreFooter* m_loadMoreFooter = nullptr;

    SpinnerClock* m_spinnerClock;
    SelectionFade* m_selectionFade;
    std::optional<QString> m_pendingSlug;
};
