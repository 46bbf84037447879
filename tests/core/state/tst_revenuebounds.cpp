#include "state/RevenueBounds.h"

#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

class TestRevenueBounds final : public QObject
{
    Q_OBJECT

private slots:
    void parseWholeDollars_data();
    void parseWholeDollars();
    void centsAreClamped();
};

void TestRevenueBounds::parseWholeDollars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("expected");
    const std::optional<qint64> none;
    QTest::newRow("plain") << u"1000"_s << std::optional<qint64>(1000);
    QTest::newRow("leading zeros") << u"007"_s << std::optional<qint64>(7);
    QTest::newRow("plus") << u"+5"_s << std::optional<qint64>(5);
    QTest::newRow("minus") << u"-5"_s << std::optional<qint64>(-5);
    QTest::newRow("minus zero") << u"-0"_s << std::optional<qint64>(0);
    QTest::newRow("largest") << u"9223372036854775807"_s
                             << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest") << u"-9223372036854775808"_s
                              << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("one past largest") << u"9223372036854775808"_s << none;
    QTest::newRow("one past smallest") << u"-9223372036854775809"_s << none;
    QTest::newRow("very long") << u"123456789012345678901234567890"_s << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("sign only") << u"-"_s << none;
    QTest::newRow("two signs") << u"+-5"_s << none;
    QTest::newRow("decimal point") << u"5.5"_s << none;
    QTest::newRow("digit grouping") << u"1,000"_s << none;
    QTest::newRow("leading blank") << u" 5"_s << none;
    QTest::newRow("trailing blank") << u"5 "_s << none;
    QTest::newRow("full-width digits") << u"\uFF11\uFF10"_s << none;
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_s << none;
    QTest::newRow("exponent") << u"1e3"_s << none;
}

void TestRevenueBounds::parseWholeDollars()
{
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, expected);
    QCOMPARE(::parseWholeDollars(text), expected);
}

void TestRevenueBounds::centsAreClamped()
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    QCOMPARE(dollarsToCents(92233720368547758), qint64(9223372036854775800));
    QCOMPARE(dollarsToCents(92233720368547759), max);
    QCOMPARE(dollarsToCents(-92233720368547758), qint64(-9223372036854775800));
    QCOMPARE(dollarsToCents(-92233720368547759), min);
    QCOMPARE(dollarsToCents(max), max);
    QCOMPARE(dollarsToCents(min), min);
    QCOMPARE(revenueBoundsFromText(u"", u""), (RevenueBounds {0, 100000}));
}

QTEST_GUILESS_MAIN(TestRevenueBounds)
#include "tst_revenuebounds.moc"
