#include "sidebar/browse/BrowseToolbar.h"

#include "common/Icons.h"
#include "common/Theme.h"
#include "state/AppViewModel.h"

#include <QAction>

using namespace Qt::StringLiterals;

BrowseToolbar::BrowseToolbar(AppViewModel& viewModel, QWidget& sidebar, QWidget* parent)
    : QToolBar(tr("侧边栏"), parent)
{
    setObjectName(u"sidebarToolbar"_s);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    m_scanAction = addAction(Icons::icon(u"arrow.clockwise", Theme::Color::Primary), tr("扫描"));
    m_scanAction->setObjectName(u"scanAction"_s);
    m_scanAction->setShortcut(QKeySequence::Refresh);
    m_scanAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_scanAction, &QAction::triggered, this, &BrowseToolbar::scanRequested);
    sidebar.addAction(m_scanAction); // its shortcut works wherever the focus is in the sidebar
    // A scan that takes too long is the user's to give up (pressing "扫描" again starts afresh).
    auto* cancel = new QAction(tr("停止扫描"), this);
    cancel->setObjectName(u"cancelScanAction"_s);
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QAction::triggered, &viewModel, &AppViewModel::cancelLoading);
    // Only while a scan runs: otherwise Esc is the window's (it stops the shown analysis).
    cancel->setEnabled(viewModel.isLoading());
    connect(&viewModel, &AppViewModel::isLoadingChanged, cancel, &QAction::setEnabled);
    sidebar.addAction(cancel);
    auto* findAction = new QAction(tr("筛选列表"), this);
    findAction->setObjectName(u"focusListFilterAction"_s);
    findAction->setShortcut(QKeySequence::Find);
    findAction->setShortcutContext(Qt::WindowShortcut);
    connect(findAction, &QAction::triggered, this, &BrowseToolbar::listFilterRequested);
    sidebar.addAction(findAction);
    auto* slugAction = new QAction(tr("按 Slug 查询"), this);
    slugAction->setObjectName(u"focusSlugFieldAction"_s);
    slugAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    slugAction->setShortcutContext(Qt::WindowShortcut);
    connect(slugAction, &QAction::triggered, this, &BrowseToolbar::slugFieldRequested);
    sidebar.addAction(slugAction);
}

BrowseToolbar::~BrowseToolbar() = default;
