#include "sidebar/library/LibraryListView.h"

#include "common/CentredLabel.h"
#include "common/Divider.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/library/LibraryListModel.h"
#include "sidebar/list/ListKeyNavigation.h"
#include "sidebar/list/SelectionFade.h"
#include "sidebar/list/SpinnerClock.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/StartupRowDelegate.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int headerPadding = 12;
constexpr int contentPadding = 16;

QWidget* centredPage(QLabel* label, const QString& objectName)
{
    auto* page = new QWidget;
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(contentPadding, contentPadding, contentPadding, contentPadding);
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addStretch(1);
    return page;
}

} // namespace

LibraryListView::LibraryListView(AppViewModel& viewModel, LogoCache& logos, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_model(new LibraryListModel(*viewModel.library(), this))
    , m_delegate(new StartupRowDelegate(logos, this))
    , m_selectionFade(new SelectionFade(this))
{
    setObjectName(u"libraryView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new QWidget;
    m_header->setObjectName(u"libraryHeader"_s);
    m_header->setAutoFillBackground(true);
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    headerLayout->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(u"librarySearchField"_s);
    m_search->setPlaceholderText(tr("搜索名称或 Slug"));
    m_search->setAccessibleName(tr("搜索资料库"));
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(u"magnifyingglass", Theme::Color::Secondary), QLineEdit::LeadingPosition);
    m_countLabel = new QLabel;
    m_countLabel->setObjectName(u"libraryCountLabel"_s);
    m_countLabel->setFont(Theme::font(Theme::Font::Caption2));
    headerLayout->addWidget(m_search);
    headerLayout->addWidget(m_countLabel);
    outer->addWidget(m_header);
    outer->addWidget(new Divider);

    m_content = new QStackedWidget;
    m_content->setObjectName(u"libraryContent"_s);
    auto* listPage = new QWidget;
    listPage->setObjectName(u"libraryListPage"_s);
    auto* listLayout = new QVBoxLayout(listPage);
    const int edge = StartupRowDelegate::listPadding - StartupRowDelegate::rowGap / 2;
    listLayout->setContentsMargins(0, edge, 0, edge);
    m_list = new QListView;
    m_list->setObjectName(u"libraryList"_s);
    m_list->setAccessibleName(tr("资料库"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    listLayout->addWidget(m_list);
    m_emptyLabel = centredLabel(
        tr("资料库还是空的\n生成过分析、加了星标或写了笔记的项目会出现在这里"), u"libraryEmptyLabel"_s);
    m_noMatchLabel = centredLabel(QString(), u"libraryNoMatchLabel"_s);
    m_failureLabel = centredLabel(QString(), u"libraryFailureLabel"_s);
    m_failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // In the order of Content.
    m_content->addWidget(listPage);
    m_content->addWidget(centredPage(m_emptyLabel, u"libraryEmptyPage"_s));
    m_content->addWidget(centredPage(m_noMatchLabel, u"libraryNoMatchPage"_s));
    m_content->addWidget(centredPage(m_failureLabel, u"libraryFailurePage"_s));
    outer->addWidget(m_content, 1);

    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(searchDelayMs);
    connect(m_search, &QLineEdit::textChanged, &m_searchDelay, qOverload<>(&QTimer::start));
    connect(
        &m_searchDelay, &QTimer::timeout, this, [this] { m_model->setSearch(m_search->text().trimmed()); });
    // Return searches at once and goes on to the first match.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        m_searchDelay.stop();
        m_model->setSearch(m_search->text().trimmed());
        if (m_model->rowCount() > 0) {
            m_list->setCurrentIndex(m_model->index(0));
            m_list->setFocus(Qt::OtherFocusReason);
        }
    });

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    auto* keys = new ListKeyNavigation(*m_list, [this] { return pickedRow(); });
    connect(keys, &ListKeyNavigation::rowChosen, this, &LibraryListView::selectRow);
    connect(&logos, &LogoCache::logoSettled, m_list->viewport(), qOverload<>(&QWidget::update));
    // Logos still on their way turn while one is on screen.
    auto* clock = new SpinnerClock(this);
    m_delegate->setSpinner([clock] { return clock->phase(); }, [clock] { clock->notePainted(); });
    connect(clock, &SpinnerClock::ticked, m_list->viewport(), qOverload<>(&QWidget::update));
    connect(m_selectionFade, &SelectionFade::changed, this, [this] {
        m_delegate->setSelectionFade(m_selectionFade->fadingOutSlug(), m_selectionFade->progress());
        m_list->viewport()->update();
    });

    // A list read again keeps where the user was in it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { m_keptScroll = m_list->verticalScrollBar()->value(); });
    connect(m_model, &LibraryListModel::reloaded, this, [this] {
        m_list->verticalScrollBar()->setValue(m_keptScroll);
        if (const int picked = pickedRow(); picked >= 0) {
            m_list->setCurrentIndex(m_model->index(picked));
        }
        updateContent();
    });
    // The detail pane's startup is the one highlighted, also when picked in the other list.
    const auto followSelection = [this] {
        const std::optional<Startup>& selected = m_viewModel.selectedStartup();
        m_model->setSelectionSlug(selected ? std::optional(selected->slug) : std::nullopt);
    };
    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, followSelection);
    followSelection();

    setFocusProxy(m_search);
    updateContent();
    updateColours();
}

LibraryListView::~LibraryListView() = default;

LibraryListView::Content LibraryListView::content() const
{
    return static_cast<Content>(m_content->currentIndex());
}

void LibraryListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model->setActive(true);
}

void LibraryListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model->setActive(false);
}

void LibraryListView::selectRow(int row)
{
    const LibraryEntry* entry = m_model->entryAt(row);
    if (!entry) {
        return;
    }
    const Startup record = entry->record;
    const QModelIndex index = m_model->index(row);
    m_list->setCurrentIndex(index);
    m_list->scrollTo(index);
    if (m_model->selectionSlug() != record.slug) {
        m_selectionFade->start(m_model->selectionSlug());
    }
    m_model->setSelectionSlug(record.slug);
    m_viewModel.setSelectedStartup(record);
}

int LibraryListView::pickedRow() const
{
    const std::optional<QString>& slug = m_model->selectionSlug();
    return slug ? m_model->rowOf(*slug) : -1;
}

void LibraryListView::updateContent()
{
    Content content = Content::List;
    if (!m_model->failure().isEmpty()) {
        content = Content::Failure;
        m_failureLabel->setText(tr("无法读取资料库：%1").arg(m_model->failure()));
    } else if (m_model->rowCount() == 0) {
        content = m_model->search().isEmpty() ? Content::Empty : Content::NoMatch;
        m_noMatchLabel->setText(tr("没有名称或 Slug 含“%1”的项目").arg(m_model->search()));
    }
    const bool listHadFocus = m_content->isAncestorOf(QApplication::focusWidget());
    m_content->setCurrentIndex(static_cast<int>(content));
    if (listHadFocus && content != Content::List) {
        m_search->setFocus(Qt::OtherFocusReason);
    }
    const int count = m_model->rowCount();
    m_countLabel->setText(m_model->search().isEmpty() ? tr("共 %1 个项目", nullptr, count).arg(count)
                                                      : tr("找到 %1 个项目", nullptr, count).arg(count));
    m_countLabel->setVisible(m_model->failure().isEmpty() && (count > 0 || !m_model->search().isEmpty()));
}

void LibraryListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::FontChange) {
        m_delegate->updateFonts();
        emit m_delegate->sizeHintChanged(QModelIndex());
    }
}

void LibraryListView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    for (QLabel* label : {m_countLabel, m_emptyLabel, m_noMatchLabel}) {
        Theme::setPaletteColor(label, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_failureLabel, QPalette::WindowText, Theme::color(Theme::Color::Red, current));
    // The same backdrop as the browse list's filters.
    const QColor window = Theme::color(Theme::Color::WindowBackground, current);
    const QColor control = Theme::color(Theme::Color::ControlBackground, current);
    Theme::setPaletteColor(m_header, QPalette::Window, Theme::blend(window, control, 0.5));
}
