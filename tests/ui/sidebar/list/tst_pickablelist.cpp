/*
 * Checks that a PickableList keeps its pick on the same startup while the proxy above its model
 * reorders, filters or shifts rows. Fixture fills a QStandardItemModel and a parallel QList of
 * records with five startups. It puts a QSortFilterProxyModel keyed on the slug role over them. It
 * hands PickableList four callbacks: row to record, slug to shown row, read the picked slug, and
 * write it. The test clicks the second row, checks the picked signal and the stored slug, applies
 * one change, then compares the list's picked row and the view's selection with the expected row.
 */
#include "SampleStartups.h"
#include "UiTestMain.h"
#include "sidebar/list/PickableList.h"
#include "sidebar/rows/LogoCache.h"
#include "sidebar/rows/RowRoles.h"

#include <QListView>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Each value picks one proxy or source change made after the pick; the data table gives the row
// expected after it.
enum class Change { Reorder, FilterOut, FilterOutAndBack, InsertBefore };

// A pickable list over a plain model of five startups, ordered and narrowed by a proxy as the
// browse list's rows are; the pick is kept beside the model, as the library's is.
class Fixture
{
public:
    Fixture()
    {
        for (int i = 0; i < 5; ++i) {
            append(SampleStartups::listStartup(i));
        }
        shown.setSourceModel(&rows);
        // Sorting and filtering both go by slug, so sort(0) orders rows by slug rather than by the
        // shown name, and the filter string is matched against slugs.
        shown.setSortRole(RowRoles::SlugRole);
        shown.setFilterRole(RowRoles::SlugRole);
        pickable = new PickableList(view, shown, logos,
            {
                [this](int row) {
                    // Maps the shown row back to a source row, which is also the index into
                    // records because append inserts into both at the same position; an invalid
                    // index maps to -1 and yields null.
                    const int source = shown.mapToSource(shown.index(row, 0)).row();
                    return source >= 0 ? &records.at(source) : nullptr;
                },
                [this](const QString& slug) {
                    const QModelIndexList found
                        = shown.match(shown.index(0, 0), RowRoles::SlugRole, slug, 1, Qt::MatchExactly);
                    // The row found is a proxy row, or -1 when the slug is filtered out.
                    return found.isEmpty() ? -1 : found.constFirst().row();
                },
                [this] { return pickedSlug; },
                [this](const std::optional<QString>& slug) {
                    // Clears the selected flag on the old pick's row and sets it on the new one:
                    // for the old slug, changed == slug is false unless the pick did not change.
                    for (const std::optional<QString>& changed : {pickedSlug, slug}) {
                        if (changed) {
                            rows.item(rowOf(*changed))->setData(changed == slug, RowRoles::IsSelectedRole);
                        }
                    }
                    // Stored only after the loop, because the loop still needs the previous value.
                    pickedSlug = slug;
                },
            });
        view.resize(320, 480);
        view.show();
        // clickRow needs the view laid out and on screen; a failed wait only warns, and the
        // comparisons that follow report the failure.
        if (!QTest::qWaitForWindowExposed(&view)) {
            qWarning("list never exposed");
        }
    }

    void append(const Startup& record, int at = -1)
    {
        auto* item = new QStandardItem(record.name);
        item->setData(record.slug, RowRoles::SlugRole);
        item->setData(false, RowRoles::IsSelectedRole);
        // A negative position appends; records and rows get the same index so they stay parallel.
        at = at < 0 ? static_cast<int>(records.size()) : at;
        records.insert(at, record);
        rows.insertRow(at, item);
    }
    int rowOf(const QString& slug) const
    {
        for (int row = 0; row < records.size(); ++row) {
            if (records.at(row).slug == slug) {
                return row;
            }
        }
        return -1;
    }
    void clickRow(int row)
    {
        // The row counts in the proxy, so this clicks whatever the proxy currently shows there.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(shown.index(row, 0)).center());
    }
    QList<int> selectedRows() const
    {
        QList<int> selected;
        // The selection model holds proxy indexes, so these are shown rows.
        for (const QModelIndex& index : view.selectionModel()->selectedIndexes()) {
            selected.append(index.row());
        }
        return selected;
    }

    // Kept in the same order as rows, so a source row indexes straight into it.
    QList<Startup> records;
    QStandardItemModel rows;
    QSortFilterProxyModel shown;
    LogoCache logos;
    QListView view;
    PickableList* pickable = nullptr;
    // The pick lives outside the list; the getter and setter callbacks read and write it.
    std::optional<QString> pickedSlug;
};

} // namespace

Q_DECLARE_METATYPE(Change)

// The pick of a list over any model: kept by slug while rows move, and mirrored in the view's
// selection only where asked for.
class TestPickableList final : public QObject
{
    Q_OBJECT

private slots:
    void pickFollowsItsStartup_data();
    void pickFollowsItsStartup();
};

void TestPickableList::pickFollowsItsStartup_data()
{
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<Change>("change");
    QTest::addColumn<int>("pickedRow");

    // With the sample slugs, descending order by slug moves the picked startup from row 1 to row
    // 3.
    QTest::newRow("reordered") << true << Change::Reorder << 3;
    // Filtering to the fourth record's slug hides the pick: no row is picked, yet the slug must
    // stay picked.
    QTest::newRow("filtered out") << true << Change::FilterOut << -1;
    // Clearing the filter restores source order, so the pick is found again at row 1.
    QTest::newRow("filtered out and back") << true << Change::FilterOutAndBack << 1;
    // The proxy has not been sorted here, so a source row inserted at 0 pushes the pick from row 1
    // to row 2.
    QTest::newRow("a row arrives before it") << true << Change::InsertBefore << 2;
    // The same move with mirroring off: the pick still follows, but the selection must stay empty.
    QTest::newRow("reordered, selection not mirrored") << false << Change::Reorder << 3;
}

void TestPickableList::pickFollowsItsStartup()
{
    QFETCH(bool, mirrored);
    QFETCH(Change, change);
    QFETCH(int, pickedRow);

    Fixture f;
    // Set before the click, so the click's selection is already mirrored or not.
    f.pickable->setSelectionMirrorsPick(mirrored);
    QSignalSpy picked(f.pickable, &PickableList::picked);
    f.clickRow(1);
    QCOMPARE(picked.size(), 1);
    const QString slug = f.records.at(1).slug;
    // The signal's first argument carries the Startup, which the row-to-record callback supplied.
    QCOMPARE(picked.constFirst().constFirst().value<Startup>().slug, slug);
    QCOMPARE(f.pickedSlug, std::optional(slug));

    switch (change) {
    case Change::Reorder:
        f.shown.sort(0, Qt::DescendingOrder);
        break;
    case Change::FilterOut:
        f.shown.setFilterFixedString(f.records.at(3).slug);
        break;
    case Change::FilterOutAndBack:
        f.shown.setFilterFixedString(f.records.at(3).slug);
        f.shown.setFilterFixedString(QString());
        break;
    case Change::InsertBefore:
        f.append(SampleStartups::listStartup(7), 0);
        break;
    }
    QCOMPARE(f.pickable->pickedRow(), pickedRow);
    // When mirrored and still shown, the selection holds exactly the picked row; otherwise it must
    // be empty.
    QCOMPARE(f.selectedRows(), mirrored && pickedRow >= 0 ? QList<int> {pickedRow} : QList<int> {});
    // None of the changes clears the stored pick, filtering out included.
    QCOMPARE(f.pickedSlug, std::optional(slug));
}

QUARNEL_UI_TEST_MAIN(TestPickableList)
#include "tst_pickablelist.moc"
