#pragma once

#include "settings/SavedWindow.h"
#include "state/AppViewModel.h"

#include <QWidget>

#include <optional>

class AnalysisLibrary;
class AppSettings;
class DetailView;
class LogoCache;
class OllamaManager;
class QSplitter;
class StartupListView;
class TrustMRRService;

// The content of one main window: its own state object, and a split view of the sidebar (the
// setup screen while no key is stored, the startup list otherwise, chosen live) and the detail
// pane. Screens that come and go take their view state with them; the state object stays.
class MainView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainView)

public:
    // Which screen the sidebar shows: a spinner while the credential store has not answered, then
    // the setup screen without a key and the startup list with one.
    enum class Sidebar { WaitingForKey, Setup, StartupList };
    Q_ENUM(Sidebar)

    static constexpr int initialSidebarWidth = 360;

    MainView(AppSettings& settings, TrustMRRService& trustMRR, OllamaManager& ollama, LogoCache& logos,
        AnalysisLibrary& library, QWidget* parent = nullptr);
    ~MainView() override;

    AppViewModel& viewModel() { return m_viewModel; }
    Sidebar sidebar() const { return m_sidebarKind; }
    QWidget* sidebarWidget() const { return m_sidebar; }
    DetailView* detailView() const { return m_detail; }
    // The startup list, or nullptr while the sidebar shows another screen.
    StartupListView* startupList() const;

    // What the window remembers of its content: the sidebar's width, the revenue range, the
    // list's order and the selected startup. Restored, the range and order go to the first
    // startup list the sidebar shows, and the startup is picked once a scan lists it.
    void saveViewState(SavedWindow& into) const;
    void restoreViewState(const SavedWindow& saved);

signals:
    void sidebarChanged(MainView::Sidebar sidebar);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();
    void chooseSidebar();
    static void restoreSidebar(StartupListView& list, const SavedWindow& saved);
    static void saveSidebar(const StartupListView& list, SavedWindow& into);

    AppSettings& m_settings;
    LogoCache& m_logos;
    AppViewModel m_viewModel;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    DetailView* m_detail;
    Sidebar m_sidebarKind = Sidebar::WaitingForKey;
    // A restored sidebar state waiting for the startup list, or the last list's state once it
    // made way for another screen: what the window remembers meanwhile.
    std::optional<SavedWindow> m_pendingSidebar;
    std::optional<SavedWindow> m_lastSidebar;
};
