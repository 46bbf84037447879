#pragma once

#include "state/AppViewModel.h"

#include <QWidget>

class AnalysisLibrary;
class AppSettings;
class DetailView;
class LogoCache;
class OllamaManager;
class QSplitter;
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

signals:
    void sidebarChanged(MainView::Sidebar sidebar);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void chooseSidebar();

    AppSettings& m_settings;
    LogoCache& m_logos;
    AppViewModel m_viewModel;
    QSplitter* m_splitter;
    QWidget* m_sidebar;
    DetailView* m_detail;
    Sidebar m_sidebarKind = Sidebar::WaitingForKey;
};
