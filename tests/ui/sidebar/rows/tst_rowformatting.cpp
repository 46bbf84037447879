/*
 * Checks the text helpers in RowFormatting without a GUI: the revenue line built from cents, the
 * one-based position label, and the accessible text of a startup.
 */
#include "sidebar/rows/RowFormatting.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registered so the optionals can be used as test data columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<QString>)

// The texts of a sidebar row: revenue line, position, what is read aloud.
class TestRowFormatting final : public QObject
{
    Q_OBJECT

private slots:
    void revenueLine_data();
    void revenueLine();
    void positionLabelCountsFromOne();
    void accessibleTextNamesGrowthAndRevenue();
};

void TestRowFormatting::revenueLine_data()
{
    QTest::addColumn<std::optional<double>>("cents");
    QTest::addColumn<QString>("line");

    // 123456 cents is 1234.56 dollars, which rounds to $1235.
    QTest::newRow("123456 cents") << std::optional(123456.0) << u"30d: $1235"_s;
    QTest::newRow("absent") << std::optional<double>() << u"30d: $0"_s;
    QTest::newRow("zero") << std::optional(0.0) << u"30d: $0"_s;
    // 3039307.93 cents is 30393.0793 dollars, so $30393.
    QTest::newRow("fractional cents") << std::optional(3039307.93) << u"30d: $30393"_s;
    QTest::newRow("49 cents rounds down") << std::optional(49.0) << u"30d: $0"_s;
    QTest::newRow("51 cents rounds up") << std::optional(51.0) << u"30d: $1"_s;
    // printf rounds an exact half to even.
    QTest::newRow("half rounds to even, down") << std::optional(250.0) << u"30d: $2"_s;
    // 3.50 dollars goes to 4, the even neighbour.
    QTest::newRow("half rounds to even, up") << std::optional(350.0) << u"30d: $4"_s;
    // Over a billion dollars, printed with no thousands separators.
    QTest::newRow("no grouping") << std::optional(123456789900.0) << u"30d: $1234567899"_s;
    // A negative amount rounds the same way, with its sign after the dollar sign.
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
    // Index 0 is shown as "1.", so the label is the index plus one.
    QCOMPARE(RowFormatting::positionLabel(0), u"1."_s);
    QCOMPARE(RowFormatting::positionLabel(50), u"51."_s);
    QCOMPARE(RowFormatting::positionLabel(499), u"500."_s);
}

void TestRowFormatting::accessibleTextNamesGrowthAndRevenue()
{
    Startup startup;
    startup.name = u"Nimbus Notes"_s;
    startup.slug = u"nimbus"_s;
    // 12.9 must read as +12%: the rise is cut to a whole number, not rounded up to 13.
    startup.growth30d = 12.9;
    startup.revenue.last30Days = 123456;
    const QString text = RowFormatting::accessibleText(startup);
    QVERIFY2(text.startsWith(u"Nimbus Notes"_s), qPrintable(text));
    QVERIFY2(text.contains(u"+12%"_s), qPrintable(text));
    QVERIFY2(text.contains(u"30d: $1235"_s), qPrintable(text));

    // A fall is read as the row shows it.
    startup.growth30d = -2;
    // A fall keeps one decimal, so -2 reads as -2.0%, unlike the whole-number rise above.
    QVERIFY2(RowFormatting::accessibleText(startup).contains(u"-2.0%"_s), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestRowFormatting)
#include "tst_rowformatting.moc"
