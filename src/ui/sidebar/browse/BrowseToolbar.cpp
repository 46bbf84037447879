#include "sidebar/browse/BrowseToolbar.h"

#include "common/Icons.h"
#include "common/Theme.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QEvent>

using namespace Qt::StringLiterals;

BrowseToolbar::BrowseToolbar(AppViewModel& viewModel, QWidget& sidebar, QWidget* parent)
    : QToolBar(parent)
{
    setObjectName(u"sidebarToolbar"_s);
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(16, 16));
    m_scanAction = addAction(Icons::icon(u"arrow.clockwise", Theme::Color::Primary), QString());
    m_scanAction->setObjectName(u"scanAction"_s);
    m_scanAction->setShortcut(QKeySequence::Refresh);
    // Anywhere in the window while the sidebar shows, the tabs above it included; one action, so
    // one scan per press.
    m_scanAction->setShortcutContext(Qt::WindowShortcut);
    connect(m_scanAction, &QAction::triggered, this, &BrowseToolbar::scanRequested);
    sidebar.addAction(m_scanAction);
    // A tool bar's buttons take no focus of their own; this one is the sidebar's main command.
    if (QWidget* scanButton = widgetForAction(m_scanAction)) {
        scanButton->setFocusPolicy(Qt::TabFocus);
    }
    // A scan that takes too long is the user's to give up (pressing "扫描" again starts afresh).
    m_cancelAction = new QAction(this);
    QAction* cancel = m_cancelAction;
    cancel->setObjectName(u"cancelScanAction"_s);
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QAction::triggered, &viewModel, &AppViewModel::cancelLoading);
    // Only while a scan runs: otherwise Esc is the window's (it stops the shown analysis).
    cancel->setEnabled(viewModel.isLoading());
    connect(&viewModel, &AppViewModel::isLoadingChanged, cancel, &QAction::setEnabled);
    sidebar.addAction(cancel);
    m_findAction = new QAction(this);
    QAction* findAction = m_findAction;
    findAction->setObjectName(u"focusListFilterAction"_s);
    findAction->setShortcut(QKeySequence::Find);
    findAction->setShortcutContext(Qt::WindowShortcut);
    connect(findAction, &QAction::triggered, this, &BrowseToolbar::listFilterRequested);
    sidebar.addAction(findAction);
    m_slugAction = new QAction(this);
    QAction* slugAction = m_slugAction;
    slugAction->setObjectName(u"focusSlugFieldAction"_s);
    slugAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    slugAction->setShortcutContext(Qt::WindowShortcut);
    connect(slugAction, &QAction::triggered, this, &BrowseToolbar::slugFieldRequested);
    sidebar.addAction(slugAction);
    retranslate();
}

BrowseToolbar::~BrowseToolbar() = default;

void BrowseToolbar::changeEvent(QEvent* event)
{
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void BrowseToolbar::retranslate()
{
    // Named through its accessible name, not its title: the name Qt gives a tool bar from its
    // title stays what the title was the first time it was asked for.
    setAccessibleName(tr("侧边栏"));
    m_scanAction->setText(tr("扫描"));
    m_cancelAction->setText(tr("停止扫描"));
    m_findAction->setText(tr("筛选列表"));
    m_slugAction->setText(tr("按 Slug 查询"));
}
