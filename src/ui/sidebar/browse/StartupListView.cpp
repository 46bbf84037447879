#include "sidebar/browse/StartupListView.h"

#include "common/ActivityIndicator.h"
#include "common/BidiIsolation.h"
#include "common/CentredLabel.h"
#include "common/Divider.h"
#include "common/Icons.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/list/FooterListView.h"
#include "sidebar/list/ListKeyNavigation.h"
#include "sidebar/list/LoadMoreFooter.h"
#include "sidebar/list/SelectionFade.h"
#include "sidebar/list/SpinnerClock.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/StartupRowDelegate.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

constexpr int filterPadding = 12;
constexpr int filterSpacing = 10;
constexpr int revenueFieldWidth = 60;
constexpr int scopeIconSize = 14;
constexpr int contentPadding = 16;

} // namespace

StartupListView::StartupListView(AppViewModel& viewModel, QWidget* parent)
    : StartupListView(viewModel, *new LogoCache, parent)
{
    m_logos->setParent(this);
}

StartupListView::StartupListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_logos(&logos)
    , m_model(new StartupListModel(viewModel, this))
    , m_proxy(new StartupProxyModel(*m_model, this))
    , m_delegate(new StartupRowDelegate(*m_logos, this))
    , m_spinnerClock(new SpinnerClock(this))
    , m_selectionFade(new SelectionFade(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildFilterArea());
    outer->addWidget(new Divider);
    outer->addWidget(buildContentArea(), 1);

    // Spinners in rows turn while one is on screen.
    m_delegate->setSpinner([clock = m_spinnerClock] { return clock->phase(); },
        [clock = m_spinnerClock] { clock->notePainted(); });
    connect(m_spinnerClock, &SpinnerClock::ticked, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_logos, &LogoCache::logoSettled, this, [this] { m_list->viewport()->update(); });

    connect(m_selectionFade, &SelectionFade::changed, this, [this] {
        m_delegate->setSelectionFade(m_selectionFade->fadingOutSlug(), m_selectionFade->progress());
        m_list->viewport()->update();
    });

    connect(&m_viewModel, &AppViewModel::isLoadingChanged, this, [this] {
        updateContent();
        updateLoadMoreFooter();
    });
    connect(&m_viewModel, &AppViewModel::errorMessageChanged, this, &StartupListView::updateContent);
    connect(&m_viewModel, &AppViewModel::startupsChanged, this, [this] {
        updateContent();
        updateQueueActions();
        updateCategories();
        updateResultRow();
        takePendingSelection();
    });
    // A lookup or another window's pick settles the selection: a remembered one no longer waits.
    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, [this] {
        const std::optional<Startup>& selected = m_viewModel.selectedStartup();
        if (selected && m_pendingSlug && selected->slug != *m_pendingSlug) {
            m_pendingSlug.reset();
        }
    });
    for (const auto shownRowsChanged :
        {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_proxy, shownRowsChanged, this, [this] {
            updateResultRow();
            updateNoMatch();
        });
    }
    connect(m_proxy, &QAbstractItemModel::modelReset, this, [this] {
        updateResultRow();
        updateNoMatch();
        mirrorPickInSelection();
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, [this] {
        updateResultRow();
        updateNoMatch();
        mirrorPickInSelection();
    });
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &StartupListView::mirrorPickInSelection);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (roles.contains(StartupListModel::IsSelectedRole)) {
                mirrorPickInSelection();
            }
        });
    connect(&m_viewModel, &AppViewModel::hasMorePagesChanged, this, &StartupListView::updateLoadMoreFooter);
    connect(&m_viewModel, &AppViewModel::totalCountChanged, this, &StartupListView::updateResultRow);

    updateContent();
    updateQueueActions();
    updateCategories();
    updateOrderButton();
    updateResultRow();
    updateNoMatch();
    updateLoadMoreFooter();
    updateColours();
}

StartupListView::~StartupListView() = default;

QWidget* StartupListView::buildFilterArea()
{
    // The toolbar and the filters share one backdrop.
    auto* header = new QWidget;
    header->setObjectName(u"sidebarHeader"_s);
    header->setAutoFillBackground(true);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(0);

    m_toolbar = new QToolBar(tr("侧边栏"));
    m_toolbar->setObjectName(u"sidebarToolbar"_s);
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolbar->setIconSize(QSize(16, 16));
    m_scanAction = m_toolbar->addAction(Icons::icon(u"arrow.clockwise", Theme::Color::Primary), tr("扫描"));
    m_scanAction->setObjectName(u"scanAction"_s);
    m_scanAction->setShortcut(QKeySequence::Refresh);
    m_scanAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_scanAction, &QAction::triggered, this, &StartupListView::applyFilters);
    addAction(m_scanAction); // its shortcut works wherever the focus is in the sidebar
    // A scan that takes too long is the user's to give up (pressing "扫描" again starts afresh).
    auto* cancel = new QAction(tr("停止扫描"), this);
    cancel->setObjectName(u"cancelScanAction"_s);
    cancel->setShortcut(Qt::Key_Escape);
    cancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(cancel, &QAction::triggered, &m_viewModel, &AppViewModel::cancelLoading);
    // Only while a scan runs: otherwise Esc is the window's (it stops the shown analysis).
    cancel->setEnabled(m_viewModel.isLoading());
    connect(&m_viewModel, &AppViewModel::isLoadingChanged, cancel, &QAction::setEnabled);
    addAction(cancel);
    // From anywhere in the window: Ctrl+F into the list's filter, Ctrl+L into the slug lookup.
    auto* findAction = new QAction(tr("筛选列表"), this);
    findAction->setObjectName(u"focusListFilterAction"_s);
    findAction->setShortcut(QKeySequence::Find);
    findAction->setShortcutContext(Qt::WindowShortcut);
    connect(findAction, &QAction::triggered, this, &StartupListView::focusListFilter);
    addAction(findAction);
    auto* slugAction = new QAction(tr("按 Slug 查询"), this);
    slugAction->setObjectName(u"focusSlugFieldAction"_s);
    slugAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    slugAction->setShortcutContext(Qt::WindowShortcut);
    connect(slugAction, &QAction::triggered, this, &StartupListView::focusSlugField);
    addAction(slugAction);

    // The loaded startups into the window's analysis queue; the menu holds the variant that also
    // analyses again those that have a finished analysis.
    m_queueAllAction
        = new QAction(Icons::icon(u"text.badge.plus", Theme::Color::Primary), tr("分析全部已加载项目"), this);
    m_queueAllAction->setObjectName(u"queueAllAction"_s);
    m_queueAllAction->setIconText(tr("全部分析"));
    m_queueAllAction->setToolTip(tr("依次分析全部已加载项目，已有完整分析的跳过"));
    connect(m_queueAllAction, &QAction::triggered, this,
        [this] { m_viewModel.analysisQueue().enqueue(loadedStartups(), false); });
    m_requeueAllAction = new QAction(tr("重新分析全部已加载项目"), this);
    m_requeueAllAction->setObjectName(u"requeueAllAction"_s);
    m_requeueAllAction->setToolTip(tr("依次分析全部已加载项目，包括已有分析的"));
    connect(m_requeueAllAction, &QAction::triggered, this,
        [this] { m_viewModel.analysisQueue().enqueue(loadedStartups(), true); });
    auto* queueMenu = new QMenu(this);
    queueMenu->setObjectName(u"queueAllMenu"_s);
    queueMenu->addAction(m_queueAllAction);
    queueMenu->addAction(m_requeueAllAction);
    auto* queueButton = new QToolButton;
    queueButton->setObjectName(u"queueAllButton"_s);
    queueButton->setDefaultAction(m_queueAllAction);
    queueButton->setMenu(queueMenu);
    queueButton->setPopupMode(QToolButton::MenuButtonPopup);
    queueButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    queueButton->setAccessibleName(tr("分析全部已加载项目"));
    queueButton->setFocusPolicy(Qt::TabFocus);
    m_toolbar->addWidget(queueButton);
    headerLayout->addWidget(m_toolbar);

    m_filterArea = new QWidget;
    auto* filters = new QVBoxLayout(m_filterArea);
    filters->setContentsMargins(filterPadding, filterPadding, filterPadding, filterPadding);
    filters->setSpacing(filterSpacing);

    auto* revenueRow = new QHBoxLayout;
    m_revenueLabel = new QLabel(tr("30d 收入 ($)"));
    m_revenueLabel->setFont(Theme::font(Theme::Font::Caption));
    m_minField = new QLineEdit(u"0"_s);
    m_minField->setObjectName(u"minRevenueField"_s);
    m_minField->setPlaceholderText(tr("Min"));
    m_minField->setAccessibleName(tr("最低 30 天收入"));
    m_minField->setFixedWidth(revenueFieldWidth);
    m_dashLabel = new QLabel(u"-"_s);
    m_maxField = new QLineEdit(u"1000"_s);
    m_maxField->setObjectName(u"maxRevenueField"_s);
    m_maxField->setPlaceholderText(tr("Max"));
    m_maxField->setAccessibleName(tr("最高 30 天收入"));
    m_maxField->setFixedWidth(revenueFieldWidth);
    connect(m_minField, &QLineEdit::returnPressed, this, &StartupListView::applyFilters);
    connect(m_maxField, &QLineEdit::returnPressed, this, &StartupListView::applyFilters);
    revenueRow->addWidget(m_revenueLabel);
    revenueRow->addWidget(m_minField);
    revenueRow->addWidget(m_dashLabel);
    revenueRow->addWidget(m_maxField);
    revenueRow->addStretch(1);
    filters->addLayout(revenueRow);

    auto* slugRow = new QHBoxLayout;
    m_scopeIcon = new SymbolLabel;
    m_scopeIcon->setFixedSize(scopeIconSize, scopeIconSize);
    m_slugField = new QLineEdit;
    m_slugField->setObjectName(u"slugField"_s);
    m_slugField->setPlaceholderText(tr("精准查询项目 (输入 Slug，如 brisklet)"));
    m_slugField->setAccessibleName(tr("按 Slug 精准查询"));
    m_slugField->setFont(Theme::monospacedFont(Theme::Font::Body));
    connect(m_slugField, &QLineEdit::returnPressed, this, &StartupListView::submitSlugSearch);
    connect(m_slugField, &QLineEdit::textChanged, this, [this] {
        updateResultRow();
        updateLoadMoreFooter();
    });
    slugRow->addWidget(m_scopeIcon);
    slugRow->addWidget(m_slugField, 1);
    filters->addLayout(slugRow);
    filters->addLayout(buildOrderRows());

    m_resultRow = new QWidget;
    m_resultRow->setObjectName(u"resultRow"_s);
    auto* resultLayout = new QHBoxLayout(m_resultRow);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    m_resultLabel = new QLabel;
    m_resultLabel->setObjectName(u"resultLabel"_s);
    m_resultLabel->setFont(Theme::font(Theme::Font::Caption2));
    m_clearButton = new QPushButton(tr("清除搜索"));
    m_clearButton->setObjectName(u"clearSearchButton"_s);
    m_clearButton->setFont(Theme::font(Theme::Font::Caption2));
    m_clearButton->setFlat(true);
    m_clearButton->setCursor(Qt::PointingHandCursor);
    connect(m_clearButton, &QPushButton::clicked, this, &StartupListView::clearSearch);
    resultLayout->addWidget(m_resultLabel);
    resultLayout->addStretch(1);
    resultLayout->addWidget(m_clearButton);
    filters->addWidget(m_resultRow);

    headerLayout->addWidget(m_filterArea);
    return header;
}

QLayout* StartupListView::buildOrderRows()
{
    // What is loaded, narrowed and ordered here without asking the service again.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(filterSpacing);

    m_listFilter = new QLineEdit;
    m_listFilter->setObjectName(u"listFilterField"_s);
    m_listFilter->setPlaceholderText(tr("筛选已加载的项目：名称、Slug 或描述"));
    m_listFilter->setAccessibleName(tr("筛选已加载的项目"));
    m_listFilter->setClearButtonEnabled(true);
    connect(m_listFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_proxy->setFilterText(text);
        keepPickedRowInView();
    });
    rows->addWidget(m_listFilter);

    auto* orderRow = new QHBoxLayout;
    m_categoryBox = new QComboBox;
    m_categoryBox->setObjectName(u"categoryFilter"_s);
    m_categoryBox->setAccessibleName(tr("按分类筛选"));
    m_categoryBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_categoryBox->setMinimumContentsLength(6);
    connect(m_categoryBox, &QComboBox::activated, this, [this](int index) {
        const QVariant category = m_categoryBox->itemData(index);
        m_proxy->setCategory(category.isValid() ? std::optional(category.toString()) : std::nullopt);
        keepPickedRowInView();
    });

    m_sortBox = new QComboBox;
    m_sortBox->setObjectName(u"sortKey"_s);
    m_sortBox->setAccessibleName(tr("排序方式"));
    m_sortBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sortBox->setMinimumContentsLength(6);
    using Key = StartupProxyModel::SortKey;
    const std::pair<Key, QString> keys[] = {
        {Key::ServerOrder, tr("服务器顺序")},
        {Key::Revenue30d, tr("30 天收入")},
        {Key::Mrr, tr("MRR")},
        {Key::Growth, tr("30 天增长")},
        {Key::Customers, tr("客户数")},
        {Key::Name, tr("名称")},
    };
    for (const auto& [key, text] : keys) {
        m_sortBox->addItem(text, static_cast<int>(key));
    }
    connect(m_sortBox, &QComboBox::activated, this, [this](int index) {
        const auto key = static_cast<StartupProxyModel::SortKey>(m_sortBox->itemData(index).toInt());
        setOrder(key, StartupProxyModel::naturalOrder(key));
    });

    m_orderButton = new QToolButton;
    m_orderButton->setObjectName(u"sortOrderButton"_s);
    m_orderButton->setAutoRaise(true);
    m_orderButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_orderButton, &QToolButton::clicked, this, [this] {
        setOrder(m_proxy->sortKey(),
            m_proxy->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
    });

    orderRow->addWidget(m_categoryBox, 1);
    orderRow->addWidget(m_sortBox, 1);
    orderRow->addWidget(m_orderButton);
    rows->addLayout(orderRow);
    return rows;
}

QWidget* StartupListView::buildContentArea()
{
    m_content = new QStackedWidget;
    m_content->setObjectName(u"sidebarContent"_s);

    auto* loading = new QWidget;
    loading->setObjectName(u"loadingPage"_s);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    auto* loadingIndicator = new ActivityIndicator(loading);
    loadingLayout->addWidget(loadingIndicator, 0, Qt::AlignHCenter);
    m_loadingLabel = centredLabel(tr("正在扫描优质案例..."), u"loadingLabel"_s);
    loadingIndicator->setDescribingLabel(m_loadingLabel);
    loadingLayout->addWidget(m_loadingLabel);
    loadingLayout->addStretch(1);

    auto* error = new QWidget;
    error->setObjectName(u"errorPage"_s);
    auto* errorLayout = new QVBoxLayout(error);
    errorLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_errorLabel = centredLabel(QString(), u"errorLabel"_s);
    m_errorLabel->setFont(Theme::font(Theme::Font::Callout));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addStretch(1);
    errorLayout->addWidget(m_errorLabel);
    errorLayout->addStretch(1);

    auto* list = new QWidget;
    list->setObjectName(u"listPage"_s);
    auto* listLayout = new QVBoxLayout(list);
    // Half the row gap is part of every row; the rest of the padding is around the list.
    const int edge = StartupRowDelegate::listPadding - StartupRowDelegate::rowGap / 2;
    listLayout->setContentsMargins(0, edge, 0, edge);
    m_noMatchLabel = centredLabel(tr("已加载的项目都不符合筛选条件"), u"noMatchLabel"_s);
    m_noMatchLabel->setContentsMargins(contentPadding, contentPadding, contentPadding, 0);
    listLayout->addWidget(m_noMatchLabel);
    m_list = new FooterListView;
    m_list->setObjectName(u"startupList"_s);
    m_list->setAccessibleName(tr("项目列表"));
    m_list->setModel(m_proxy);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    // The view's selection mirrors the picked row so that assistive technology reads it as
    // selected; the delegate paints the pick itself, never the view's selection.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // The row menu: a right click on the viewport, the menu key or Shift+F10 on the list.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Not every platform turns Shift+F10 into a menu request.
    auto* menuKeys = new QAction(m_list);
    menuKeys->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKeys->setShortcutContext(Qt::WidgetShortcut);
    connect(menuKeys, &QAction::triggered, this, [this] { showPickedRowMenu(); });
    m_list->addAction(menuKeys);
    auto* keys = new ListKeyNavigation(*m_list, [this] { return pickedRow(); });
    connect(keys, &ListKeyNavigation::rowChosen, this, &StartupListView::selectRow);
    listLayout->addWidget(m_list);
    // A press or a drag moves the view's selection before the click picks: it goes back to the pick.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &StartupListView::mirrorPickInSelection);
    // The list's last line while more pages can be had; it scrolls with the rows.
    m_loadMoreFooter = new LoadMoreFooter(*m_list, m_list->viewport());
    m_loadMoreFooter->setRowHeight(m_delegate->rowHeight());
    connect(m_loadMoreFooter, &LoadMoreFooter::loadMoreRequested, this, &StartupListView::loadNextPage);
    m_list->setFooter(m_loadMoreFooter);

    auto* empty = new QWidget;
    empty->setObjectName(u"emptyPage"_s);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    m_emptyLabel
        = centredLabel(tr("没有找到符合条件的项目\n尝试调整收入范围或输入准确的 Slug"), u"emptyLabel"_s);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(m_emptyLabel);
    emptyLayout->addStretch(1);

    // In the order of Content.
    m_content->addWidget(loading);
    m_content->addWidget(error);
    m_content->addWidget(list);
    m_content->addWidget(empty);
    return m_content;
}

StartupListView::Content StartupListView::contentFor(bool isLoading, bool hasErrorMessage, bool hasStartups)
{
    if (isLoading && !hasStartups) {
        return Content::Loading;
    }
    if (hasErrorMessage) {
        return Content::Error;
    }
    return hasStartups ? Content::List : Content::Empty;
}

StartupListView::Content StartupListView::content() const
{
    return static_cast<Content>(m_content->currentIndex());
}

const std::optional<QString>& StartupListView::selectionSlug() const
{
    return m_model->selectionSlug();
}

bool StartupListView::isFilterFocused() const
{
    return m_minField->hasFocus() || m_maxField->hasFocus();
}

void StartupListView::clearFilterFocus()
{
    for (QLineEdit* field : {m_minField, m_maxField}) {
        if (field->hasFocus()) {
            field->clearFocus();
        }
    }
}

void StartupListView::focusList()
{
    if (content() == Content::List) {
        m_list->setFocus();
    } else {
        m_content->setFocus(); // handed on to the list when it shows
    }
}

void StartupListView::applyFilters()
{
    m_slugField->clear();
    focusList();
    requestLoad(false);
}

void StartupListView::requestLoad(bool loadMore)
{
    QTimer::singleShot(0, this,
        [this, loadMore] { m_viewModel.loadStartups(m_minField->text(), m_maxField->text(), loadMore); });
}

void StartupListView::submitSlugSearch()
{
    const QString slug = m_slugField->text().trimmed().toLower();
    if (slug.isEmpty()) {
        return;
    }
    QTimer::singleShot(0, this, [this, slug] { m_viewModel.searchStartup(slug); });
}

void StartupListView::clearSearch()
{
    m_slugField->clear();
    clearFilterFocus();
    requestLoad(false);
}

void StartupListView::loadNextPage()
{
    clearFilterFocus();
    requestLoad(true);
}

void StartupListView::focusListFilter()
{
    m_listFilter->setFocus(Qt::ShortcutFocusReason);
    m_listFilter->selectAll();
}

void StartupListView::focusSlugField()
{
    m_slugField->setFocus(Qt::ShortcutFocusReason);
    m_slugField->selectAll();
}

QString StartupListView::minimumRevenueText() const
{
    return m_minField->text();
}

QString StartupListView::maximumRevenueText() const
{
    return m_maxField->text();
}

void StartupListView::setRevenueTexts(const QString& minimum, const QString& maximum)
{
    m_minField->setText(minimum);
    m_maxField->setText(maximum);
}

void StartupListView::setOrder(StartupProxyModel::SortKey key, Qt::SortOrder order)
{
    m_proxy->setOrder(key, order);
    m_sortBox->setCurrentIndex(m_sortBox->findData(static_cast<int>(key)));
    updateOrderButton();
    keepPickedRowInView();
}

void StartupListView::updateOrderButton()
{
    const bool ascending = m_proxy->sortOrder() == Qt::AscendingOrder;
    m_orderButton->setText(ascending ? tr("升序 ↑") : tr("降序 ↓"));
    m_orderButton->setAccessibleName(ascending ? tr("排序方向：升序") : tr("排序方向：降序"));
    m_orderButton->setToolTip(tr("切换升序或降序"));
}

void StartupListView::updateCategories()
{
    // The choice stays while a new scan empties the list, so that its rows are narrowed as they come.
    const std::optional<QString>& chosen = m_proxy->category();
    QStringList categories = m_proxy->categories();
    if (chosen && !categories.contains(*chosen)) {
        categories.prepend(*chosen);
    }
    QStringList shown;
    for (int i = 1; i < m_categoryBox->count(); ++i) {
        shown << m_categoryBox->itemData(i).toString();
    }
    if (shown == categories && m_categoryBox->count() > 0) {
        return;
    }
    const QSignalBlocker quiet(m_categoryBox);
    m_categoryBox->clear();
    m_categoryBox->addItem(tr("全部分类"));
    for (const QString& category : std::as_const(categories)) {
        QString text = BidiIsolation::isolate(category);
        text.replace(u'\n', u' ');
        m_categoryBox->addItem(text, category);
    }
    m_categoryBox->setCurrentIndex(chosen ? m_categoryBox->findData(*chosen) : 0);
}

void StartupListView::reselectWhenListed(const QString& slug)
{
    m_pendingSlug = slug;
    takePendingSelection();
}

void StartupListView::takePendingSelection()
{
    if (!m_pendingSlug) {
        return;
    }
    for (int sourceRow = 0; sourceRow < m_model->startupCount(); ++sourceRow) {
        const Startup* startup = m_model->startupAt(sourceRow);
        if (startup->slug != *m_pendingSlug) {
            continue;
        }
        const Startup found = *startup;
        m_pendingSlug.reset();
        pick(found);
        if (const int row = pickedRow(); row >= 0) {
            m_list->setCurrentIndex(m_proxy->index(row, 0));
            // The rows arrive with this change: they are laid out before the view can scroll to one.
            QTimer::singleShot(0, this, [this] { keepPickedRowInView(); });
        }
        return;
    }
}

QList<Startup> StartupListView::shownStartups() const
{
    QList<Startup> shown;
    shown.reserve(m_proxy->rowCount());
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        shown.append(*m_proxy->startupAt(row));
    }
    return shown;
}

QList<Startup> StartupListView::loadedStartups() const
{
    QList<Startup> loaded = shownStartups();
    QSet<QString> taken;
    for (const Startup& startup : loaded) {
        taken.insert(startup.slug);
    }
    for (const Startup& startup : m_viewModel.startups()) {
        if (!taken.contains(startup.slug)) {
            taken.insert(startup.slug);
            loaded.append(startup);
        }
    }
    return loaded;
}

void StartupListView::updateQueueActions()
{
    const bool any = !m_viewModel.startups().isEmpty();
    m_queueAllAction->setEnabled(any);
    m_requeueAllAction->setEnabled(any);
}

bool StartupListView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || (watched != m_list && watched != m_list->viewport())) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() == QContextMenuEvent::Mouse) {
        if (watched != m_list->viewport()) {
            return false;
        }
        const int row = m_list->indexAt(menuEvent->pos()).row();
        if (row >= 0) {
            showRowMenu(row, menuEvent->globalPos());
        }
        return true;
    }
    return showPickedRowMenu();
}

bool StartupListView::showPickedRowMenu()
{
    // From the keyboard: the picked row's menu, beside it.
    const int row = pickedRow();
    if (row < 0) {
        return false;
    }
    const QRect rect = m_list->visualRect(m_proxy->index(row, 0));
    const QPoint at = m_list->viewport()->rect().contains(rect.center())
        ? rect.center()
        : m_list->viewport()->rect().center();
    showRowMenu(row, m_list->viewport()->mapToGlobal(at));
    return true;
}

void StartupListView::showRowMenu(int row, const QPoint& globalPos)
{
    const Startup* found = m_proxy->startupAt(row);
    if (!found) {
        return;
    }
    const Startup startup = *found;
    auto* menu = new QMenu(this);
    menu->setObjectName(u"startupRowMenu"_s);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    AnalysisQueue& queue = m_viewModel.analysisQueue();
    const auto items = queue.items();
    const bool queued = std::ranges::any_of(items, [&startup](const AnalysisQueue::Item& item) {
        return item.startup.slug == startup.slug
            && (item.state == AnalysisQueue::State::Waiting || item.state == AnalysisQueue::State::Running);
    });
    // Asked for by name: analysed even when it has a finished analysis.
    QAction* add = menu->addAction(queued ? tr("已在分析队列中") : tr("加入分析队列"), this,
        [this, startup] { m_viewModel.analysisQueue().enqueue({startup}, true); });
    add->setObjectName(u"enqueueStartupAction"_s);
    add->setEnabled(!queued);
    menu->popup(globalPos);
}

void StartupListView::keepPickedRowInView()
{
    const int row = pickedRow();
    if (row >= 0) {
        m_list->scrollTo(m_proxy->index(row, 0), QAbstractItemView::PositionAtCenter);
    } else {
        m_list->scrollToTop();
    }
}

void StartupListView::selectRow(int row)
{
    const Startup* found = m_proxy->startupAt(row);
    if (!found) {
        return;
    }
    const Startup startup = *found;
    const QModelIndex index = m_proxy->index(row, 0);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    m_pendingSlug.reset();
    pick(startup);
}

void StartupListView::pick(const Startup& startup)
{
    if (m_model->selectionSlug() != startup.slug) {
        m_selectionFade->start(m_model->selectionSlug());
    }
    m_model->setSelectionSlug(startup.slug);
    m_viewModel.setSelectedStartup(startup);
}

void StartupListView::mirrorPickInSelection()
{
    QItemSelectionModel* selection = m_list->selectionModel();
    const int row = pickedRow();
    const QModelIndex picked = row >= 0 ? m_proxy->index(row, 0) : QModelIndex();
    if (picked.isValid() && !selection->currentIndex().isValid()) {
        selection->setCurrentIndex(picked, QItemSelectionModel::NoUpdate);
    }
    const QModelIndexList selected = selection->selectedIndexes();
    if (picked.isValid() ? selected == QModelIndexList {picked} : selected.isEmpty()) {
        return;
    }
    if (picked.isValid()) {
        selection->select(picked, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
    }
}

int StartupListView::pickedRow() const
{
    const std::optional<QString>& slug = m_model->selectionSlug();
    return slug ? m_proxy->rowOf(*slug) : -1;
}

void StartupListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::FontChange) {
        m_delegate->updateFonts();
        emit m_delegate->sizeHintChanged(QModelIndex());
        m_loadMoreFooter->setRowHeight(m_delegate->rowHeight());
    }
}

void StartupListView::updateContent()
{
    const Content content = contentFor(
        m_viewModel.isLoading(), m_viewModel.errorMessage().has_value(), !m_viewModel.startups().isEmpty());
    m_errorLabel->setText(m_viewModel.errorMessage().value_or(QString()));
    // The stack moves a focus held on the page it hides to the page it shows, and so back to the
    // list; a focus that waits on the stack itself for the list is handed on here.
    m_content->setCurrentIndex(static_cast<int>(content));
    if (content == Content::List && window()->focusWidget() == m_content) {
        m_list->setFocus();
    }
}

void StartupListView::updateResultRow()
{
    const qint64 total = m_viewModel.totalCount();
    const int shown = m_proxy->rowCount();
    m_resultRow->setVisible(total > 0);
    // The count only picks the plural form; the figure shown is the whole total.
    const int form = static_cast<int>(std::min<qint64>(total, std::numeric_limits<int>::max()));
    m_resultLabel->setText(shown == total
            ? tr("共找到 %1 个案例", nullptr, form).arg(total)
            : tr("共找到 %1 个案例，显示 %2 个", nullptr, form).arg(total).arg(shown));
    m_clearButton->setVisible(m_viewModel.startups().size() == 1 && !m_slugField->text().isEmpty());
}

void StartupListView::updateNoMatch()
{
    m_noMatchLabel->setVisible(m_proxy->rowCount() == 0 && m_model->startupCount() > 0);
}

void StartupListView::updateLoadMoreFooter()
{
    m_loadMoreFooter->setVisible(m_viewModel.hasMorePages() && m_slugField->text().isEmpty());
    m_loadMoreFooter->setLoading(m_viewModel.isLoading());
}

void StartupListView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    for (QLabel* label :
        {m_revenueLabel, m_dashLabel, m_resultLabel, m_loadingLabel, m_emptyLabel, m_noMatchLabel}) {
        Theme::setPaletteColor(label, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_clearButton, QPalette::ButtonText, Theme::color(Theme::Color::Blue, current));
    Theme::setPaletteColor(m_errorLabel, QPalette::WindowText, Theme::color(Theme::Color::Red, current));
    m_scopeIcon->setSymbol(u"scope", scopeIconSize, secondary);

    // The handle stands out from its groove (3:1) in either appearance.
    m_list->verticalScrollBar()->setStyleSheet(
        u"QScrollBar:vertical { background: %1; width: 10px; margin: 0; border: none; }"
        u"QScrollBar::handle:vertical { background: %2; min-height: 24px; margin: 2px; border-radius: 3px; }"
        u"QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed { background: %3; }"
        u"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        u"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"_s.arg(
            Theme::cssColor(Theme::color(Theme::Color::ScrollTrack, current)),
            Theme::cssColor(Theme::color(Theme::Color::ScrollThumb, current)),
            Theme::cssColor(Theme::color(Theme::Color::Secondary, current))));

    // A light wash over the window colour stands in for the translucent backdrop.
    const QColor window = Theme::color(Theme::Color::WindowBackground, current);
    const QColor control = Theme::color(Theme::Color::ControlBackground, current);
    const QColor backdrop = Theme::blend(window, control, 0.5);
    QWidget* header = m_filterArea->parentWidget();
    Theme::setPaletteColor(header, QPalette::Window, backdrop);
    Theme::setPaletteColor(m_toolbar, QPalette::Window, backdrop);
}
