#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>

class FooterListView;

// What assistive technology reads of a FooterListView: a list whose children are its rows, one
// per row of the model at the child index of its row, then the footer while it shows. Qt's own
// interface for list views exposes the rows only, so a control in the footer was out of reach.
// Row interfaces are kept per row, so a row keeps its id while it stays in the model.
class FooterListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit FooterListAccessible(FooterListView* view);
    ~FooterListAccessible() override;
    Q_DISABLE_COPY_MOVE(FooterListAccessible)

    // Makes Qt ask here for the interfaces of every FooterListView and its footer; once is enough.
    static void installFactory();
    // Drops an interface Qt made for the widget before it became the footer (as it does when it
    // tells a screen reader of a new widget): that one leads up to the viewport, not the list.
    static void adoptFooter(QWidget& footer);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // One column, no headers.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    QString columnDescription(int /*column*/) const override { return {}; }
    QString rowDescription(int /*row*/) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int /*column*/) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int /*column*/) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int /*column*/) override { return false; }
    // Qt calls this only while a screen reader listens; rows are checked when asked for as well.
    void modelChange(QAccessibleTableModelChangeEvent* event) override;

private:
    FooterListView* view() const;
    QModelIndex modelIndex(int row) const;
    // The interface of the row, made the first time it is asked for.
    QAccessibleInterface* rowAt(int row) const;
    // Moves each kept row interface to where its record now is and drops those of records gone.
    void followModel() const;

    mutable QHash<int, QAccessible::Id> m_rows;
};
