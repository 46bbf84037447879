#pragma once

#include <QStackedWidget>

class AppViewModel;
class FooterListView;
class LoadMoreFooter;
class QLabel;

// The area under the browse list's bars: a first scan under way, its failure, the list, or
// nothing found, as the window's state object has it. Until this window's first scan, "nothing"
// says how to start one rather than that nothing was found. Over the list, a line says so when what is
// loaded is all filtered out; at its end, "加载更多案例" while more pages can be had.
class BrowsePages final : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowsePages)

public:
    // What the area shows; exactly one at a time.
    enum class Content { Loading, Error, List, Empty };

    // The first that holds: a first load running, a message, rows, nothing.
    static Content contentFor(bool isLoading, bool hasErrorMessage, bool hasStartups);

    explicit BrowsePages(AppViewModel& viewModel, QWidget* parent = nullptr);
    ~BrowsePages() override;

    Content content() const;
    FooterListView& list() const { return *m_list; }
    LoadMoreFooter& loadMoreFooter() const { return *m_loadMoreFooter; }

    void setNoMatch(bool noMatch);
    // Gives the keyboard focus to the list, at once or as soon as it shows.
    void focusList();

    // In the colours of the sidebar's palette.
    void updateColours(const QPalette& palette);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateContent();
    void updateEmptyText();

    AppViewModel& m_viewModel;
    QLabel* m_loadingLabel = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_emptyLabel = nullptr;
    QLabel* m_noMatchLabel = nullptr;
    FooterListView* m_list = nullptr;
    LoadMoreFooter* m_loadMoreFooter = nullptr;
    bool m_hasScanned = false;
};
