/*
 * Builds the library side of the sidebar: a header holding a search field, a starred-only toggle
 * and a count, above a stack that shows either the list or one of three centred messages. Typing
 * restarts a single-shot timer whose timeout hands the trimmed text to LibraryListModel, while
 * Return sends it at once. A model reset saves the scroll offset, and the model's reloaded signal
 * restores it, puts back the picked row and calls updateContent, which picks the page and its
 * texts from the model's failure, row count, search and starred filter. Selection runs both ways
 * through AppViewModel, and the model is set active only while the view is shown.
 */
#include "sidebar/library/LibraryListView.h"

#include "common/CentredLabel.h"
#include "common/Divider.h"
#include "common/Icons.h"
#include "common/Theme.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/library/LibraryListModel.h"
#include "sidebar/list/PickableList.h"
#include "sidebar/rows/StartupRowDelegate.h"
#include "state/AppViewModel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int headerPadding = 12;
constexpr int contentPadding = 16;

// Equal stretches above and below the label centre it vertically inside contentPadding margins.
// The page has no parent until the stack adds it and takes ownership.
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
{
    setObjectName(u"libraryView"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new QWidget;
    m_header->setObjectName(u"libraryHeader"_s);
    // Without this the Window colour that updateColours gives the header would not be painted.
    m_header->setAutoFillBackground(true);
    auto* headerLayout = new QVBoxLayout(m_header);
    headerLayout->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
    headerLayout->setSpacing(8);
    m_search = new QLineEdit;
    m_search->setObjectName(u"librarySearchField"_s);
    m_search->setClearButtonEnabled(true);
    m_search->addAction(Icons::icon(u"magnifyingglass", Theme::Color::Secondary), QLineEdit::LeadingPosition);
    m_countLabel = new QLabel;
    m_countLabel->setObjectName(u"libraryCountLabel"_s);
    m_countLabel->setFont(Theme::font(Theme::Font::Caption2));
    m_starredOnly = new QToolButton;
    m_starredOnly->setObjectName(u"libraryStarredOnlyButton"_s);
    m_starredOnly->setCheckable(true);
    m_starredOnly->setAutoRaise(true);
    m_starredOnly->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_starredOnly->setIconSize(QSize(12, 12));
    m_starredOnly->setFocusPolicy(Qt::StrongFocus);
    m_starredOnly->setFont(Theme::font(Theme::Font::Caption));
    m_starredOnly->setIcon(Icons::icon(u"star.fill", Theme::Color::Orange));
    // The starred filter goes to the model straight away, with no delay like the one the search
    // has.
    connect(m_starredOnly, &QToolButton::toggled, this, [this](bool on) { m_model->setStarredOnly(on); });
    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_starredOnly);
    headerLayout->addLayout(searchRow);
    headerLayout->addWidget(m_countLabel);
    outer->addWidget(m_header);
    outer->addWidget(new Divider);

    m_content = new QStackedWidget;
    m_content->setObjectName(u"libraryContent"_s);
    auto* listPage = new QWidget;
    listPage->setObjectName(u"libraryListPage"_s);
    auto* listLayout = new QVBoxLayout(listPage);
    // The list's top and bottom margin is listPadding less half of rowGap, both taken from the row
    // delegate so the list and its rows agree.
    const int edge = StartupRowDelegate::listPadding - StartupRowDelegate::rowGap / 2;
    listLayout->setContentsMargins(0, edge, 0, edge);
    m_list = new QListView;
    m_list->setObjectName(u"libraryList"_s);
    // PickableList reaches the model only through these callbacks: row to record (null where the
    // row has no entry), slug to row, and reading and writing the selected slug.
    m_pickable = new PickableList(*m_list, *m_model, logos,
        {
            [this](int row) {
                const LibraryEntry* entry = m_model->entryAt(row);
                return entry ? &entry->record : nullptr;
            },
            [this](const QString& slug) { return m_model->rowOf(slug); },
            [this] { return m_model->selectionSlug(); },
            [this](const std::optional<QString>& slug) { m_model->setSelectionSlug(slug); },
        });
    // setSelectedStartup makes the view model emit selectedStartupChanged, which comes back
    // through followSelection below and moves the highlight.
    connect(m_pickable, &PickableList::picked, this,
        [this](const Startup& record) { m_viewModel.setSelectedStartup(record); });
    listLayout->addWidget(m_list);
    // The labels start empty; retranslate and updateContent fill them in.
    m_emptyLabel = centredLabel(QString(), u"libraryEmptyLabel"_s);
    m_noMatchLabel = centredLabel(QString(), u"libraryNoMatchLabel"_s);
    m_failureLabel = centredLabel(QString(), u"libraryFailureLabel"_s);
    // Selectable so that the reported error text can be copied.
    m_failureLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // In the order of Content.
    m_content->addWidget(listPage);
    m_content->addWidget(centredPage(m_emptyLabel, u"libraryEmptyPage"_s));
    m_content->addWidget(centredPage(m_noMatchLabel, u"libraryNoMatchPage"_s));
    m_content->addWidget(centredPage(m_failureLabel, u"libraryFailurePage"_s));
    outer->addWidget(m_content, 1);

    m_searchDelay.setSingleShot(true);
    m_searchDelay.setInterval(searchDelayMs);
    // Each keystroke restarts the timer, so only one search runs, searchDelayMs (150 ms) after the
    // last change. For example, three letters typed 100 ms apart give one search, 150 ms after the
    // third.
    connect(m_search, &QLineEdit::textChanged, &m_searchDelay, qOverload<>(&QTimer::start));
    connect(
        &m_searchDelay, &QTimer::timeout, this, [this] { m_model->setSearch(m_search->text().trimmed()); });
    // Return searches at once and goes on to the first match.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // Stopping the timer keeps a pending timeout from running the same search a second time.
        m_searchDelay.stop();
        m_model->setSearch(m_search->text().trimmed());
        // Only when something matched; focus moves to the list so the arrow keys go on from the
        // first row.
        if (m_model->rowCount() > 0) {
            m_list->setCurrentIndex(m_model->index(0));
            m_list->setFocus(Qt::OtherFocusReason);
        }
    });

    // A list read again keeps where the user was in it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
        [this] { m_keptScroll = m_list->verticalScrollBar()->value(); });
    connect(m_model, &LibraryListModel::reloaded, this, [this] {
        // The scroll bar clamps the restored value to its range if the list got shorter.
        m_list->verticalScrollBar()->setValue(m_keptScroll);
        // pickedRow is negative when the picked startup has no row in the list as it now stands.
        if (const int picked = m_pickable->pickedRow(); picked >= 0) {
            m_list->setCurrentIndex(m_model->index(picked));
        }
        updateContent();
    });
    // The detail pane's startup is the one highlighted, also when picked in the other list.
    const auto followSelection = [this] {
        const std::optional<Startup>& selected = m_viewModel.selectedStartup();
        // No selected startup clears the highlight.
        m_model->setSelectionSlug(selected ? std::optional(selected->slug) : std::nullopt);
    };
    connect(&m_viewModel, &AppViewModel::selectedStartupChanged, this, followSelection);
    // Run once now so the highlight matches a startup that was selected before this view existed.
    followSelection();

    // Focus given to the view goes to the search field.
    setFocusProxy(m_search);
    // retranslate ends in updateContent, so the first page and count are chosen here.
    retranslate();
    updateColours();
}

LibraryListView::~LibraryListView() = default;

void LibraryListView::reveal(const QString& slug)
{
    // Reloading first lets a startup that was only just saved have a row. Only the search is
    // cleared, and only when it hides the slug; the starred filter stays, so a row it hides stays
    // out of view.
    m_model->reload();
    if (m_model->rowOf(slug) < 0 && !m_search->text().isEmpty()) {
        m_search->clear();
        // clear() fires textChanged, which starts the timer, so the timer is stopped and the empty
        // search is applied at once.
        m_searchDelay.stop();
        m_model->setSearch(QString());
    }
    // The row is looked up again after the filter change; if it is still missing, nothing happens.
    if (const int row = m_model->rowOf(slug); row >= 0) {
        m_list->setCurrentIndex(m_model->index(row));
        m_list->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    }
}

LibraryListView::Content LibraryListView::content() const
{
    // This cast holds only because the pages were added in Content's order.
    return static_cast<Content>(m_content->currentIndex());
}

void LibraryListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model is active only while the view is visible, and is turned off again in hideEvent.
    m_model->setActive(true);
}

void LibraryListView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model->setActive(false);
}

void LibraryListView::updateContent()
{
    // A failure wins over everything else. With no rows, a search or the starred filter gives
    // NoMatch and otherwise Empty. For example, search "ab" with starred only and zero rows gives
    // NoMatch with the starred-and-containing message.
    Content content = Content::List;
    if (!m_model->failure().isEmpty()) {
        content = Content::Failure;
        m_failureLabel->setText(tr("无法读取资料库：%1").arg(m_model->failure()));
    } else if (m_model->rowCount() == 0) {
        const bool filtered = !m_model->search().isEmpty() || m_model->isStarredOnly();
        content = filtered ? Content::NoMatch : Content::Empty;
        // An empty search here means the starred filter alone emptied the list.
        m_noMatchLabel->setText(m_model->search().isEmpty()
                ? tr("没有加星标的项目")
                : (m_model->isStarredOnly() ? tr("没有加星标且含“%1”的项目")
                                            : tr("没有名称或 Slug 含“%1”的项目"))
                      .arg(m_model->search()));
    }
    // Read before the switch, since hiding the list page takes focus away from it; focus then goes
    // back to the search field instead of being lost.
    const bool listHadFocus = m_content->isAncestorOf(QApplication::focusWidget());
    m_content->setCurrentIndex(static_cast<int>(content));
    if (listHadFocus && content != Content::List) {
        m_search->setFocus(Qt::OtherFocusReason);
    }
    const int count = m_model->rowCount();
    const bool filtered = !m_model->search().isEmpty() || m_model->isStarredOnly();
    // Passing count as the n argument lets the translation choose its plural form.
    m_countLabel->setText(filtered ? tr("找到 %1 个项目", nullptr, count).arg(count)
                                   : tr("共 %1 个项目", nullptr, count).arg(count));
    // Hidden on a failure, and on an unfiltered empty library, where the Empty page already says
    // so.
    m_countLabel->setVisible(m_model->failure().isEmpty() && (count > 0 || filtered));
}

void LibraryListView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateColours();
    } else if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
}

// Called from the constructor and on every palette change, so colours follow the theme. The header
// takes the list's backdrop so the two read as one surface.
void LibraryListView::updateColours()
{
    const QPalette& current = palette();
    const QColor secondary = Theme::color(Theme::Color::Secondary, current);
    for (QLabel* label : {m_countLabel, m_emptyLabel, m_noMatchLabel}) {
        Theme::setPaletteColor(label, QPalette::WindowText, secondary);
    }
    Theme::setPaletteColor(m_failureLabel, QPalette::WindowText, Theme::color(Theme::Color::Red, current));
    Theme::setPaletteColor(m_header, QPalette::Window, PickableList::backdrop(current));
}

// Called from the constructor and on LanguageChange.
void LibraryListView::retranslate()
{
    m_search->setPlaceholderText(tr("搜索名称、Slug、笔记或分析"));
    m_starredOnly->setText(tr("只看星标"));
    m_starredOnly->setToolTip(tr("只列出加了星标的项目"));
    m_search->setAccessibleName(tr("搜索资料库"));
    m_list->setAccessibleName(tr("资料库"));
    m_emptyLabel->setText(tr("资料库还是空的\n生成过分析、加了星标或写了笔记的项目会出现在这里"));
    // The count and the notes are the library's state in words.
    updateContent();
}
