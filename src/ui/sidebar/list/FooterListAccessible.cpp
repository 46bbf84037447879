/*
 * Gives a FooterListView an accessible interface whose children are the model's rows, followed by
 * the footer widget as one more child while it shows. A factory, installed once, hands out
 * FooterListAccessible for the view and, for a plain-widget footer, a FooterAccessible whose
 * parent is the list rather than the viewport the footer sits in. Rows are FooterListRow objects
 * registered in QAccessible's cache and remembered by row number in m_rows. rowAt makes them when
 * first asked for, and followModel re-keys them by the current row of their persistent index and
 * deletes those whose record is gone. The table interface maps one column onto the view's
 * selection model.
 */
#include "sidebar/list/FooterListAccessible.h"

#include "sidebar/list/FooterListView.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The list whose footer the widget is, if it is one.
FooterListView* listOfFooter(QWidget* widget)
{
    // The widget counts as a footer only if its parent is the viewport, that viewport's parent is
    // a FooterListView, and that view's footer is this widget. setFooter puts the footer in the
    // viewport, which is why this chain works.
    QWidget* viewport = widget->parentWidget();
    auto* view = viewport ? qobject_cast<FooterListView*>(viewport->parentWidget()) : nullptr;
    return view && view->viewport() == viewport && view->footer() == widget ? view : nullptr;
}

// One row of the list. It follows its record, not its row number, while the model changes.
class FooterListRow final : public QAccessibleInterface,
                            public QAccessibleTableCellInterface,
                            public QAccessibleActionInterface
{
public:
    // The QPointer becomes null if the view is deleted, and the persistent index follows its
    // record as rows move, so isValid turns false in either case.
    FooterListRow(FooterListView* view, const QModelIndex& index)
        : m_view(view)
        , m_index(index)
    { }
    ~FooterListRow() override = default;
    Q_DISABLE_COPY_MOVE(FooterListRow)

    const QPersistentModelIndex& index() const { return m_index; }

    bool isValid() const override { return m_view && m_index.isValid(); }
    // Rows are no objects of their own: the cache keeps them by id only.
    QObject* object() const override { return nullptr; }
    // The row reports the window handle of the view's top-level window.
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        // The cached list interface is the parent, so indexOfChild can compare it with the list.
        return m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
    }
    // A row is a leaf: it has no children and its text cannot be set.
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override { }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QVariant spoken = m_index.data(Qt::AccessibleTextRole);
            // The spoken text, when the model supplies one, takes the place of the displayed text.
            return (spoken.isValid() ? spoken : m_index.data(Qt::DisplayRole)).toString();
        }
        if (t == QAccessible::Description) {
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        }
        return {};
    }

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect area = m_view->visualRect(m_index);
        // visualRect is in viewport coordinates; accessibility expects screen coordinates, so the
        // top-left corner is mapped to global.
        return {m_view->viewport()->mapToGlobal(area.topLeft()), area.size()};
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        // Scrolled out of sight, as Qt's own rows read.
        if (!m_view->viewport()->rect().intersects(m_view->visualRect(m_index))) {
            state.invisible = true;
            state.offscreen = true;
        }
        // Selectable and focusable both come from the item's selectable flag.
        const Qt::ItemFlags flags = m_index.flags();
        state.selectable = flags.testFlag(Qt::ItemIsSelectable);
        state.focusable = state.selectable;
        state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
        state.selected = isSelected();
        // Focused only while the view has focus and this row is its current index.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        return state;
    }

    // Only the cell and action interfaces are offered; any other type gives null.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface) {
            return static_cast<QAccessibleTableCellInterface*>(this);
        }
        if (type == QAccessible::ActionInterface) {
            return static_cast<QAccessibleActionInterface*>(this);
        }
        return nullptr;
    }

    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_index.row(); }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table a cell belongs to is the list itself.
    QAccessibleInterface* table() const override { return parent(); }

    // Pressing a row does what a click on it does, which picks it where a click picks.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && isValid()) {
            // clickRow sets the current index and emits clicked, so whatever listens for clicks
            // handles the press.
            m_view->clickRow(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString& /*actionName*/) const override { return {}; }

private:
    QPointer<FooterListView> m_view;
    QPersistentModelIndex m_index;
};

// The footer, read as the end of the list rather than as a part of the viewport it sits in, so
// that what is under it leads up to the list.
class FooterAccessible final : public QAccessibleWidget
{
public:
    // The footer widget keeps every behaviour of a plain widget except its parent.
    explicit FooterAccessible(QWidget* footer)
        : QAccessibleWidget(footer)
    { }
    ~FooterAccessible() override = default;
    Q_DISABLE_COPY_MOVE(FooterAccessible)

    QAccessibleInterface* parent() const override
    {
        // If the widget is no longer a view's footer, the usual widget parent is reported again.
        if (FooterListView* view = listOfFooter(widget())) {
            return QAccessible::queryAccessibleInterface(view);
        }
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* accessibleFactory(const QString& className, QObject* object)
{
    // Qt asks about every object, the web engine's own among them, whose classes carry no type
    // information: nothing is called on an object before its class name says it is one of ours.
    // The names come from the object's class and its bases, so the casts hold.
    if (!object) {
        return nullptr;
    }
    if (className == QLatin1String(FooterListView::staticMetaObject.className())) {
        // An exact name match, so the static_cast is on an object whose class chain includes
        // FooterListView.
        return new FooterListAccessible(static_cast<FooterListView*>(object));
    }
    // Asked for as a plain widget only when no interface fits the footer's own class better: a
    // label or a button as the footer keeps its own.
    if (className == "QWidget"_L1) {
        auto* widget = static_cast<QWidget*>(object);
        // A plain widget that is not a footer gets null, so Qt goes on to its own interfaces.
        return listOfFooter(widget) ? new FooterAccessible(widget) : nullptr;
    }
    return nullptr;
}

} // namespace

// The view is reported with the List role.
FooterListAccessible::FooterListAccessible(FooterListView* view)
    : QAccessibleWidget(view, QAccessible::List)
{ }

FooterListAccessible::~FooterListAccessible()
{
    // Rows have no object whose deletion would clear them from the cache, so the list deletes each
    // one it registered.
    for (const QAccessible::Id id : std::as_const(m_rows)) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void FooterListAccessible::installFactory()
{
    // A function-local static is initialised only once, so building many views installs the
    // factory only once.
    static const bool installed = [] {
        QAccessible::installFactory(&accessibleFactory);
        return true;
    }();
    Q_UNUSED(installed)
}

void FooterListAccessible::adoptFooter(QWidget& footer)
{
    // A footer with an interface of its own class gets the same one again.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&footer);
    // A FooterAccessible is kept. Any other interface is deleted so that the next query goes
    // through the factory again, which gives a footer of its own class the same kind of interface
    // as before.
    if (made && !dynamic_cast<FooterAccessible*>(made)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

FooterListView* FooterListAccessible::view() const
{
    // The constructor only ever takes a FooterListView, so this cast holds.
    return static_cast<FooterListView*>(widget());
}

void* FooterListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The table interface is added on top of what the widget base offers.
    if (type == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

int FooterListAccessible::rowCount() const
{
    const QAbstractItemModel* model = view()->model();
    // Counts rows under the view's root index; with no model there are none.
    return model ? model->rowCount(view()->rootIndex()) : 0;
}

QModelIndex FooterListAccessible::modelIndex(int row) const
{
    const QAbstractItemModel* model = view()->model();
    // Uses the view's column and root; a row out of range gives an invalid index.
    return model ? model->index(row, view()->modelColumn(), view()->rootIndex()) : QModelIndex();
}

int FooterListAccessible::childCount() const
{
    // For example, five rows and a shown footer give six children, with the footer at index 5.
    return rowCount() + (view()->showsFooter() ? 1 : 0);
}

QAccessibleInterface* FooterListAccessible::child(int index) const
{
    // Any other index goes to rowAt, which returns null for an index outside the rows, negatives
    // included.
    if (index == rowCount() && view()->showsFooter()) {
        return QAccessible::queryAccessibleInterface(view()->footer());
    }
    return rowAt(index);
}

int FooterListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child) {
        return -1;
    }
    if (const auto* row = dynamic_cast<const FooterListRow*>(child)) {
        // A row counts only if its parent is this list and its record still exists; its child
        // index is then its row.
        return row->parent() == this && row->isValid() ? row->index().row() : -1;
    }
    // The footer is recognised by its object, and only while it shows.
    return child->object() && child->object() == view()->footer() && view()->showsFooter() ? rowCount() : -1;
}

QAccessibleInterface* FooterListAccessible::childAt(int x, int y) const
{
    const QWidget* viewport = view()->viewport();
    // Qt passes screen coordinates; outside the viewport there is no child.
    const QPoint at = viewport->mapFromGlobal(QPoint(x, y));
    if (!viewport->rect().contains(at)) {
        return nullptr;
    }
    // The footer is checked before the rows because it lies over the area after the last row.
    if (view()->showsFooter() && view()->footer()->geometry().contains(at)) {
        return QAccessible::queryAccessibleInterface(view()->footer());
    }
    const QModelIndex index = view()->indexAt(at);
    return index.isValid() ? rowAt(index.row()) : nullptr;
}

QAccessibleInterface* FooterListAccessible::focusChild() const
{
    // While the view itself has focus, the current row is the focused child; with no current index
    // there is none.
    if (view()->hasFocus()) {
        const QModelIndex current = view()->currentIndex();
        return current.isValid() ? rowAt(current.row()) : nullptr;
    }
    // A control of the footer.
    return QAccessibleWidget::focusChild();
}

QAccessibleInterface* FooterListAccessible::rowAt(int row) const
{
    const QModelIndex index = modelIndex(row);
    if (!index.isValid()) {
        return nullptr;
    }
    // A cached interface is trusted only if its persistent index is still this row's index.
    auto kept = m_rows.constFind(row);
    if (kept != m_rows.cend()) {
        const auto* known = dynamic_cast<FooterListRow*>(QAccessible::accessibleInterface(*kept));
        if (known && known->index() == index) {
            return QAccessible::accessibleInterface(*kept);
        }
        // The model changed without a word to here.
        followModel();
        kept = m_rows.constFind(row);
        if (kept != m_rows.cend()) {
            return QAccessible::accessibleInterface(*kept);
        }
    }
    auto* made = new FooterListRow(view(), index);
    // Registering hands the interface to the cache and gives the id under which it is kept.
    m_rows.insert(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

void FooterListAccessible::followModel() const
{
    // Const because rowAt and the other const readers call it; m_rows is mutable for this.
    QHash<int, QAccessible::Id> moved;
    for (const QAccessible::Id id : std::as_const(m_rows)) {
        const auto* kept = dynamic_cast<FooterListRow*>(QAccessible::accessibleInterface(id));
        const QPersistentModelIndex index = kept ? kept->index() : QPersistentModelIndex();
        // A record gone, or one of a model the view no longer shows, takes its row with it.
        if (index.isValid() && index.model() == view()->model() && index.parent() == view()->rootIndex()
            && index.column() == view()->modelColumn()) {
            // Keyed by the record's current row, so an interface follows its record when rows are
            // inserted or removed above it.
            moved.insert(index.row(), id);
        } else if (kept) {
            // An id whose interface is already gone is simply left out of the new map.
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    m_rows = moved;
}

void FooterListAccessible::modelChange(QAccessibleTableModelChangeEvent* /*event*/)
{
    followModel();
}

QList<int> FooterListAccessible::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel* selection = view()->selectionModel()) {
        for (const QModelIndex& index : selection->selectedIndexes()) {
            // Only indexes under the view's root and in its column are counted as rows.
            if (index.parent() == view()->rootIndex() && index.column() == view()->modelColumn()) {
                rows.append(index.row());
            }
        }
    }
    // Sorted so that rows come out in ascending order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int FooterListAccessible::selectedRowCount() const
{
    return static_cast<int>(selectedRows().size());
}

int FooterListAccessible::selectedCellCount() const
{
    // With one column, a selected row is a selected cell.
    return selectedRowCount();
}

QList<QAccessibleInterface*> FooterListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    for (const int selected : selectedRows()) {
        cells.append(rowAt(selected));
    }
    return cells;
}

QAccessibleInterface* FooterListAccessible::cellAt(int row, int column) const
{
    // Only column 0 exists.
    return column == 0 ? rowAt(row) : nullptr;
}

bool FooterListAccessible::isRowSelected(int row) const
{
    const QItemSelectionModel* selection = view()->selectionModel();
    const QModelIndex index = modelIndex(row);
    return selection && index.isValid() && selection->isSelected(index);
}

bool FooterListAccessible::selectRow(int row)
{
    QItemSelectionModel* selection = view()->selectionModel();
    const QModelIndex index = modelIndex(row);
    // NoSelection refuses, and so does a row outside the model.
    if (!selection || !index.isValid() || view()->selectionMode() == QAbstractItemView::NoSelection) {
        return false;
    }
    const bool single = view()->selectionMode() == QAbstractItemView::SingleSelection;
    // In single selection the row replaces the current one; in other modes it is added.
    selection->select(index, single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select);
    return true;
}

bool FooterListAccessible::unselectRow(int row)
{
    QItemSelectionModel* selection = view()->selectionModel();
    const QModelIndex index = modelIndex(row);
    if (!selection || !index.isValid()) {
        return false;
    }
    // Unlike selectRow, this does not check the selection mode.
    selection->select(index, QItemSelectionModel::Deselect);
    return true;
}
