#pragma once

#include "service/Startup.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class LogoCache;
class QAbstractItemModel;
class QListView;
class QPalette;
class SelectionFade;
class SpinnerClock;
class StartupRowDelegate;

// A sidebar list whose rows the user picks, as both the browse list and the library are: a click
// or the list's keys pick a row, the highlight follows the picked startup by its slug through
// sorts, filters and new pages and fades over from the one picked before, and the rows are painted
// by the rows' delegate with a spinner for each logo still on its way. It sets up the view it is
// given and lives as long as that view.
class PickableList final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PickableList)

public:
    // Where the list's records and the picked slug are found. The slug is kept where the rows'
    // highlight is read from: the model tells of a new one as a change of RowRoles::IsSelectedRole.
    struct Rows
    {
        // The record of a row of the view's model; nullptr for a row out of range.
        std::function<const Startup*(int row)> recordAt;
        // The first row with that slug, or -1.
        std::function<int(const QString& slug)> rowOf;
        std::function<std::optional<QString>()> pickedSlug;
        std::function<void(const std::optional<QString>& slug)> setPickedSlug;
    };

    PickableList(QListView& view, QAbstractItemModel& model, LogoCache& logos, Rows rows);
    ~PickableList() override;

    // The wash the bars above the sidebar's lists sit on.
    static QColor backdrop(const QPalette& palette);

    // The view's selection holds the picked row and no other, so that assistive technology reads
    // it as selected; the delegate paints the pick itself, never the view's selection. Without it
    // the view selects nothing.
    void setSelectionMirrorsPick(bool mirrors);

    // The row as the user picks it: it becomes the current one, comes into view, and is picked.
    void pickRow(int row);
    // Makes the record the picked one.
    void pick(const Startup& record);
    // The first row holding the slug picked last, or -1.
    int pickedRow() const;
    // After the order or the filter changed: the picked row in the middle, else the top.
    void keepPickedRowInView();

    // Every row is as tall; it changes with the application font.
    int rowHeight() const;

signals:
    // A record was picked, by the user or through pick().
    void picked(const Startup& record);
    void rowHeightChanged(int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void mirrorPickInSelection();

    QListView& m_view;
    Rows m_rows;
    StartupRowDelegate* m_delegate;
    SpinnerClock* m_spinnerClock;
    SelectionFade* m_selectionFade;
    bool m_mirrors = false;
};
