#pragma once

#include <QWidget>

#include <optional>

class AppViewModel;
class FooterListView;
class LoadMoreFooter;
class LogoCache;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolBar;
class SelectionFade;
class SpinnerClock;
class StartupListModel;
class StartupRowDelegate;
struct Startup;

// The sidebar: revenue filter, slug lookup and result count over the list of startups of the
// window's state object, with its own toolbar holding "扫描". It keeps only its own view state
// (the three field texts, the slug of the row picked last, the revenue fields' focus) and shows
// everything else as the state object has it.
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

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildFilterArea();
    QWidget* buildContentArea();
    // Takes the focus away from whichever revenue field holds it.
    void clearFilterFocus();
    // Gives the keyboard focus to the list, at once or as soon as it shows.
    void focusList();
    void selectRow(int row);
    // The first row holding the slug picked last, or -1.
    int pickedRow() const;

    void updateContent();
    void updateResultRow();
    void updateLoadMoreFooter();
    void updateColours();

    AppViewModel& m_viewModel;
    LogoCache* m_logos;
    StartupListModel* m_model;
    StartupRowDelegate* m_delegate;

    QToolBar* m_toolbar = nullptr;
    QAction* m_scanAction = nullptr;
    QWidget* m_filterArea = nullptr;
    QLabel* m_revenueLabel = nullptr;
    QLabel* m_dashLabel = nullptr;
    QLineEdit* m_minField = nullptr;
    QLineEdit* m_maxField = nullptr;
    QLabel* m_scopeIcon = nullptr;
    QLineEdit* m_slugField = nullptr;
    QWidget* m_resultRow = nullptr;
    QLabel* m_resultLabel = nullptr;
    QPushButton* m_clearButton = nullptr;
    QFrame* m_divider = nullptr;

    QStackedWidget* m_content = nullptr;
    QLabel* m_loadingLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_emptyLabel = nullptr;
    FooterListView* m_list = nullptr;
    LoadMoreFooter* m_loadMoreFooter = nullptr;

    SpinnerClock* m_spinnerClock;
    SelectionFade* m_selectionFade;
};
