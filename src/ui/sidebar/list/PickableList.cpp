/*
 * Wires a QListView into a pickable sidebar list. The constructor configures the view and its row
 * delegate, and routes clicks and ListKeyNavigation's choices to pickRow, which makes the row
 * current, scrolls to it and calls pick. pick starts the SelectionFade from the previous slug and
 * stores the new one through the Rows callbacks, which alone hold the pick. The view's selection
 * is only a copy, rewritten by mirrorPickInSelection on model and selection changes while
 * mirroring is on. SpinnerClock ticks, settled logos and fade steps each repaint the viewport.
 */
#include "sidebar/list/PickableList.h"

#include "common/Theme.h"
#include "sidebar/list/ListKeyNavigation.h"
#include "sidebar/list/SelectionFade.h"
#include "sidebar/list/SpinnerClock.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/RowRoles.h"
#include "sidebar/rows/StartupRowDelegate.h"

#include <QEvent>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>

#include <utility>

PickableList::PickableList(QListView& view, QAbstractItemModel& model, LogoCache& logos, Rows rows)
    : QObject(&view)
    , m_view(view)
    , m_rows(std::move(rows))
    , m_delegate(new StartupRowDelegate(logos, this))
    , m_spinnerClock(new SpinnerClock(this))
    , m_selectionFade(new SelectionFade(this))
{
    m_view.setModel(&model);
    m_view.setItemDelegate(m_delegate);
    // The view may take row 0's size for every row, which matches the delegate's single rowHeight.
    m_view.setUniformItemSizes(true);
    // Starts with no selection; setSelectionMirrorsPick switches to single selection.
    m_view.setSelectionMode(QAbstractItemView::NoSelection);
    m_view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view.setFrameShape(QFrame::NoFrame);
    // The viewport paints no background of its own, so whatever lies behind the list shows between
    // the rows.
    m_view.viewport()->setAutoFillBackground(false);
    m_view.installEventFilter(this);

    connect(&m_view, &QListView::clicked, this, [this](const QModelIndex& index) { pickRow(index.row()); });
    // The handler reads the pick through pickedRow on each key press, so it always steps from the
    // latest pick.
    auto* keys = new ListKeyNavigation(m_view, [this] { return pickedRow(); });
    connect(keys, &ListKeyNavigation::rowChosen, this, &PickableList::pickRow);

    // Spinners in rows turn while one is on screen.
    m_delegate->setSpinner([clock = m_spinnerClock] { return clock->phase(); },
        [clock = m_spinnerClock] { clock->notePainted(); });
    connect(m_spinnerClock, &SpinnerClock::ticked, m_view.viewport(), qOverload<>(&QWidget::update));
    // A logo that finishes loading repaints the rows so it replaces its spinner.
    connect(&logos, &LogoCache::logoSettled, m_view.viewport(), qOverload<>(&QWidget::update));
    connect(m_selectionFade, &SelectionFade::changed, this, [this] {
        // The delegate gets the fading slug and progress before the repaint, so each frame paints
        // the current fade step.
        m_delegate->setSelectionFade(m_selectionFade->fadingOutSlug(), m_selectionFade->progress());
        m_view.viewport()->update();
    });

    // The pick's row moves, goes and comes back as the rows change.
    connect(&model, &QAbstractItemModel::modelReset, this, &PickableList::mirrorPickInSelection);
    connect(&model, &QAbstractItemModel::layoutChanged, this, &PickableList::mirrorPickInSelection);
    connect(&model, &QAbstractItemModel::rowsInserted, this, &PickableList::mirrorPickInSelection);
    // Only a change to the highlight role means the pick moved; other data changes leave the
    // selection alone.
    connect(&model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
            if (roles.contains(RowRoles::IsSelectedRole)) {
                mirrorPickInSelection();
            }
        });
    // A press or a drag moves the view's selection before the click picks: it goes back to the pick.
    connect(m_view.selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &PickableList::mirrorPickInSelection);
}

PickableList::~PickableList() = default;

QColor PickableList::backdrop(const QPalette& palette)
{
    // A light wash over the window colour stands in for a translucent one.
    const QColor window = Theme::color(Theme::Color::WindowBackground, palette);
    const QColor control = Theme::color(Theme::Color::ControlBackground, palette);
    return Theme::blend(window, control, 0.5);
}

void PickableList::setSelectionMirrorsPick(bool mirrors)
{
    m_mirrors = mirrors;
    m_view.setSelectionMode(mirrors ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    mirrorPickInSelection();
}

void PickableList::pickRow(int row)
{
    // An out-of-range row has no record, and nothing happens.
    const Startup* found = m_rows.recordAt(row);
    if (!found) {
        return;
    }
    // pick and the picked signal get their own copy rather than the pointer into the rows'
    // storage.
    const Startup record = *found;
    const QModelIndex index = m_view.model()->index(row, 0);
    // Under single selection this also selects the row. The mirror then restores the old pick
    // until the new slug's IsSelectedRole change brings the selection over.
    m_view.setCurrentIndex(index);
    m_view.scrollTo(index);
    pick(record);
}

void PickableList::pick(const Startup& record)
{
    // The fade starts only for a different slug, so picking the same row again restarts nothing.
    // With no earlier pick, the fade starts from nullopt.
    if (const std::optional<QString> before = m_rows.pickedSlug(); before != record.slug) {
        m_selectionFade->start(before);
    }
    // The slug is stored after the fade has taken the old one, since the fade needs the slug
    // picked before.
    m_rows.setPickedSlug(record.slug);
    emit picked(record);
}

int PickableList::pickedRow() const
{
    const std::optional<QString> slug = m_rows.pickedSlug();
    // A slug with no row in the current rows, such as one filtered out, gives -1.
    return slug ? m_rows.rowOf(*slug) : -1;
}

void PickableList::keepPickedRowInView()
{
    const int row = pickedRow();
    if (row >= 0) {
        m_view.scrollTo(m_view.model()->index(row, 0), QAbstractItemView::PositionAtCenter);
    } else {
        // With no picked row in the list, the view goes back to the top.
        m_view.scrollToTop();
    }
}

int PickableList::rowHeight() const
{
    return m_delegate->rowHeight();
}

void PickableList::mirrorPickInSelection()
{
    if (!m_mirrors) {
        return;
    }
    QItemSelectionModel* selection = m_view.selectionModel();
    const int row = pickedRow();
    const QModelIndex picked = row >= 0 ? m_view.model()->index(row, 0) : QModelIndex();
    if (picked.isValid() && !selection->currentIndex().isValid()) {
        // A view with no current index gets the pick as current without selecting it, so
        // ListKeyNavigation's next key steps from the pick.
        selection->setCurrentIndex(picked, QItemSelectionModel::NoUpdate);
    }
    const QModelIndexList selected = selection->selectedIndexes();
    // Every write below emits selectionChanged, which leads back here. A write happens only on a
    // mismatch, and afterwards the selection matches, so the second call returns here. Example:
    // pick at row 3 and selection {3}, return; selection {5}, select row 3 alone.
    if (picked.isValid() ? selected == QModelIndexList {picked} : selected.isEmpty()) {
        return;
    }
    if (picked.isValid()) {
        selection->select(picked, QItemSelectionModel::ClearAndSelect);
    } else {
        selection->clearSelection();
    }
}

bool PickableList::eventFilter(QObject* watched, QEvent* event)
{
    // The rows' fonts follow the application font.
    if (watched == &m_view && event->type() == QEvent::FontChange) {
        m_delegate->updateFonts();
        // An invalid index makes the view lay out every row again with the new fonts.
        emit m_delegate->sizeHintChanged(QModelIndex());
        emit rowHeightChanged(m_delegate->rowHeight());
    }
    // The font change still reaches the view.
    return QObject::eventFilter(watched, event);
}
