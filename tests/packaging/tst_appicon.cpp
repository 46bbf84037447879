#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace Qt::StringLiterals;

// The window icon's files under :/app: the SVG and a PNG of each size rendered from it.
class TestAppIcon final : public QObject
{
    Q_OBJECT

private slots:
    void svgIconRenders();
    void pngsAreTheSvgAtTheirSize_data();
    void pngsAreTheSvgAtTheirSize();
};

void TestAppIcon::svgIconRenders()
{
    const QIcon icon(u":/app/quarnel.svg"_s);
    QVERIFY(!icon.isNull());
    for (const int size : {16, 1024}) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // The tile fills the middle; the corners are rounded off.
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }
}

void TestAppIcon::pngsAreTheSvgAtTheirSize_data()
{
    QTest::addColumn<int>("size");
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        QTest::addRow("%d", size) << size;
    }
}

void TestAppIcon::pngsAreTheSvgAtTheirSize()
{
    QFETCH(int, size);

    QImage png(u":/app/quarnel-%1.png"_s.arg(size));
    QVERIFY(!png.isNull());
    QCOMPARE(png.size(), QSize(size, size));
    png = png.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    // A PNG left behind after the SVG changed differs from it by far more than two renderers'
    // anti-aliasing does.
    QImage svg(size, size, QImage::Format_ARGB32_Premultiplied);
    svg.fill(Qt::transparent);
    QPainter painter(&svg);
    QSvgRenderer(u":/app/quarnel.svg"_s).render(&painter);
    painter.end();
    qint64 difference = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor a = png.pixelColor(x, y);
            const QColor b = svg.pixelColor(x, y);
            difference += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue())
                + qAbs(a.alpha() - b.alpha());
        }
    }
    const double mean = static_cast<double>(difference) / (4.0 * size * size);
    QVERIFY2(
        mean < 3.0, qPrintable(u"mean difference per channel %1: run packaging/icons/render"_s.arg(mean)));
}

QTEST_MAIN(TestAppIcon)
#include "tst_appicon.moc"
