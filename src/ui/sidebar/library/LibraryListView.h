#pragma once

#include <QTimer>
#include <QWidget>

class AppViewModel;
class LibraryListModel;
class LogoCache;
class PickableList;
class QLabel;
class QLineEdit;
class QListView;
class QStackedWidget;
class QToolButton;

// The 资料库 side of the sidebar: a search field over the names, slugs, notes and analyses of every
// startup the library keeps (a saved analysis, a star or a note) and a starred-only switch, newest
// first, each from its saved record.
// Picking one shows it in the detail pane as a browsed one would be; nothing here needs the network.
class LibraryListView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryListView)

public:
    // What the area under the search field shows.
    enum class Content { List, Empty, NoMatch, Failure };

    static constexpr int searchDelayMs = 150;

    LibraryListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent = nullptr);
    ~LibraryListView() override;

    Content content() const;
    LibraryListModel& model() { return *m_model; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* starredOnlyButton() const { return m_starredOnly; }
    QListView* list() const { return m_list; }

    // Brings the startup's row into view as the current one, clearing a search that hides it.
    void reveal(const QString& slug);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateContent();
    void updateColours();

    AppViewModel& m_viewModel;
    LibraryListModel* m_model;
    QLineEdit* m_search = nullptr;
    QToolButton* m_starredOnly = nullptr;
    QTimer m_searchDelay;
    QWidget* m_header = nullptr;
    QLabel* m_countLabel = nullptr;
    QStackedWidget* m_content = nullptr;
    QListView* m_list = nullptr;
    PickableList* m_pickable = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QLabel* m_noMatchLabel = nullptr;
    QLabel* m_failureLabel = nullptr;
    int m_keptScroll = 0;
};
