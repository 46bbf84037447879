/*
 * Opens row menus for a list view. An event filter on the view and its viewport catches
 * context-menu requests, and a Shift+F10 action covers keyboards. Both routes end in show, which
 * builds a fresh QMenu through the fill callback and pops it up, or drops it when fill left it
 * empty. Keyboard requests use the picked row; mouse requests use the row under the pointer.
 */
#include "sidebar/list/RowMenu.h"

#include <QAbstractItemView>
#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <utility>

RowMenu::RowMenu(QAbstractItemView& view, QString menuName, std::function<int()> pickedRow, Fill fill)
    : QObject(&view)
    , m_view(view)
    , m_menuName(std::move(menuName))
    , m_pickedRow(std::move(pickedRow))
    , m_fill(std::move(fill))
{
    m_view.installEventFilter(this);
    // Mouse requests are acted on only from the viewport, whose coordinates indexAt expects.
    m_view.viewport()->installEventFilter(this);
    // Not every platform turns Shift+F10 into a menu request.
    auto* menuKeys = new QAction(&m_view);
    menuKeys->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    // The shortcut fires only while the view itself has focus.
    menuKeys->setShortcutContext(Qt::WidgetShortcut);
    connect(menuKeys, &QAction::triggered, this, [this] { showForPickedRow(); });
    m_view.addAction(menuKeys);
}

RowMenu::~RowMenu() = default;

bool RowMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu || (watched != &m_view && watched != m_view.viewport())) {
        return QObject::eventFilter(watched, event);
    }
    const auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() == QContextMenuEvent::Mouse) {
        if (watched != m_view.viewport()) {
            // A mouse request seen on the view itself is left to the view.
            return false;
        }
        const int row = m_view.indexAt(menuEvent->pos()).row();
        if (row >= 0) {
            show(row, menuEvent->globalPos());
        }
        // A right click on empty space is consumed without a menu.
        return true;
    }
    return showForPickedRow();
}

bool RowMenu::showForPickedRow()
{
    const int row = m_pickedRow();
    if (row < 0) {
        return false;
    }
    const QRect rect = m_view.visualRect(m_view.model()->index(row, 0));
    const QRect visible = m_view.viewport()->rect();
    // When the picked row is scrolled out of sight, the menu opens at the viewport's centre.
    const QPoint at = visible.contains(rect.center()) ? rect.center() : visible.center();
    show(row, m_view.viewport()->mapToGlobal(at));
    return true;
}

void RowMenu::show(int row, const QPoint& globalPos)
{
    auto* menu = new QMenu(&m_view);
    menu->setObjectName(m_menuName);
    // A menu deletes itself once closed, so repeated requests leave none behind.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_fill(*menu, row);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}
