#include "conversation/ContextUse.h"

#include <QTest>

using Level = ContextUse::Level;

class tst_ContextUse final : public QObject
{
    Q_OBJECT

private slots:
    void after_data();
    void after();
};

void tst_ContextUse::after_data()
{
    QTest::addColumn<std::optional<qint64>>("promptTokens");
    QTest::addColumn<std::optional<qint64>>("replyTokens");
    QTest::addColumn<std::optional<qint64>>("contextLength");
    QTest::addColumn<qint64>("used"); // -1: unknown
    QTest::addColumn<Level>("level");

    using Count = std::optional<qint64>;
    QTest::newRow("room") << Count(1890) << Count(266) << Count(8192) << qint64(2156) << Level::Room;
    QTest::newRow("just under three quarters")
        << Count(6000) << Count(143) << Count(8192) << qint64(6143) << Level::Room;
    QTest::newRow("three quarters is near")
        << Count(6000) << Count(144) << Count(8192) << qint64(6144) << Level::Near;
    QTest::newRow("nine tenths is full")
        << Count(7000) << Count(373) << Count(8192) << qint64(7373) << Level::Full;
    QTest::newRow("past the limit") << Count(9000) << Count(10) << Count(8192) << qint64(9010) << Level::Full;
    QTest::newRow("only the reply counted")
        << Count() << Count(100) << Count(1000) << qint64(100) << Level::Room;
    QTest::newRow("no counts") << Count() << Count() << Count(8192) << qint64(-1) << Level::Room;
    QTest::newRow("no limit known") << Count(10) << Count(10) << Count() << qint64(-1) << Level::Room;
    QTest::newRow("a zero limit") << Count(10) << Count(10) << Count(0) << qint64(-1) << Level::Room;
}

void tst_ContextUse::after()
{
    QFETCH(std::optional<qint64>, promptTokens);
    QFETCH(std::optional<qint64>, replyTokens);
    QFETCH(std::optional<qint64>, contextLength);
    QFETCH(qint64, used);
    QFETCH(Level, level);

    GenerateStatistics statistics;
    statistics.promptEvalCount = promptTokens;
    statistics.evalCount = replyTokens;
    const std::optional<ContextUse> use = ContextUse::after(statistics, contextLength);
    if (used < 0) {
        QVERIFY(!use);
        return;
    }
    QVERIFY(use);
    QCOMPARE(use->used, used);
    QCOMPARE(use->limit, *contextLength);
    QCOMPARE(use->level(), level);
    QVERIFY(!ContextUse::after(std::nullopt, contextLength));
}

QTEST_GUILESS_MAIN(tst_ContextUse)
#include "tst_contextuse.moc"
