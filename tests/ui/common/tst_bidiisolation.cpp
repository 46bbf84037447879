#include "UiTestMain.h"
#include "common/BidiIsolation.h"

#include <QTest>
#include <QTextLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString fsi = QString(QChar(BidiIsolation::firstStrongIsolate));
const QString pdi = QString(QChar(BidiIsolation::popDirectionalIsolate));

// Where each logical position of `text` lands on a single left-to-right line.
QList<qreal> caretPositions(const QString& text)
{
    QTextLayout layout(text, QGuiApplication::font());
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<qreal> positions;
    for (int i = 0; i <= text.size(); ++i) {
        positions.append(line.cursorToX(i));
    }
    return positions;
}

} // namespace

// Record texts shown beside the app's own: hostile direction controls go, right-to-left text is
// isolated, and nothing reorders what stands around it.
class TestBidiIsolation final : public QObject
{
    Q_OBJECT

private slots:
    void hostileTexts_data();
    void hostileTexts();
};

void TestBidiIsolation::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    const QString hebrew = u"\u05E9\u05DC\u05D5\u05DD"_s; // shalom
    const QString arabic = u"\u0645\u0631\u062D\u0628\u0627"_s; // marhaba
    QTest::newRow("plain name unchanged") << u"Brisklet 2"_s << u"Brisklet 2"_s;
    QTest::newRow("Chinese unchanged") << u"简历助手"_s << u"简历助手"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("override disguising an extension") << u"Invoice\u202Egnp.exe"_s << u"Invoicegnp.exe"_s;
    QTest::newRow("balanced override still disguises")
        << u"Invoice\u202Egnp\u202C.exe"_s << u"Invoicegnp.exe"_s;
    QTest::newRow("unpaired right-to-left embedding") << u"\u202BEvil 12%"_s << u"Evil 12%"_s;
    QTest::newRow("stray terminators closing an outer isolate") << u"ab\u2069\u202C\u2069"_s << u"ab"_s;
    QTest::newRow("unterminated right-to-left isolate") << u"x\u2067y 3"_s << u"xy 3"_s;
    QTest::newRow("Hebrew with trailing digits") << hebrew + u" 42"_s << fsi + hebrew + u" 42"_s + pdi;
    QTest::newRow("Arabic under a left-to-right override") << u"\u202D"_s + arabic << fsi + arabic + pdi;
    QTest::newRow("right-to-left mark kept, isolated") << u"a\u200F"_s << fsi + u"a\u200F"_s + pdi;
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662\u0663"_s << fsi + u"\u0661\u0662\u0663"_s + pdi;
    QTest::newRow("right-to-left beyond the BMP (Adlam)")
        << u"\U0001E900\U0001E901"_s << fsi + u"\U0001E900\U0001E901"_s + pdi;
    QTest::newRow("each line on its own")
        << hebrew + u"\nhello\n\u202Eevil"_s << fsi + hebrew + pdi + u"\nhello\nevil"_s;
    QTest::newRow("lone surrogate kept") << u"a"_s + QChar(0xD800) + u"\u202E"_s << u"a"_s + QChar(0xD800);
}

void TestBidiIsolation::hostileTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    const QString isolated = BidiIsolation::isolate(text);
    QCOMPARE(isolated, shown);

    // Shown between two texts of the app's own on one line, the text stays between them and the
    // text after it keeps its order, even when that starts with figures, which right-to-left text
    // left open would pull in.
    if (text.contains(u'\n')) {
        return;
    }
    const QString before = u"1. "_s;
    const QString after = u" 42% +12，增长"_s;
    const QList<qreal> x = caretPositions(before + isolated + after);
    const qsizetype start = before.size();
    const qsizetype end = start + isolated.size();
    const qreal nameLeft = *std::min_element(x.cbegin() + start, x.cbegin() + end + 1);
    const qreal nameRight = *std::max_element(x.cbegin() + start, x.cbegin() + end + 1);
    for (qsizetype i = 0; i < start; ++i) {
        QVERIFY2(x.at(i) < x.at(i + 1) && x.at(i + 1) <= nameLeft + 0.5, qPrintable(QString::number(i)));
    }
    for (qsizetype i = end; i < x.size() - 1; ++i) {
        QVERIFY2(x.at(i) >= nameRight - 0.5 && x.at(i) < x.at(i + 1), qPrintable(QString::number(i)));
    }
}

QUARNEL_UI_TEST_MAIN(TestBidiIsolation)
#include "tst_bidiisolation.moc"
