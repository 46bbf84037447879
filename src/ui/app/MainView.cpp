#include "app/MainView.h"

#include "common/ActivityIndicator.h"
#include "common/Theme.h"
#include "detail/DetailView.h"
#include "settings/AppSettings.h"
#include "setup/SetupView.h"
#include "sidebar/SidebarPanel.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/browse/StartupProxyModel.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Stands in while the credential store has not answered: a few tens of milliseconds usually, longer
// when the store first asks the user to unlock it.
QWidget* keyLoadingPlaceholder()
{
    auto* placeholder = new QWidget;
    auto* layout = new QVBoxLayout(placeholder);
    layout->addStretch();
    auto* spinner = new ActivityIndicator(placeholder);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* label = new QLabel(placeholder);
    label->setObjectName(u"keyLoadingLabel"_s);
    label->setFont(Theme::font(Theme::Font::Caption));
    Theme::setPaletteColor(
        label, QPalette::WindowText, Theme::color(Theme::Color::Secondary, label->palette()));
    spinner->setDescribingLabel(label);
    layout->addWidget(label, 0, Qt::AlignHCenter);
    layout->addStretch();
    return placeholder;
}

} // namespace

MainView::MainView(AppSettings& settings, TrustMRRService& trustMRR, OllamaManager& ollama, LogoCache& logos,
    AnalysisLibrary& library, QWidget* parent)
    : QWidget(parent)
    , m_settings(settings)
    , m_logos(logos)
    , m_viewModel(trustMRR, ollama, library)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
    , m_sidebar(new QWidget)
    , m_detail(new DetailView(m_viewModel))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_detail);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // Wide enough for most startups' names; the user's drag then holds through window resizes and
    // sidebar changes (the sidebar does not stretch).
    m_splitter->setSizes({initialSidebarWidth, 1000});

    connect(&m_settings, &AppSettings::apiKeyChanged, this, &MainView::chooseSidebar);
    connect(&m_settings, &AppSettings::apiKeyStorageChanged, this, &MainView::chooseSidebar);
    chooseSidebar();
    retranslate();
}

MainView::~MainView()
{
    // The screens refer to the state object: they go first.
    delete m_splitter;
}

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_viewModel.setSettings(&m_settings);
}

StartupListView* MainView::startupList() const
{
    const auto* panel = qobject_cast<SidebarPanel*>(m_sidebar);
    return panel ? panel->startupList() : nullptr;
}

void MainView::saveViewState(SavedWindow& into) const
{
    into.splitterState = m_splitter->saveState();
    if (const StartupListView* list = startupList()) {
        saveSidebar(*list, into);
    } else if (const std::optional<SavedWindow>& last = m_pendingSidebar ? m_pendingSidebar : m_lastSidebar) {
        into.minimumRevenue = last->minimumRevenue;
        into.maximumRevenue = last->maximumRevenue;
        into.sortKey = last->sortKey;
        into.sortDescending = last->sortDescending;
        into.selectedSlug = last->selectedSlug;
    }
    if (const std::optional<Startup>& selected = m_viewModel.selectedStartup()) {
        into.selectedSlug = selected->slug;
    }
}

void MainView::restoreViewState(const SavedWindow& saved)
{
    if (!saved.splitterState.isEmpty()) {
        m_splitter->restoreState(saved.splitterState);
    }
    if (StartupListView* list = startupList()) {
        restoreSidebar(*list, saved);
    } else {
        m_pendingSidebar = saved;
    }
}

void MainView::restoreSidebar(StartupListView& list, const SavedWindow& saved)
{
    list.setRevenueTexts(saved.minimumRevenue.value_or(list.minimumRevenueText()),
        saved.maximumRevenue.value_or(list.maximumRevenueText()));
    if (const std::optional<StartupProxyModel::SortKey> key
        = StartupProxyModel::keyFromName(saved.sortKey.value_or(QString()))) {
        list.setOrder(*key, saved.sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (saved.selectedSlug) {
        list.reselectWhenListed(*saved.selectedSlug);
    }
}

void MainView::saveSidebar(const StartupListView& list, SavedWindow& into)
{
    into.minimumRevenue = list.minimumRevenueText();
    into.maximumRevenue = list.maximumRevenueText();
    into.sortKey = StartupProxyModel::keyName(list.sortKey());
    into.sortDescending = list.sortOrder() == Qt::DescendingOrder;
    into.selectedSlug = list.pendingSelection();
}

void MainView::chooseSidebar()
{
    // Until the credential store has answered, the key is unknown: showing the setup screen now
    // would flash it at a user who has a key.
    Sidebar wanted = Sidebar::WaitingForKey;
    if (m_settings.apiKeyStorage() != AppSettings::ApiKeyStorage::Loading) {
        wanted = m_settings.apiKey().isEmpty() ? Sidebar::Setup : Sidebar::StartupList;
    }
    if (wanted == m_sidebarKind) {
        return;
    }
    // A key typed by hand is stored as it grows: the screen stays until the entry is finished.
    if (auto* setup = qobject_cast<SetupView*>(m_sidebar); setup && setup->isEnteringKey()) {
        return;
    }
    QWidget* next = nullptr;
    switch (wanted) {
    case Sidebar::WaitingForKey:
        next = keyLoadingPlaceholder();
        break;
    case Sidebar::Setup: {
        auto* setup = new SetupView(m_settings);
        connect(setup, &SetupView::keyEntryFinished, this, &MainView::chooseSidebar);
        next = setup;
        break;
    }
    case Sidebar::StartupList: {
        // The browse list, and a switch to the library above it.
        auto* panel = new SidebarPanel(m_viewModel, m_logos);
        if (m_pendingSidebar) {
            restoreSidebar(*panel->startupList(), *m_pendingSidebar);
            m_pendingSidebar.reset();
        }
        next = panel;
        break;
    }
    }
    if (const StartupListView* going = startupList()) {
        saveSidebar(*going, m_lastSidebar.emplace());
    }
    // A key entered on the setup screen (not one typed in the settings window, which may be half a
    // key yet) is put to use at once: the list scans as its "扫描" would.
    const auto* leaving = qobject_cast<SetupView*>(m_sidebar);
    const bool scanNow = leaving && leaving->hasEnteredKey() && wanted == Sidebar::StartupList;
    const bool hadFocus = m_sidebar->isAncestorOf(QApplication::focusWidget());
    // The screen that goes has nothing more to say: hiding it takes the focus from its field, whose
    // last signals would otherwise ask for a switch in the middle of this one.
    disconnect(m_sidebar, nullptr, this, nullptr);
    m_sidebarKind = wanted;
    m_detail->setKeyFormShown(wanted == Sidebar::Setup);
    QWidget* previous = m_splitter->replaceWidget(0, next);
    m_sidebar = next;
    retranslate();
    if (hadFocus) {
        // The rest of a key typed by hand must not land in a field of the new screen.
        setFocus(Qt::OtherFocusReason);
    }
    // The change may come from inside a signal of the screen that goes (the setup screen's field).
    previous->hide();
    previous->deleteLater();
    if (scanNow) {
        if (auto* scan = next->findChild<QAction*>(u"scanAction"_s)) {
            scan->trigger();
        }
    }
    emit sidebarChanged(wanted);
}

void MainView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void MainView::retranslate()
{
    m_detail->setAccessibleName(tr("项目详情"));
    switch (m_sidebarKind) {
    case Sidebar::WaitingForKey:
        if (auto* label = m_sidebar->findChild<QLabel*>(u"keyLoadingLabel"_s)) {
            label->setText(tr("正在读取 API Key…"));
        }
        break;
    case Sidebar::Setup:
        m_sidebar->setAccessibleName(tr("配置 API Key"));
        break;
    case Sidebar::StartupList:
        m_sidebar->setAccessibleName(tr("筛选与项目列表"));
        break;
    }
}
