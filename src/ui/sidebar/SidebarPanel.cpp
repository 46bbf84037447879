#include "sidebar/SidebarPanel.h"

#include "common/Theme.h"
#include "sidebar/browse/StartupListView.h"
#include "sidebar/library/LibraryListView.h"
#include "sidebar/list/PickableList.h"
#include "sidebar/queue/AnalysisQueuePanel.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QListView>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SidebarPanel::SidebarPanel(AppViewModel& viewModel, LogoCache& logos, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_logos(logos)
    , m_pages(new QStackedWidget(this))
{
    setObjectName(u"sidebarPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    if (m_viewModel.library()) {
        m_switchArea = new QWidget(this);
        m_switchArea->setObjectName(u"sidebarSwitchArea"_s);
        m_switchArea->setAutoFillBackground(true);
        auto* switchLayout = new QVBoxLayout(m_switchArea);
        switchLayout->setContentsMargins(12, 10, 12, 4);
        m_switch = new QTabBar(m_switchArea);
        m_switch->setObjectName(u"sidebarSwitch"_s);
        m_switch->setDocumentMode(true);
        m_switch->setExpanding(true);
        m_switch->setDrawBase(false);
        m_switch->setFocusPolicy(Qt::StrongFocus);
        m_switch->addTab(QString());
        m_switch->addTab(QString());
        switchLayout->addWidget(m_switch);
        layout->addWidget(m_switchArea);
        connect(m_switch, &QTabBar::currentChanged, this,
            [this](int index) { setPage(index == 1 ? Page::Library : Page::Browse); });
        // From anywhere in the window.
        for (const auto& [keys, page] : {std::pair(QKeySequence(Qt::CTRL | Qt::Key_1), Page::Browse),
                 std::pair(QKeySequence(Qt::CTRL | Qt::Key_2), Page::Library)}) {
            auto* action = new QAction(this);
            action->setShortcut(keys);
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this, [this, chosen = page] {
                setPage(chosen);
                (chosen == Page::Library ? static_cast<QWidget*>(m_library) : m_browse)
                    ->setFocus(Qt::ShortcutFocusReason);
            });
            addAction(action);
        }
    }
    // Made after the switch: the keyboard meets the switch first, as the eye does.
    m_browse = new StartupListView(viewModel, logos);
    m_pages->addWidget(m_browse);
    connect(m_browse, &StartupListView::showInLibraryRequested, this, [this](const Startup& startup) {
        m_viewModel.setSelectedStartup(startup);
        setPage(Page::Library);
        if (m_library) {
            m_library->reveal(startup.slug);
            m_library->list()->setFocus(Qt::OtherFocusReason);
        }
    });
    layout->addWidget(m_pages, 1);
    // Under either list, and after it for the keyboard: the user browses on while the queue works.
    m_queuePanel = new AnalysisQueuePanel(viewModel.analysisQueue(), this);
    layout->addWidget(m_queuePanel);
    updateColours();
    retranslate();
}

SidebarPanel::~SidebarPanel() = default;

void SidebarPanel::setPage(Page page)
{
    if (page == m_page || !m_switch) {
        return;
    }
    m_page = page;
    if (page == Page::Library && !m_library) {
        m_library = new LibraryListView(m_viewModel, m_logos);
        m_pages->addWidget(m_library);
        // Made last, it would come last in the window's tab order: it follows the switch.
        QWidget::setTabOrder(m_switch, m_library);
    }
    m_pages->setCurrentWidget(page == Page::Library ? static_cast<QWidget*>(m_library) : m_browse);
    {
        const QSignalBlocker quiet(m_switch);
        m_switch->setCurrentIndex(page == Page::Library ? 1 : 0);
    }
    emit pageChanged(page);
}

void SidebarPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

void SidebarPanel::retranslate()
{
    if (!m_switch) {
        return;
    }
    m_switch->setAccessibleName(tr("侧边栏内容"));
    m_switch->setTabText(0, tr("浏览"));
    m_switch->setTabText(1, tr("资料库"));
    m_switch->setTabToolTip(0, tr("按 30 天收入浏览项目（Ctrl+1）"));
    m_switch->setTabToolTip(1, tr("保存过分析、加了星标或写了笔记的项目（Ctrl+2）"));
    // Qt names the switch's scroll buttons once, as it makes them, in its own words.
    for (const auto& [name, text] :
        {std::pair("ScrollLeftButton", "Scroll Left"), std::pair("ScrollRightButton", "Scroll Right")}) {
        if (auto* button = m_switch->findChild<QToolButton*>(QLatin1StringView(name))) {
            button->setAccessibleName(QCoreApplication::translate("QTabBar", text));
        }
    }
}

void SidebarPanel::updateColours()
{
    const QColor backdrop = PickableList::backdrop(palette());
    Theme::setPaletteColor(m_queuePanel, QPalette::Window, backdrop);
    if (m_switchArea) {
        Theme::setPaletteColor(m_switchArea, QPalette::Window, backdrop);
    }
}
