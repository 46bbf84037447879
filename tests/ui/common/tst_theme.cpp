#include "UiTestMain.h"
#include "common/ActivityIndicator.h"
#include "common/Icons.h"
#include "common/Theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace Qt::StringLiterals;

// The drawing helpers every screen relies on: symbols that resolve to real drawings in the
// resources, tinted as asked, and text roles that stay distinct.
class TestTheme final : public QObject
{
    Q_OBJECT

private slots:
    void everySymbolDrawsInItsTint_data();
    void everySymbolDrawsInItsTint();
    void unknownSymbolDrawsNothing();
    void fontRolesKeepTheirOrder();
    void monospacedFontHasEqualAdvances();
    void spinnerTurnsOnlyWhileShown();
};

void TestTheme::everySymbolDrawsInItsTint_data()
{
    QTest::addColumn<QString>("symbol");
    for (const char* name : {"sparkles", "arrow.clockwise", "doc.on.doc", "checkmark", "stop.fill", "scope",
             "key.fill", "lock.shield.fill", "arrow.up.right", "shippingbox.fill", "chevron.right",
             "chevron.down", "scissors", "exclamationmark.triangle"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void TestTheme::everySymbolDrawsInItsTint()
{
    QFETCH(QString, symbol);
    QVERIFY(Icons::isKnown(symbol));
    const QColor tint(0x12, 0x80, 0xf0);
    const QImage image = Icons::pixmap(symbol, 32, tint, 1.0).toImage();
    QCOMPARE(image.size(), QSize(32, 32));

    // Ink in pixels' worth of coverage: a thin symbol such as a chevron has few fully opaque pixels
    // along its slanted strokes, yet plenty of ink.
    qreal ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            ink += pixel.alphaF();
            if (pixel.alpha() == 255) {
                QCOMPARE(pixel.rgb(), tint.rgb());
            }
        }
    }
    QVERIFY2(ink > 20, qPrintable(u"%1 drew only %2 pixels of ink"_s.arg(symbol).arg(ink)));
}

void TestTheme::unknownSymbolDrawsNothing()
{
    QVERIFY(!Icons::isKnown(u"no.such.symbol"));
    QVERIFY(Icons::pixmap(u"no.such.symbol", 16, Qt::black, 1.0).isNull());
}

void TestTheme::fontRolesKeepTheirOrder()
{
    using Theme::Font;
    const auto size = [](Font role) { return Theme::font(role).pointSizeF(); };
    QVERIFY(size(Font::LargeTitle) > size(Font::Title2));
    QVERIFY(size(Font::Title2) > size(Font::Body));
    QCOMPARE(size(Font::Headline), size(Font::Body));
    QVERIFY(Theme::font(Font::Headline).weight() > Theme::font(Font::Body).weight());
    QVERIFY(size(Font::Body) > size(Font::Callout));
    QVERIFY(size(Font::Callout) > size(Font::Subheadline));
    QVERIFY(size(Font::Subheadline) > size(Font::Caption));
    QVERIFY(size(Font::Caption) > size(Font::Caption2));
}

void TestTheme::monospacedFontHasEqualAdvances()
{
    // What the fixed-pitch fields need is glyphs of one width. The font's fixed-pitch flag is no
    // test of that: fontconfig does not set it for some fonts whose glyphs are all one width.
    for (const Theme::Font role : {Theme::Font::Body, Theme::Font::Caption}) {
        const QFont font = Theme::monospacedFont(role);
        const QFontMetricsF metrics(font);
        const qreal narrow = metrics.horizontalAdvance(u'i');
        QVERIFY(narrow > 0);
        for (const QChar glyph : u"l.:|1MWm@_0"_s) {
            QVERIFY2(qFuzzyCompare(metrics.horizontalAdvance(glyph), narrow),
                qPrintable(u"%1: '%2' is %3 wide, 'i' %4"_s.arg(QFontInfo(font).family(), glyph)
                               .arg(metrics.horizontalAdvance(glyph))
                               .arg(narrow)));
        }
    }
}

void TestTheme::spinnerTurnsOnlyWhileShown()
{
    QWidget window;
    auto* spinner = new ActivityIndicator(&window);
    QVERIFY(!spinner->isAnimating());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(spinner->isAnimating());
    spinner->hide();
    QVERIFY(!spinner->isAnimating());
}

QUARNEL_UI_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
