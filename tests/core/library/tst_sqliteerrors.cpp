#include "library/SqliteErrors.h"

#include <QSqlError>
#include <QTest>

using namespace Qt::StringLiterals;

// What each of SQLite's failures means to the library's callers; extended codes count as their
// primary code.
class TestSqliteErrors final : public QObject
{
    Q_OBJECT

private slots:
    void failureKinds_data();
    void failureKinds();
};

void TestSqliteErrors::failureKinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<LibraryError::Kind>("kind");
    QTest::addColumn<bool>("stale");
    QTest::addColumn<bool>("unusable");

    using Kind = LibraryError::Kind;
    QTest::newRow("busy") << u"5"_s << Kind::Busy << false << false;
    QTest::newRow("busy while another recovers the log") << u"261"_s << Kind::Busy << false << false;
    QTest::newRow("locked") << u"6"_s << Kind::Busy << false << false;
    QTest::newRow("disk full") << u"13"_s << Kind::DiskFull << false << false;
    QTest::newRow("opened read-only") << u"8"_s << Kind::NotWritable << true << false;
    QTest::newRow("file moved under a read-only connection")
        << u"1032"_s << Kind::NotWritable << true << false;
    QTest::newRow("no permission") << u"3"_s << Kind::NotWritable << true << false;
    QTest::newRow("cannot open") << u"14"_s << Kind::NotWritable << true << false;
    QTest::newRow("read error") << u"266"_s << Kind::Failed << true << false;
    QTest::newRow("damaged") << u"11"_s << Kind::Damaged << false << true;
    QTest::newRow("not a database") << u"26"_s << Kind::Damaged << false << true;
    QTest::newRow("no such table") << u"1"_s << Kind::Failed << false << true;
    QTest::newRow("no code at all") << QString() << Kind::Failed << false << false;
}

void TestSqliteErrors::failureKinds()
{
    QFETCH(QString, code);
    QFETCH(LibraryError::Kind, kind);
    QFETCH(bool, stale);
    QFETCH(bool, unusable);

    const QSqlError error(u"driver words"_s, u"database words"_s, QSqlError::StatementError, code);
    const LibraryError mapped = SqliteErrors::of(error, u"/some/folder"_s);
    QCOMPARE(mapped.kind, kind);
    QVERIFY(!mapped.message.isEmpty());
    QVERIFY2(mapped.detail.contains(u"database words"_s), qPrintable(mapped.detail));
    QCOMPARE(SqliteErrors::leavesConnectionStale(error), stale);
    QCOMPARE(SqliteErrors::meansUnusableFile(error), unusable);
}

QTEST_GUILESS_MAIN(TestSqliteErrors)
#include "tst_sqliteerrors.moc"
