/*
 * Turns the list's keys into picks. An event filter on the view catches key presses before the
 * view's own handling. It reads the current row, the picked row from the callback given at
 * construction, the row count and how many rows fit in the viewport, and passes them to the static
 * targetRow. The result is emitted as rowChosen. isListKey gates both the filter and targetRow, so
 * a key it accepts is swallowed even when targetRow yields no row.
 */
#include "sidebar/list/ListKeyNavigation.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include <algorithm>
#include <utility>

bool ListKeyNavigation::isListKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Keypad arrows carry KeypadModifier and so count as plain keys; any Shift, Ctrl or Alt
    // combination is left to the view.
    if (modifiers != Qt::NoModifier && modifiers != Qt::KeypadModifier) {
        return false;
    }
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

std::optional<int> ListKeyNavigation::targetRow(
    int key, Qt::KeyboardModifiers modifiers, Position position, int rowCount, int rowsPerPage)
{
    if (!isListKey(key, modifiers) || rowCount <= 0) {
        return std::nullopt;
    }
    const auto inRange = [rowCount](int row) { return row >= 0 && row < rowCount; };
    // A current row outside [0, rowCount), including the -1 of an invalid index, counts as no
    // current row.
    const int current = inRange(position.current) ? position.current : -1;
    int step = 0;
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return current >= 0 ? std::optional(current) : std::nullopt;
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return rowCount - 1;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = +1;
        break;
    case Qt::Key_PageUp:
        step = -std::max(1, rowsPerPage);
        break;
    default: // Page Down
        step = std::max(1, rowsPerPage);
        break;
    }
    // Example: rowCount 10, no current row, picked 4, Page Down with 6 rows a page gives clamp(4 +
    // 6, 0, 9) = 9.
    const int from = current >= 0 ? current : inRange(position.picked) ? position.picked : -1;
    if (from < 0) {
        // With neither row usable, any moving key lands on the first row rather than doing
        // nothing.
        return 0;
    }
    return std::clamp(from + step, 0, rowCount - 1);
}

ListKeyNavigation::ListKeyNavigation(QAbstractItemView& view, std::function<int()> pickedRow)
    : QObject(&view)
    , m_view(view)
    , m_pickedRow(std::move(pickedRow))
{
    m_view.installEventFilter(this);
}

ListKeyNavigation::~ListKeyNavigation() = default;

bool ListKeyNavigation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_view || event->type() != QEvent::KeyPress || !m_view.model()) {
        return QObject::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isListKey(key->key(), key->modifiers())) {
        // Other keys reach the view untouched.
        return false;
    }
    const Position position {m_view.currentIndex().row(), m_pickedRow ? m_pickedRow() : -1};
    const int rowCount = m_view.model()->rowCount(m_view.rootIndex());
    // Row 0's height stands for every row. With no rows the height is 0, and a page then counts as
    // one row.
    const int rowHeight = rowCount > 0 ? m_view.sizeHintForRow(0) : 0;
    // Example: a 300-pixel viewport over 40-pixel rows gives 7 rows a page. Integer division
    // rounds down, and targetRow steps at least 1 either way.
    const int rowsPerPage = rowHeight > 0 ? m_view.viewport()->height() / rowHeight : 1;
    if (const std::optional<int> row
        = targetRow(key->key(), key->modifiers(), position, rowCount, rowsPerPage)) {
        emit rowChosen(*row);
    }
    // The key is consumed even when no row results, such as Return with no current row, so the
    // view never moves its own focus ring.
    return true;
}
