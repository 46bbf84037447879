#include "sidebar/rows/RowFormatting.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The texts of a sidebar row: growth badge, revenue line, position.
class TestRowFormatting final : public QObject
{
    Q_OBJECT

private slots:
    void growthBadge_data();
    void growthBadge();
    void revenueLine_data();
    void revenueLine();
    void positionLabelCountsFromOne();
    void accessibleTextNamesGrowthAndRevenue();
};

void TestRowFormatting::growthBadge_data()
{
    QTest::addColumn<std::optional<double>>("growth");
    QTest::addColumn<std::optional<QString>>("badge");

    const std::optional<QString> none;
    QTest::newRow("12.9 truncates") << std::optional(12.9) << std::optional(u"+12%"_s);
    QTest::newRow("0.4 shows +0%") << std::optional(0.4) << std::optional(u"+0%"_s);
    QTest::newRow("smallest positive")
        << std::optional(std::numeric_limits<double>::denorm_min()) << std::optional(u"+0%"_s);
    QTest::newRow("whole number") << std::optional(250.0) << std::optional(u"+250%"_s);
    QTest::newRow("0.999 stays 0") << std::optional(0.999) << std::optional(u"+0%"_s);
    QTest::newRow("zero") << std::optional(0.0) << none;
    QTest::newRow("negative zero") << std::optional(-0.0) << none;
    QTest::newRow("negative") << std::optional(-3.0) << none;
    QTest::newRow("tiny negative") << std::optional(-0.4) << none;
    QTest::newRow("absent") << std::optional<double>() << none;
    QTest::newRow("NaN") << std::optional(std::numeric_limits<double>::quiet_NaN()) << none;
    QTest::newRow("infinity") << std::optional(std::numeric_limits<double>::infinity()) << none;
    QTest::newRow("2^63 does not fit") << std::optional(9223372036854775808.0) << none;
    QTest::newRow("1e300") << std::optional(1e300) << none;
    // The largest double below 2^63 is 2^63 - 1024.
    QTest::newRow("largest that fits") << std::optional(std::nextafter(9223372036854775808.0, 0.0))
                                       << std::optional(u"+9223372036854774784%"_s);
}

void TestRowFormatting::growthBadge()
{
    QFETCH(std::optional<double>, growth);
    QFETCH(std::optional<QString>, badge);
    QCOMPARE(RowFormatting::growthBadge(growth), badge);
}

void TestRowFormatting::revenueLine_data()
{
    QTest::addColumn<std::optional<double>>("cents");
    QTest::addColumn<QString>("line");

    QTest::newRow("123456 cents") << std::optional(123456.0) << u"30d: $1235"_s;
    QTest::newRow("absent") << std::optional<double>() << u"30d: $0"_s;
    QTest::newRow("zero") << std::optional(0.0) << u"30d: $0"_s;
    QTest::newRow("fractional cents") << std::optional(3039307.93) << u"30d: $30393"_s;
    QTest::newRow("49 cents rounds down") << std::optional(49.0) << u"30d: $0"_s;
    QTest::newRow("51 cents rounds up") << std::optional(51.0) << u"30d: $1"_s;
    // printf rounds an exact half to even.
    QTest::newRow("half rounds to even, down") << std::optional(250.0) << u"30d: $2"_s;
    QTest::newRow("half rounds to even, up") << std::optional(350.0) << u"30d: $4"_s;
    QTest::newRow("no grouping") << std::optional(123456789900.0) << u"30d: $1234567899"_s;
    QTest::newRow("negative") << std::optional(-123456.0) << u"30d: $-1235"_s;
}

void TestRowFormatting::revenueLine()
{
    QFETCH(std::optional<double>, cents);
    QFETCH(QString, line);
    QCOMPARE(RowFormatting::revenueLine(cents), line);
}

void TestRowFormatting::positionLabelCountsFromOne()
{
    QCOMPARE(RowFormatting::positionLabel(0), u"1."_s);
    QCOMPARE(RowFormatting::positionLabel(50), u"51."_s);
    QCOMPARE(RowFormatting::positionLabel(499), u"500."_s);
}

void TestRowFormatting::accessibleTextNamesGrowthAndRevenue()
{
    Startup startup;
    startup.name = u"Nimbus Notes"_s;
    startup.slug = u"nimbus"_s;
    startup.growth30d = 12.9;
    startup.revenue.last30Days = 123456;
    const QString text = RowFormatting::accessibleText(startup);
    QVERIFY2(text.startsWith(u"Nimbus Notes"_s), qPrintable(text));
    QVERIFY2(text.contains(u"+12%"_s), qPrintable(text));
    QVERIFY2(text.contains(u"30d: $1235"_s), qPrintable(text));

    startup.growth30d = -2;
    QVERIFY(!RowFormatting::accessibleText(startup).contains(u"%"_s));
}

QTEST_GUILESS_MAIN(TestRowFormatting)
#include "tst_rowformatting.moc"
