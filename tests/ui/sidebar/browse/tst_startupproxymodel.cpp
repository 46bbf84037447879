#include "CoreFixture.h"
#include "UiTestMain.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/browse/StartupProxyModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using Key = StartupProxyModel::SortKey;

Q_DECLARE_METATYPE(StartupProxyModel::SortKey)

namespace {

// Six records as the service lists them, a to f, with ties, absent figures and names that sort
// by their words, their numbers and their script: a and f share a name but for its case.
const QByteArray records = R"json({"data":[
 {"name":"beta","slug":"a","category":"AI","description":"Invoices for freelancers",
  "revenue":{"last30Days":50000,"mrr":10000},"growth30d":5,"customers":10},
 {"name":"Alpha","slug":"b","category":"SaaS","description":"Forms that convert",
  "revenue":{"last30Days":30000,"mrr":10000},"customers":10},
 {"name":"alpha 10","slug":"c","category":"AI","revenue":{"mrr":5000},"growth30d":-2},
 {"name":"alpha 9","slug":"d","category":"SaaS","description":"Spreadsheet sync, ten times faster",
  "revenue":{"last30Days":30000},"growth30d":5,"customers":3},
 {"name":"数据桥","slug":"e","category":"Developer Tools","description":"同步表格 across teams",
  "revenue":{"last30Days":90000,"mrr":10000},"growth30d":0,"customers":10},
 {"name":"Beta","slug":"f","revenue":{}}
],"meta":{"total":6,"page":1,"limit":50,"hasMore":false}})json";

// The state object's list over the fake service, with the list model and the proxy over it, both
// checked by the item model tester throughout.
class Rows
{
public:
    Rows()
    {
        core.setApiKey(u"tmrr_live_proxy"_s);
        tester = std::make_unique<QAbstractItemModelTester>(
            &proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    bool load(const QByteArray& body, bool nextPage = false)
    {
        core.trustServer.enqueue(FakeHttpScript::json(200, body));
        core.viewModel.loadStartups(u"0"_s, u"1000"_s, nextPage);
        return QTest::qWaitFor([this] { return !core.viewModel.isLoading(); }, 10000);
    }

    QString slugs() const
    {
        QString shown;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            shown += proxy.startupAt(row)->slug;
        }
        return shown;
    }

    CoreFixture core;
    StartupListModel list {core.viewModel};
    StartupProxyModel proxy {list};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

QByteArray page(int first, int count, bool hasMore)
{
    QByteArray body = "{\"data\":[";
    for (int i = first; i < first + count; ++i) {
        body += (i > first ? "," : "")
            + u"{\"name\":\"S%1\",\"slug\":\"s%1\",\"revenue\":{\"mrr\":%2}}"_s.arg(i)
                  .arg((i * 37) % 11 * 100)
                  .toUtf8();
    }
    return body + "],\"meta\":{\"total\":40,\"page\":1,\"limit\":20,\"hasMore\":"
        + (hasMore ? "true" : "false") + "}}";
}

} // namespace

// The sort and filter over the loaded rows: every key in both directions, ties and absent figures,
// the text and category filters, and rows that keep arriving in the service's order underneath.
class TestStartupProxyModel final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sorts_data();
    void sorts();
    void filters_data();
    void filters();
    void keyNamesRoundTrip();
    void pagesArriveInTheirPlace();
    void pickedRowKeepsItsIdentity();
};

void TestStartupProxyModel::initTestCase()
{
    // Names collate as a Chinese user's system does: Han before Latin, numbers by value.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

void TestStartupProxyModel::sorts_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QString>("slugs");

    const Qt::SortOrder up = Qt::AscendingOrder;
    const Qt::SortOrder down = Qt::DescendingOrder;
    QTest::newRow("service's order") << Key::ServerOrder << up << u"abcdef"_s;
    QTest::newRow("service's order reversed") << Key::ServerOrder << down << u"fedcba"_s;
    QTest::newRow("revenue, most first; ties in service order; absent last")
        << Key::Revenue30d << down << u"eabdcf"_s;
    QTest::newRow("revenue, least first; ties in service order; absent last")
        << Key::Revenue30d << up << u"bdaecf"_s;
    QTest::newRow("MRR down") << Key::Mrr << down << u"abecdf"_s;
    QTest::newRow("MRR up") << Key::Mrr << up << u"cabedf"_s;
    QTest::newRow("growth down, zero and a fall before absent") << Key::Growth << down << u"adecbf"_s;
    QTest::newRow("growth up") << Key::Growth << up << u"ceadbf"_s;
    QTest::newRow("customers down") << Key::Customers << down << u"abedcf"_s;
    QTest::newRow("customers up") << Key::Customers << up << u"dabecf"_s;
    QTest::newRow("name A to Z: Chinese first, case ignored, 9 before 10") << Key::Name << up << u"ebdcaf"_s;
    QTest::newRow("name Z to A; equal names in service order") << Key::Name << down << u"afcdbe"_s;
}

void TestStartupProxyModel::sorts()
{
    QFETCH(Key, key);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QString, slugs);
    Rows rows;
    QVERIFY(rows.load(records));
    QCOMPARE(rows.slugs(), u"abcdef"_s);
    rows.proxy.setOrder(key, order);
    QCOMPARE(rows.slugs(), slugs);
    QCOMPARE(rows.proxy.sortKey(), key);
    QCOMPARE(rows.proxy.sortOrder(), order);
    // Positions count the rows as shown.
    QCOMPARE(rows.proxy.index(0, 0).data(StartupListModel::PositionLabelRole).toString(), u"1."_s);
    QCOMPARE(rows.proxy.index(5, 0).data(StartupListModel::PositionLabelRole).toString(), u"6."_s);
    // The list underneath keeps the service's order.
    QCOMPARE(rows.list.startupAt(0)->slug, u"a"_s);
    QCOMPARE(rows.list.startupAt(5)->slug, u"f"_s);
}

void TestStartupProxyModel::filters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("category"); // empty: all
    QTest::addColumn<QString>("slugs");

    QTest::newRow("nothing") << QString() << QString() << u"abcdef"_s;
    QTest::newRow("blanks") << u"  \t "_s << QString() << u"abcdef"_s;
    QTest::newRow("name, any case") << u"ALPHA"_s << QString() << u"bcd"_s;
    QTest::newRow("every word must appear") << u"alpha 10"_s << QString() << u"c"_s;
    QTest::newRow("words in name and description") << u"alpha sync"_s << QString() << u"d"_s;
    // f has the letter only in its slug; a, b and d in "for", "Forms" and "faster".
    QTest::newRow("slug") << u"f"_s << QString() << u"abdf"_s;
    QTest::newRow("description") << u"freelancers"_s << QString() << u"a"_s;
    QTest::newRow("Chinese in the description") << u"同步"_s << QString() << u"e"_s;
    QTest::newRow("full-width space between words") << u"alpha\u300010"_s << QString() << u"c"_s;
    QTest::newRow("no match") << u"zebra"_s << QString() << QString();
    QTest::newRow("category") << QString() << u"AI"_s << u"ac"_s;
    QTest::newRow("category and text") << u"alpha"_s << u"SaaS"_s << u"bd"_s;
    QTest::newRow("category nobody has") << QString() << u"Games"_s << QString();
}

void TestStartupProxyModel::filters()
{
    QFETCH(QString, text);
    QFETCH(QString, category);
    QFETCH(QString, slugs);
    Rows rows;
    QVERIFY(rows.load(records));
    rows.proxy.setOrder(Key::Revenue30d, Qt::DescendingOrder);
    rows.proxy.setFilterText(text);
    rows.proxy.setCategory(category.isEmpty() ? std::nullopt : std::optional(category));
    // Filtered rows keep the order: here checked in the service's order.
    rows.proxy.setOrder(Key::ServerOrder, Qt::AscendingOrder);
    QCOMPARE(rows.slugs(), slugs);
    QCOMPARE(rows.proxy.isFiltering(), !text.trimmed().isEmpty() || !category.isEmpty());
    QCOMPARE(rows.proxy.categories(), QStringList({u"AI"_s, u"Developer Tools"_s, u"SaaS"_s}));

    // Undone, every row is back.
    rows.proxy.setFilterText(QString());
    rows.proxy.setCategory(std::nullopt);
    QCOMPARE(rows.slugs(), u"abcdef"_s);
}

void TestStartupProxyModel::keyNamesRoundTrip()
{
    for (const Key key :
        {Key::ServerOrder, Key::Revenue30d, Key::Mrr, Key::Growth, Key::Customers, Key::Name}) {
        QCOMPARE(StartupProxyModel::keyFromName(StartupProxyModel::keyName(key)), std::optional(key));
    }
    QCOMPARE(StartupProxyModel::keyFromName(u"profit"_s), std::nullopt);
    QCOMPARE(StartupProxyModel::naturalOrder(Key::Mrr), Qt::DescendingOrder);
    QCOMPARE(StartupProxyModel::naturalOrder(Key::Name), Qt::AscendingOrder);
}

// A next page, loaded while the list is sorted and filtered, is inserted where each row belongs;
// the list underneath only ever grows at its end.
void TestStartupProxyModel::pagesArriveInTheirPlace()
{
    Rows rows;
    QVERIFY(rows.load(page(0, 20, true)));
    rows.proxy.setOrder(Key::Mrr, Qt::DescendingOrder);
    rows.proxy.setFilterText(u"s1"_s); // s1, s10 ... s19, and later s100 ...
    QSignalSpy listInserted(&rows.list, &QAbstractItemModel::rowsInserted);
    QSignalSpy listReset(&rows.list, &QAbstractItemModel::modelReset);
    QVERIFY(rows.load(page(20, 20, false), true));
    QCOMPARE(listInserted.count(), 1);
    QCOMPARE(listReset.count(), 0);
    QCOMPARE(rows.list.startupCount(), 40);
    for (int row = 0; row < 40; ++row) {
        QCOMPARE(rows.list.startupAt(row)->slug, u"s%1"_s.arg(row));
    }

    // What the proxy shows is what a fresh sort of all forty would give.
    QList<const Startup*> expected;
    for (int row = 0; row < 40; ++row) {
        if (rows.list.startupAt(row)->slug.contains(u"s1"_s)) {
            expected.append(rows.list.startupAt(row));
        }
    }
    std::stable_sort(expected.begin(), expected.end(),
        [](const Startup* a, const Startup* b) { return *a->revenue.mrr > *b->revenue.mrr; });
    QCOMPARE(rows.proxy.rowCount(), expected.size());
    for (int row = 0; row < rows.proxy.rowCount(); ++row) {
        QCOMPARE(rows.proxy.startupAt(row)->slug, expected.at(row)->slug);
    }
}

// The picked row is known by its slug: sorting, filtering and new pages move it, never change it.
void TestStartupProxyModel::pickedRowKeepsItsIdentity()
{
    Rows rows;
    QVERIFY(rows.load(records));
    rows.list.setSelectionSlug(u"d"_s);
    const QPersistentModelIndex current = rows.proxy.index(rows.proxy.rowOf(u"d"_s), 0);
    QCOMPARE(current.row(), 3);

    rows.proxy.setOrder(Key::Name, Qt::AscendingOrder); // e b d c a f
    QCOMPARE(rows.proxy.rowOf(u"d"_s), 2);
    QCOMPARE(current.row(), 2);
    QVERIFY(rows.proxy.index(2, 0).data(StartupListModel::IsSelectedRole).toBool());
    QCOMPARE(rows.proxy.index(2, 0).data(StartupListModel::SlugRole).toString(), u"d"_s);

    rows.proxy.setFilterText(u"beta"_s);
    QCOMPARE(rows.proxy.rowOf(u"d"_s), -1);
    QCOMPARE(rows.list.selectionSlug(), std::optional(u"d"_s));
    rows.proxy.setFilterText(QString());
    QCOMPARE(rows.proxy.rowOf(u"d"_s), 2);

    // The highlight moving to another row does not reorder anything.
    QSignalSpy layouts(&rows.proxy, &QAbstractItemModel::layoutChanged);
    rows.list.setSelectionSlug(u"e"_s);
    QCOMPARE(layouts.count(), 0);
    QVERIFY(rows.proxy.index(0, 0).data(StartupListModel::IsSelectedRole).toBool());
    QVERIFY(!rows.proxy.index(2, 0).data(StartupListModel::IsSelectedRole).toBool());
}

QUARNEL_UI_TEST_MAIN(TestStartupProxyModel)
#include "tst_startupproxymodel.moc"
