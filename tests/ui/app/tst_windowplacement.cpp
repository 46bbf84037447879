#include "app/WindowPlacement.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QList<QRect>)

// Where a remembered window reappears when the screens are not what they were.
class TestWindowPlacement final : public QObject
{
    Q_OBJECT

private slots:
    void onScreen_data();
    void onScreen();
    void firstSize_data();
    void firstSize();
};

void TestWindowPlacement::onScreen_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QList<QRect>>("screens"); // available geometries
    QTest::addColumn<QRect>("placed");

    // A 1920 × 1080 screen with a 32-pixel panel at the top, and a second one to its right.
    const QRect left(0, 32, 1920, 1048);
    const QRect right(1920, 0, 2560, 1440);
    const QList<QRect> one {left};
    const QList<QRect> two {left, right};

    QTest::newRow("inside: kept") << QRect(100, 100, 1180, 760) << one << QRect(100, 100, 1180, 760);
    QTest::newRow("over the right edge, title bar reachable: kept")
        << QRect(1500, 200, 1180, 760) << one << QRect(1500, 200, 1180, 760);
    QTest::newRow("across two screens: kept")
        << QRect(1400, 100, 1180, 760) << two << QRect(1400, 100, 1180, 760);
    QTest::newRow("on the second screen: kept")
        << QRect(2500, 300, 1180, 760) << two << QRect(2500, 300, 1180, 760);
    QTest::newRow("on a screen that is gone: onto the nearest, same size")
        << QRect(2500, 300, 1180, 760) << one << QRect(740, 300, 1180, 760);
    QTest::newRow("far below every screen")
        << QRect(200, 5000, 1180, 760) << one << QRect(200, 320, 1180, 760);
    QTest::newRow("left of every screen") << QRect(-3000, 100, 1180, 760) << two << QRect(0, 100, 1180, 760);
    QTest::newRow("title bar under the panel: moved down")
        << QRect(100, 10, 1180, 760) << one << QRect(100, 32, 1180, 760);
    QTest::newRow("title bar above the screen: moved down")
        << QRect(100, -400, 1180, 760) << one << QRect(100, 32, 1180, 760);
    QTest::newRow("only a sliver of the title bar on the screen")
        << QRect(1880, 100, 1180, 760) << one << QRect(740, 100, 1180, 760);
    QTest::newRow("larger than the screen it is on: shrunk to it")
        << QRect(0, 32, 2500, 1400) << two << QRect(0, 32, 1920, 1048);
    QTest::newRow("larger than a small screen it mostly covers")
        << QRect(-100, -100, 3000, 2000) << QList<QRect> {QRect(0, 0, 1280, 800)} << QRect(0, 0, 1280, 800);
    QTest::newRow("partly where no screen is since the first shrank, title bar on the second: kept") << QRect(
        1700, 100, 1180, 760) << QList<QRect> {QRect(0, 0, 1280, 800), right} << QRect(1700, 100, 1180, 760);
    QTest::newRow("nowhere near, between two screens: onto the one it is nearer") << QRect(
        1500, 1500, 400, 300) << QList<QRect> {QRect(0, 0, 1280, 800), right} << QRect(1920, 1140, 400, 300);
    QTest::newRow("no screens: as it was")
        << QRect(5000, 5000, 1180, 760) << QList<QRect> {} << QRect(5000, 5000, 1180, 760);
    QTest::newRow("no size: as it was") << QRect(5000, 5000, 0, 0) << one << QRect(5000, 5000, 0, 0);
}

void TestWindowPlacement::onScreen()
{
    QFETCH(QRect, frame);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, placed);
    QCOMPARE(WindowPlacement::onScreen(frame, screens), placed);
}

void TestWindowPlacement::firstSize_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("size");

    const QSize allowance = WindowPlacement::frameAllowance;
    QTest::newRow("room to spare: the preferred size") << QRect(0, 32, 1920, 1048) << QSize(1180, 760);
    QTest::newRow("just room") << QRect(QPoint(0, 0), QSize(1180, 760) + allowance) << QSize(1180, 760);
    QTest::newRow("800 × 600: within it, frame included")
        << QRect(0, 0, 800, 600) << QSize(800, 600) - allowance;
    QTest::newRow("wide but low") << QRect(0, 0, 2560, 700) << QSize(1180, 700 - allowance.height());
    QTest::newRow("smaller than the least a window can be: that least")
        << QRect(0, 0, 640, 480) << QSize(760, 520);
    QTest::newRow("no screen known: the preferred size") << QRect() << QSize(1180, 760);
}

void TestWindowPlacement::firstSize()
{
    QFETCH(QRect, available);
    QFETCH(QSize, size);
    QCOMPARE(WindowPlacement::firstSize(QSize(1180, 760), QSize(760, 520), available), size);
}

QTEST_GUILESS_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
