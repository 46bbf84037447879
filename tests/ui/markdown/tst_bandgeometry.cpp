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
};

void TestBandGeometry::place_data()
{
    QTest::addColumn<int>("contentHeight");
    QTest::addColumn<QRect>("viewport");
    QTest::addColumn<Band>("previous");
    QTest::addColumn<Band>("expected");

    // A viewport of 400 allows bands of up to 1600, reaching up to 400 past the end of the text.
    QTest::newRow("outside a scroll area: the whole view") << 9000 << QRect() << band(0, 0) << band(0, 9000);
    QTest::newRow("viewport of no height: the whole view")
        << 9000 << viewportAt(0, 0) << band(0, 0) << band(0, 9000);
    QTest::newRow("short text: all of it and a screen of room below")
        << 300 << viewportAt(0) << band(0, 0) << band(0, 700);
    QTest::newRow("short text growing into the room keeps the band")
        << 500 << viewportAt(0) << band(0, 700) << band(0, 700);
    QTest::newRow("long text at its top: the visible part and a screen below")
        << 9000 << viewportAt(0) << band(0, 0) << band(0, 800);
    QTest::newRow("view starting below the viewport's top")
        << 9000 << viewportAt(-300) << band(0, 0) << band(0, 500);
    QTest::newRow("scrolling inside the band changes nothing")
        << 9000 << viewportAt(200) << band(0, 800) << band(0, 800);
    QTest::newRow("scrolling past the bottom grows the band downwards")
        << 9000 << viewportAt(600) << band(0, 800) << band(0, 1400);
    QTest::newRow("growing too long moves the top")
        << 9000 << viewportAt(1100) << band(0, 1400) << band(700, 1200);
    QTest::newRow("a jump back up moves the band up")
        << 9000 << viewportAt(0) << band(2000, 1200) << band(0, 800);
    QTest::newRow("a jump to the end: a screen above and the room below")
        << 9000 << viewportAt(8600) << band(0, 800) << band(8200, 1200);
    QTest::newRow("text growing at the end inside the room keeps the band")
        << 5000 << viewportAt(4600) << band(4180, 1200) << band(4180, 1200);
    QTest::newRow("text grown past the room moves the band")
        << 5400 << viewportAt(5000) << band(4180, 1200) << band(4600, 1200);
    QTest::newRow("content shrunk under the band: the band ends a screen past the text")
        << 6000 << viewportAt(5600) << band(5000, 1600) << band(5000, 1400);
    QTest::newRow("scrolled out of sight: the band stays")
        << 9000 << viewportAt(-2000) << band(1000, 1200) << band(1000, 1200);
    QTest::newRow("out of sight before any band: one at the top")
        << 9000 << viewportAt(-2000) << band(0, 0) << band(0, 1600);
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

QTEST_GUILESS_MAIN(TestBandGeometry)
#include "tst_bandgeometry.moc"
