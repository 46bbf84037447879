#pragma once

#include <QObject>

#include <functional>
#include <optional>

class QAbstractItemView;

// Keys in the sidebar's list pick a row as a click does. The list's selection only mirrors the
// pick, so the view's own key handling would move its focus ring and pick nothing.
class ListKeyNavigation final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListKeyNavigation)

public:
    // Where the keyboard stands: the view's current row and the row picked last, -1 for none.
    struct Position
    {
        int current = -1;
        int picked = -1;
    };

    // Whether the key is one of the list's, handled here even when it moves nothing.
    static bool isListKey(int key, Qt::KeyboardModifiers modifiers);
    // The row the key picks, or nothing. The arrows step one row and Page Up and Page Down as
    // many as a page shows, from the current row, else from the picked one, else they pick the
    // first row; Home and End pick the first and the last row; Space and Return the current one.
    static std::optional<int> targetRow(
        int key, Qt::KeyboardModifiers modifiers, Position position, int rowCount, int rowsPerPage);

    // Watches the view's key presses; `pickedRow` tells the row picked last, or -1.
    ListKeyNavigation(QAbstractItemView& view, std::function<int()> pickedRow);
    ~ListKeyNavigation() override;

signals:
    void rowChosen(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView& m_view;
    std::function<int()> m_pickedRow;
};
