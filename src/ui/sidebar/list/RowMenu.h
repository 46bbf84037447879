#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAbstractItemView;
class QMenu;
class QPoint;

// The menu of a list's row: a right click on a row opens that row's, the menu key or Shift+F10
// the picked row's, beside it. What it holds comes from `fill`; a row given nothing shows no menu.
class RowMenu final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowMenu)

public:
    using Fill = std::function<void(QMenu& menu, int row)>;

    // `pickedRow` tells the row picked last, or -1; the menus are named `menuName`.
    RowMenu(QAbstractItemView& view, QString menuName, std::function<int()> pickedRow, Fill fill);
    ~RowMenu() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False without a picked row.
    bool showForPickedRow();
    void show(int row, const QPoint& globalPos);

    QAbstractItemView& m_view;
    QString m_menuName;
    std::function<int()> m_pickedRow;
    Fill m_fill;
};
