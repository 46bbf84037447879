#pragma once

#include "sidebar/browse/StartupProxyModel.h"

#include <QObject>

class QBoxLayout;
class QComboBox;
class QLineEdit;
class QToolButton;

// What is loaded, narrowed and ordered without asking the service again: a filter text, a
// category, the sort key and its direction, set on the list's proxy model. Its rows go into the
// layout it is given, with no widget of their own around them, so that Tab and the eye meet its
// controls right after the ones above them.
class RefineBar final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RefineBar)

public:
    RefineBar(StartupProxyModel& rows, QBoxLayout& into, QObject* parent = nullptr);
    ~RefineBar() override;

    void setOrder(StartupProxyModel::SortKey key, Qt::SortOrder order);
    // The categories of the loaded records to choose from.
    void updateCategories();
    void focusFilter();

signals:
    // The filter, the category or the order changed.
    void refined();

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();
    void updateOrderButton();
    // The first choice of the category menu.
    static QString allCategories();

    StartupProxyModel& m_rows;
    QLineEdit* m_filter;
    QComboBox* m_categoryBox;
    QComboBox* m_sortBox;
    QToolButton* m_orderButton;
};
