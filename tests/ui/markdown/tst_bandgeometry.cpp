#include "markdown/BandGeometry.h"

#include <QTest>

using namespace Qt::StringLiterals;

using BandGeometry::Band;

Q_DECLARE_METATYPE(Band)

namespace {

constexpr int width = 500;

// A scroll area's viewport of `height` pixels, scrolled so its top is `top` in the view's
// coordinates (negative while the view starts below the viewport's top).
QRect viewportAt(int top, int height = 400)
{
    return QRect(0, top, width, height);
}

Band band(int top, int height)
{
    return {QRect(0, top, width, height), top};
}

} // namespace

// Where the engine's view sits in a tall Markdown view: from the view's height, the scroll area's
// viewport and the band in place to the next band and the page's offset.
class TestBandGeometry final : public QObject
{
    Q_OBJECT

private slots:
    void place_data();
    void place();
    void growingHeight_data();
    void growingHeight();
    void growingTextChangesTheBandRarely();
};

void TestBandGeometry::place_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<Band>("previous");
    QTest::addColumn<Band>("expected");

    // A viewport of 400 allows bands of up to 1600; a shorter text gets whole screens of 400, one past
    // its end.
    QTest::newRow("outside a scroll area: the whole view") << 9000 << QRect() << band(0, 0) << band(0, 9000);
    QTest::newRow("viewport of no height: the whole view")
        << 9000 << viewportAt(0, 0) << band(0, 0) << band(0, 9000);
    QTest::newRow("short text: all of it and a screen of room below")
        << 300 << viewportAt(0) << band(0, 0) << band(0, 800);
    QTest::newRow("short text growing within its screen keeps the band")
        << 400 << viewportAt(0) << band(0, 800) << band(0, 800);
    QTest::newRow("short text growing past its screen: a screen longer")
        << 500 << viewportAt(0) << band(0, 800) << band(0, 1200);
    QTest::newRow("shorter text: a shorter band") << 300 << viewportAt(0) << band(0, 1600) << band(0, 800);
    QTest::newRow("long text at its top: the longest band")
        << 9000 << viewportAt(0) << band(0, 0) << band(0, 1600);
    QTest::newRow("view starting below the viewport's top")
        << 9000 << viewportAt(-300) << band(0, 0) << band(0, 1600);
    QTest::newRow("scrolling inside the band changes nothing")
        << 9000 << viewportAt(1200) << band(0, 1600) << band(0, 1600);
    QTest::newRow("scrolling past the bottom moves the band: a screen above the visible part")
        << 9000 << viewportAt(1300) << band(0, 1600) << band(900, 1600);
    QTest::newRow("a jump back up moves the band up")
        << 9000 << viewportAt(0) << band(2000, 1600) << band(0, 1600);
    QTest::newRow("scrolling up above the band's top moves it")
        << 9000 << viewportAt(2500) << band(2600, 1600) << band(2100, 1600);
    QTest::newRow("a jump to the end: a screen above and the room below")
        << 9000 << viewportAt(8600) << band(0, 1600) << band(8200, 1600);
    QTest::newRow("text growing at the end inside the band keeps it")
        << 5000 << viewportAt(4600) << band(4180, 1600) << band(4180, 1600);
    QTest::newRow("text grown past the band moves it")
        << 6000 << viewportAt(5600) << band(4180, 1600) << band(5200, 1600);
    QTest::newRow("scrolled out of sight: the band stays")
        << 9000 << viewportAt(-2000) << band(1000, 1600) << band(1000, 1600);
    QTest::newRow("out of sight before any band: one at the top")
        << 9000 << viewportAt(-2000) << band(0, 0) << band(0, 1600);
    QTest::newRow("text shrunk away under a band out of sight: the band comes back to it")
        << 3000 << viewportAt(-2000) << band(8200, 1600) << band(2600, 1600);
    QTest::newRow("a band longer than allowed is cut")
        << 9000 << viewportAt(0, 200) << band(0, 1600) << band(0, 800);
    QTest::newRow("a low viewport counts as 200 high")
        << 9000 << viewportAt(0, 100) << band(0, 1600) << band(0, 800);
}

void TestBandGeometry::place()
{
    QFETCH(int, contentHeight);
    QFETCH(QRect, viewport);
    QFETCH(Band, previous);
    QFETCH(Band, expected);

    const Band placed = BandGeometry::place(QSize(width, contentHeight), viewport, previous);
    QVERIFY2(placed == expected,
        qPrintable(u"band %1+%2, page at %3"_s.arg(placed.rect.top())
                       .arg(placed.rect.height())
                       .arg(placed.pageOffset)));
    // The visible part of the view is always inside the band.
    const QRect visible = QRect(0, 0, width, contentHeight).intersected(viewport);
    if (!visible.isEmpty()) {
        QVERIFY(placed.rect.contains(visible));
    }
}

void TestBandGeometry::growingHeight_data()
{
    QTest::addColumn<qreal>("content");
    QTest::addColumn<int>("viewportHeight");
    QTest::addColumn<qreal>("expected");

    QTest::newRow("nothing yet: one step") << 0.0 << 800 << 200.0;
    QTest::newRow("inside the first step") << 150.5 << 800 << 200.0;
    QTest::newRow("exactly a step") << 400.0 << 800 << 400.0;
    QTest::newRow("just past a step") << 400.5 << 800 << 600.0;
    QTest::newRow("outside a scroll area: steps of 120") << 130.0 << 0 << 240.0;
    QTest::newRow("a low viewport: steps of 120") << 130.0 << 300 << 240.0;
}

void TestBandGeometry::growingHeight()
{
    QFETCH(qreal, content);
    QFETCH(int, viewportHeight);
    QFETCH(qreal, expected);

    QCOMPARE(BandGeometry::growingHeight(content, viewportHeight), expected);
}

// A view following the end of a text that grows line by line, as in the detail pane while a model
// writes: the engine's view changes size only until the band is at its longest, and moves once every
// two screens.
void TestBandGeometry::growingTextChangesTheBandRarely()
{
    constexpr int seen = 400;
    Band placed;
    int resized = 0;
    int moved = 0;
    for (int total = 20; total <= 40000; total += 20) {
        const Band next
            = BandGeometry::place(QSize(width, total), viewportAt(total - seen + 30, seen), placed);
        resized += next.rect.height() != placed.rect.height() ? 1 : 0;
        moved += next.rect.top() != placed.rect.top() ? 1 : 0;
        placed = next;
    }
    QCOMPARE(resized, 3); // the first band, then a screen longer twice
    QVERIFY2(moved <= 40000 / (2 * seen) + 1, qPrintable(QString::number(moved)));
}

QTEST_GUILESS_MAIN(TestBandGeometry)
#include "tst_bandgeometry.moc"
