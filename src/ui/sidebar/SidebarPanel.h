#pragma once

#include <QWidget>

class AnalysisQueuePanel;
class AppViewModel;
class LibraryListView;
class LogoCache;
class QStackedWidget;
class QTabBar;
class StartupListView;

// The sidebar once a key is stored: a switch at its top between the revenue browse list and the
// library (资料库), and the one chosen under it. The library's side is made the first time it is
// chosen. Without a library in the window, only the browse list.
class SidebarPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SidebarPanel)

public:
    enum class Page { Browse, Library };
    Q_ENUM(Page)

    SidebarPanel(AppViewModel& viewModel, LogoCache& logos, QWidget* parent = nullptr);
    ~SidebarPanel() override;

    Page page() const { return m_page; }
    void setPage(Page page);

    StartupListView* startupList() const { return m_browse; }
    // Nothing until the library was first chosen.
    LibraryListView* libraryList() const { return m_library; }
    // Nothing without a library.
    QTabBar* switchBar() const { return m_switch; }
    AnalysisQueuePanel* queuePanel() const { return m_queuePanel; }

signals:
    void pageChanged(SidebarPanel::Page page);

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateColours();
    void retranslate();

    AppViewModel& m_viewModel;
    LogoCache& m_logos;
    Page m_page = Page::Browse;
    QWidget* m_switchArea = nullptr;
    QTabBar* m_switch = nullptr;
    QStackedWidget* m_pages;
    StartupListView* m_browse = nullptr;
    LibraryListView* m_library = nullptr;
    AnalysisQueuePanel* m_queuePanel = nullptr;
};
