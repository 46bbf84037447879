#include "ScreenGrab.h"
#include "UiTestMain.h"
#include "common/ActivityIndicator.h"
#include "common/Icons.h"
#include "common/SymbolLabel.h"
#include "common/Theme.h"

#include <QAccessible>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Theme::Color)

// The drawing helpers every screen relies on: symbols that resolve to real drawings in the
// resources, tinted as asked, and text roles that stay distinct.
class TestTheme final : public QObject
{
    Q_OBJECT

private slots:
    void everySymbolDrawsInItsTint_data();
    void everySymbolDrawsInItsTint();
    void unknownSymbolDrawsNothing();
    void fontRolesKeepTheirOrder_data();
    void fontRolesKeepTheirOrder();
    void textReadsOnItsBackgrounds_data();
    void textReadsOnItsBackgrounds();
    void controlsStandOutFromTheirGround_data();
    void controlsStandOutFromTheirGround();
    void contrastRatio_data();
    void contrastRatio();
    void monospacedFontHasEqualAdvances();
    void spinnerTurnsOnlyWhileShown();
    void spinnerReadsAsBusyWithAName();
    void symbolFollowsThePixelRatioItIsPaintedAt_data();
    void symbolFollowsThePixelRatioItIsPaintedAt();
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

void TestTheme::fontRolesKeepTheirOrder_data()
{
    QTest::addColumn<qreal>("bodyPoints");
    QTest::newRow("a 9 pt desktop") << 9.0;
    QTest::newRow("a 10 pt desktop") << 10.0;
    QTest::newRow("13 pt body text") << 13.0;
    QTest::newRow("a large 16 pt desktop") << 16.0;
}

// The roles stay distinct and in order, and small print stays readable (about 11 px at the
// least) however small the desktop's body text is.
void TestTheme::fontRolesKeepTheirOrder()
{
    QFETCH(qreal, bodyPoints);
    const QFont original = QGuiApplication::font();
    const auto restore = qScopeGuard([original] { QGuiApplication::setFont(original); });
    QFont body = original;
    body.setPointSizeF(bodyPoints);
    QGuiApplication::setFont(body);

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
    if (bodyPoints >= 10) {
        const qreal pixelsPerPoint = QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0;
        QVERIFY2(size(Font::Caption2) * pixelsPerPoint >= 10.95,
            qPrintable(u"%1 px"_s.arg(size(Font::Caption2) * pixelsPerPoint)));
    }
}

void TestTheme::textReadsOnItsBackgrounds_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<Theme::Color>("role");
    using C = Theme::Color;
    for (const bool dark : {false, true}) {
        for (const auto& [name, role] : std::initializer_list<std::pair<const char*, C>> {
                 {"primary", C::Primary}, {"secondary", C::Secondary}, {"red", C::Red}, {"green", C::Green},
                 {"orange", C::Orange}, {"blue", C::Blue}}) {
            QTest::addRow("%s, %s", name, dark ? "dark" : "light") << dark << role;
        }
    }
}

// WCAG AA: text at 4.5:1 on the window and on controls, in both appearances; a filled accent
// button's label too.
void TestTheme::textReadsOnItsBackgrounds()
{
    QFETCH(bool, dark);
    QFETCH(Theme::Color, role);
    const QPalette palette = dark ? ScreenGrab::darkPalette() : ScreenGrab::lightPalette();
    const QColor text = Theme::color(role, palette);
    for (const QPalette::ColorRole background : {QPalette::Window, QPalette::Base}) {
        const qreal ratio = Theme::contrastRatio(text, palette.color(background));
        QVERIFY2(ratio >= 4.5,
            qPrintable(u"%1 on %2: %3"_s.arg(text.name(QColor::HexArgb), palette.color(background).name())
                           .arg(ratio)));
    }
    QVERIFY(Theme::contrastRatio(Theme::textOn(text), text) >= 4.5);
}

void TestTheme::controlsStandOutFromTheirGround_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// WCAG AA for controls: a scroll bar's handle at 3:1 on its groove, the groove itself distinct
// from the window.
void TestTheme::controlsStandOutFromTheirGround()
{
    QFETCH(bool, dark);
    const QPalette palette = dark ? ScreenGrab::darkPalette() : ScreenGrab::lightPalette();
    const QColor track = Theme::color(Theme::Color::ScrollTrack, palette);
    const QColor thumb = Theme::color(Theme::Color::ScrollThumb, palette);
    const qreal ratio = Theme::contrastRatio(thumb, track);
    QVERIFY2(ratio >= 3.0, qPrintable(u"%1 on %2: %3"_s.arg(thumb.name(), track.name()).arg(ratio)));
    QVERIFY(Theme::contrastRatio(thumb, palette.color(QPalette::Window)) >= 3.0);
}

void TestTheme::contrastRatio_data()
{
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0;
    QTest::newRow("either way round") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    QTest::newRow("#767676 on white, AA's edge") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    QTest::newRow("half-transparent black on white is mid grey")
        << QColor(0, 0, 0, 128) << QColor(Qt::white) << 4.0;
}

void TestTheme::contrastRatio()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(qreal, ratio);
    QVERIFY2(std::abs(Theme::contrastRatio(foreground, background) - ratio) < 0.02,
        qPrintable(QString::number(Theme::contrastRatio(foreground, background))));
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

// A screen reader finds a progress indicator, busy while it turns, named by what is under way.
void TestTheme::spinnerReadsAsBusyWithAName()
{
    QWidget window;
    auto* spinner = new ActivityIndicator(&window);
    auto* label = new QLabel(&window);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(spinner);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::ProgressBar);
    QCOMPARE(accessible->text(QAccessible::Name), u"正在加载"_s);
    spinner->setDescribingLabel(label);
    label->setText(u"正在生成分析..."_s);
    QCOMPARE(accessible->text(QAccessible::Name), u"正在生成分析..."_s);
    spinner->setAccessibleName(u"正在加载更多案例"_s);
    QCOMPARE(accessible->text(QAccessible::Name), u"正在加载更多案例"_s);

    QVERIFY(!accessible->state().busy);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(accessible->state().busy);
    spinner->hide();
    QVERIFY(!accessible->state().busy);
}

void TestTheme::symbolFollowsThePixelRatioItIsPaintedAt_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("1.5x") << 1.5;
    QTest::newRow("2x") << 2.0;
}

// Set once, the symbol is drawn again for each scale it is painted at (a window moved to another
// screen): pixel for pixel the icon set's drawing at that scale, never a scaled copy of another.
void TestTheme::symbolFollowsThePixelRatioItIsPaintedAt()
{
    QFETCH(qreal, ratio);
    SymbolLabel label;
    const QColor tint(0x12, 0x80, 0xf0);
    label.setSymbol(u"lock.shield.fill", 14, tint);
    label.setFixedSize(14, 14);
    QCOMPARE(label.sizeHint(), QSize(14, 14));

    QImage painted(QSize(14, 14) * ratio, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(ratio);
    painted.fill(Qt::transparent);
    label.render(&painted, {}, {}, QWidget::DrawChildren);
    const QImage expected = Icons::pixmap(u"lock.shield.fill", 14, tint, ratio)
                                .toImage()
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(expected.size(), painted.size());
    QCOMPARE(painted, expected);
}

QUARNEL_UI_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
