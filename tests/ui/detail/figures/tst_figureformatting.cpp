#include "SampleStartups.h"
#include "detail/figures/FigureFormatting.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <limits>

using namespace Qt::StringLiterals;
using FigureFormatting::Figure;
using FigureFormatting::Tone;

Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(FigureFormatting::Tone)

namespace {

const std::optional<QString> none;
const double notANumber = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();

// "label=value", with "->" and the address for a link.
QStringList written(const QList<Figure>& figures)
{
    QStringList lines;
    for (const Figure& figure : figures) {
        QString line = figure.label + u'=' + figure.value;
        if (figure.link) {
            line += u" -> "_s + figure.link->toString();
        }
        lines << line;
    }
    return lines;
}

Startup minimalWith(const std::function<void(Startup&)>& change)
{
    Startup startup;
    startup.name = u"A"_s;
    startup.slug = u"a"_s;
    change(startup);
    return startup;
}

} // namespace

// The detail pane's figures: each format on its own, and which figures a record gets.
class TestFigureFormatting final : public QObject
{
    Q_OBJECT

private slots:
    void money_data();
    void money();
    void count_data();
    void count();
    void growth_data();
    void growth();
    void multiple_data();
    void multiple();
    void founded_data();
    void founded();
    void xHandle_data();
    void xHandle();
    void metrics_data();
    void metrics();
    void facts_data();
    void facts();
};

void TestFigureFormatting::money_data()
{
    QTest::addColumn<std::optional<double>>("cents");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("absent") << std::optional<double>() << none;
    QTest::newRow("zero is shown") << std::optional(0.0) << std::optional(u"$0"_s);
    QTest::newRow("thousands separators") << std::optional(123456789.0) << std::optional(u"$1,234,568"_s);
    QTest::newRow("fractional cents") << std::optional(3039307.93) << std::optional(u"$30,393"_s);
    QTest::newRow("half a dollar rounds up") << std::optional(150.0) << std::optional(u"$2"_s);
    QTest::newRow("float noise") << std::optional(23135.000000000004) << std::optional(u"$231"_s);
    QTest::newRow("negative") << std::optional(-120000.0) << std::optional(u"-$1,200"_s);
    QTest::newRow("a few negative cents are no -$0") << std::optional(-40.0) << std::optional(u"$0"_s);
    QTest::newRow("huge") << std::optional(1e17) << std::optional(u"$1,000,000,000,000,000"_s);
    QTest::newRow("not a number") << std::optional(notANumber) << none;
    QTest::newRow("infinite") << std::optional(infinity) << none;
}

void TestFigureFormatting::money()
{
    QFETCH(std::optional<double>, cents);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(FigureFormatting::money(cents), text);
}

void TestFigureFormatting::count_data()
{
    QTest::addColumn<std::optional<qint64>>("value");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("absent") << std::optional<qint64>() << none;
    QTest::newRow("zero is shown") << std::optional<qint64>(0) << std::optional(u"0"_s);
    QTest::newRow("separators") << std::optional<qint64>(18342) << std::optional(u"18,342"_s);
    QTest::newRow("largest") << std::optional(std::numeric_limits<qint64>::max())
                             << std::optional(u"9,223,372,036,854,775,807"_s);
    QTest::newRow("negative") << std::optional<qint64>(-5) << std::optional(u"-5"_s);
}

void TestFigureFormatting::count()
{
    QFETCH(std::optional<qint64>, value);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(FigureFormatting::count(value), text);
}

void TestFigureFormatting::growth_data()
{
    QTest::addColumn<std::optional<double>>("percent");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<Tone>("tone");
    QTest::newRow("absent") << std::optional<double>() << none << Tone::Plain;
    QTest::newRow("zero is shown") << std::optional(0.0) << std::optional(u"0%"_s) << Tone::Plain;
    QTest::newRow("negative zero") << std::optional(-0.0) << std::optional(u"0%"_s) << Tone::Plain;
    QTest::newRow("rounds to nothing") << std::optional(0.04) << std::optional(u"0%"_s) << Tone::Plain;
    QTest::newRow("smallest positive")
        << std::optional(std::numeric_limits<double>::denorm_min()) << std::optional(u"0%"_s) << Tone::Plain;
    QTest::newRow("small rise keeps a decimal")
        << std::optional(0.4) << std::optional(u"+0.4%"_s) << Tone::Positive;
    QTest::newRow("small fall keeps a decimal")
        << std::optional(-0.4) << std::optional(u"-0.4%"_s) << Tone::Negative;
    QTest::newRow("under ten rounds its tenth")
        << std::optional(9.94) << std::optional(u"+9.9%"_s) << Tone::Positive;
    QTest::newRow("rounding up to ten drops the decimal")
        << std::optional(9.96) << std::optional(u"+10%"_s) << Tone::Positive;
    QTest::newRow("fall under ten") << std::optional(-3.7) << std::optional(u"-3.7%"_s) << Tone::Negative;
    QTest::newRow("from ten whole percent, truncated")
        << std::optional(12.9) << std::optional(u"+12%"_s) << Tone::Positive;
    QTest::newRow("fall from ten") << std::optional(-25.5) << std::optional(u"-25%"_s) << Tone::Negative;
    QTest::newRow("float noise") << std::optional(231.35000000000002) << std::optional(u"+231%"_s)
                                 << Tone::Positive;
    QTest::newRow("no grouping") << std::optional(250000.0) << std::optional(u"+250000%"_s) << Tone::Positive;
    // The largest double below 2^63 is 2^63 - 1024.
    QTest::newRow("largest that fits") << std::optional(std::nextafter(9223372036854775808.0, 0.0))
                                       << std::optional(u"+9223372036854774784%"_s) << Tone::Positive;
    QTest::newRow("2^63 does not fit") << std::optional(9223372036854775808.0) << none << Tone::Plain;
    QTest::newRow("huge fall") << std::optional(-1e300) << none << Tone::Plain;
    QTest::newRow("huge rise") << std::optional(1e300) << none << Tone::Plain;
    QTest::newRow("not a number") << std::optional(notANumber) << none << Tone::Plain;
    QTest::newRow("infinite") << std::optional(-infinity) << none << Tone::Plain;
}

void TestFigureFormatting::growth()
{
    QFETCH(std::optional<double>, percent);
    QFETCH(std::optional<QString>, text);
    QFETCH(Tone, tone);
    const std::optional<Figure> figure = FigureFormatting::growth(u"增长"_s, percent);
    QCOMPARE(figure.has_value(), text.has_value());
    if (figure) {
        QCOMPARE(figure->label, u"增长"_s);
        QCOMPARE(figure->value, *text);
        QCOMPARE(figure->tone, tone);
        QVERIFY(!figure->link);
    }
}

void TestFigureFormatting::multiple_data()
{
    QTest::addColumn<std::optional<double>>("value");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("absent") << std::optional<double>() << none;
    QTest::newRow("zero is shown") << std::optional(0.0) << std::optional(u"0×"_s);
    QTest::newRow("two decimals") << std::optional(7.06) << std::optional(u"7.06×"_s);
    QTest::newRow("float noise") << std::optional(231.35000000000002) << std::optional(u"231.35×"_s);
    QTest::newRow("one decimal") << std::optional(3.2) << std::optional(u"3.2×"_s);
    QTest::newRow("whole") << std::optional(4.0) << std::optional(u"4×"_s);
    QTest::newRow("huge") << std::optional(12345.678) << std::optional(u"12,345.68×"_s);
    QTest::newRow("negative") << std::optional(-1.5) << std::optional(u"-1.5×"_s);
    QTest::newRow("tiny negative is 0") << std::optional(-0.001) << std::optional(u"0×"_s);
    QTest::newRow("not a number") << std::optional(notANumber) << none;
}

void TestFigureFormatting::multiple()
{
    QFETCH(std::optional<double>, value);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(FigureFormatting::multiple(value), text);
}

void TestFigureFormatting::founded_data()
{
    QTest::addColumn<std::optional<QString>>("sent");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("absent") << none << none;
    QTest::newRow("blank") << std::optional(u"  "_s) << none;
    QTest::newRow("date-time in UTC")
        << std::optional(u"2021-03-14T00:00:00.000Z"_s) << std::optional(u"2021-03-14"_s);
    QTest::newRow("date-time with an offset keeps its day")
        << std::optional(u"2021-03-14T23:30:00-05:00"_s) << std::optional(u"2021-03-14"_s);
    QTest::newRow("date") << std::optional(u"2022-01-15"_s) << std::optional(u"2022-01-15"_s);
    QTest::newRow("other text as sent") << std::optional(u"Spring 2020"_s) << std::optional(u"Spring 2020"_s);
}

void TestFigureFormatting::founded()
{
    QFETCH(std::optional<QString>, sent);
    QFETCH(std::optional<QString>, text);
    QCOMPARE(FigureFormatting::founded(sent), text);
}

void TestFigureFormatting::xHandle_data()
{
    QTest::addColumn<std::optional<QString>>("sent");
    QTest::addColumn<std::optional<QString>>("handle");
    QTest::newRow("absent") << none << none;
    QTest::newRow("plain") << std::optional(u"brisklet"_s) << std::optional(u"brisklet"_s);
    QTest::newRow("with @ and spaces") << std::optional(u" @Lea_F1 "_s) << std::optional(u"Lea_F1"_s);
    QTest::newRow("fifteen characters")
        << std::optional(u"abcdefghijklmno"_s) << std::optional(u"abcdefghijklmno"_s);
    QTest::newRow("sixteen characters") << std::optional(u"abcdefghijklmnop"_s) << none;
    QTest::newRow("empty") << std::optional(QString()) << none;
    QTest::newRow("only @") << std::optional(u"@"_s) << none;
    QTest::newRow("path") << std::optional(u"../settings"_s) << none;
    QTest::newRow("another host") << std::optional(u"evil.example/x"_s) << none;
    QTest::newRow("a whole address") << std::optional(u"https://x.com/brisklet"_s) << none;
    QTest::newRow("script") << std::optional(u"javascript:alert(1)"_s) << none;
    QTest::newRow("query") << std::optional(u"a?b=c"_s) << none;
    QTest::newRow("space inside") << std::optional(u"a b"_s) << none;
    QTest::newRow("non-Latin") << std::optional(u"创始人"_s) << none;
    QTest::newRow("markup") << std::optional(u"<b>x</b>"_s) << none;
}

void TestFigureFormatting::xHandle()
{
    QFETCH(std::optional<QString>, sent);
    QFETCH(std::optional<QString>, handle);
    QCOMPARE(FigureFormatting::xHandle(sent), handle);
    if (handle) {
        const QUrl profile = FigureFormatting::xProfileUrl(*handle);
        QCOMPARE(profile.scheme(), u"https"_s);
        QCOMPARE(profile.host(), u"x.com"_s);
        QCOMPARE(profile.path(), u"/"_s + *handle);
        QVERIFY(!profile.hasQuery() && !profile.hasFragment());
    }
}

void TestFigureFormatting::metrics_data()
{
    QTest::addColumn<Startup>("startup");
    QTest::addColumn<QStringList>("figures");

    QTest::newRow("full record on sale")
        << SampleStartups::detailStartup()
        << QStringList {u"30 天收入=$30,393"_s, u"MRR=$29,500"_s, u"总收入=$481,205"_s, u"30 天增长=+12%"_s,
               u"MRR 增长=+4.8%"_s, u"客户数=1,204"_s, u"活跃订阅=1,187"_s, u"出售要价=$2,500,000"_s,
               u"收入倍数=7.06×"_s};
    QTest::newRow("nothing but a name") << minimalWith([](Startup&) {}) << QStringList {};
    QTest::newRow("zeros are shown, absent left out") << minimalWith([](Startup& s) {
        s.revenue.mrr = 0.0;
        s.growth30d = 0.0;
        s.customers = 0;
    }) << QStringList {u"MRR=$0"_s, u"30 天增长=0%"_s, u"客户数=0"_s};
    QTest::newRow("not on sale: no price") << minimalWith([](Startup& s) {
        s.onSale = false;
        s.askingPrice = 100000.0;
        s.multiple = 2.0;
    }) << QStringList {};
    QTest::newRow("a price without a word on the sale")
        << minimalWith([](Startup& s) { s.askingPrice = 100000.0; }) << QStringList {u"出售要价=$1,000"_s};
    QTest::newRow("on sale without a price")
        << minimalWith([](Startup& s) { s.onSale = true; }) << QStringList {};
    QTest::newRow("falling growth") << minimalWith([](Startup& s) {
        s.growth30d = -12.5;
        s.growthMRR30d = notANumber;
    }) << QStringList {u"30 天增长=-12%"_s};
}

void TestFigureFormatting::metrics()
{
    QFETCH(Startup, startup);
    QFETCH(QStringList, figures);
    const QList<Figure> shown = FigureFormatting::metrics(startup);
    QCOMPARE(written(shown), figures);
    for (const Figure& figure : shown) {
        const Tone expected = figure.value.startsWith(u'+') ? Tone::Positive
            : figure.value.startsWith(u'-')                 ? Tone::Negative
                                                            : Tone::Plain;
        QCOMPARE(figure.tone, expected);
    }
}

void TestFigureFormatting::facts_data()
{
    QTest::addColumn<Startup>("startup");
    QTest::addColumn<QStringList>("figures");

    QTest::newRow("a lookup's full record")
        << SampleStartups::detailStartup()
        << QStringList {u"分类=Finance"_s, u"国家/地区=DE"_s, u"成立时间=2021-03-14"_s, u"支付方式=stripe"_s,
               u"目标客群=B2C"_s, u"创始人=Léa Fontaine"_s, u"X 账号=@brisklet -> https://x.com/brisklet"_s,
               u"X 粉丝=18,342"_s, u"技术栈=nextjs · postgresql · stripe · openai"_s,
               u"价值主张=Expenses done before you leave the café."_s,
               u"解决的问题=Freelancers lose hours every month typing receipts into spreadsheets."_s,
               u"定价模式=Subscription, $9/month or $90/year"_s,
               u"目标用户=Solo freelancers and two-person agencies in the EU"_s, u"团队规模=2"_s};
    QTest::newRow("nothing but a name") << minimalWith([](Startup&) {}) << QStringList {};
    QTest::newRow("blank texts and an empty stack are left out") << minimalWith([](Startup& s) {
        s.category = QString();
        s.country = u" "_s;
        s.techStack = QList<TechItem> {};
        s.startupInsights = StartupInsights {};
        s.xFollowerCount = 0;
    }) << QStringList {u"X 粉丝=0"_s};
    QTest::newRow("a handle X does not allow is text, not a link")
        << minimalWith([](Startup& s) { s.xHandle = u"evil.example/login"_s; })
        << QStringList {u"X 账号=evil.example/login"_s};
    QTest::newRow("right-to-left text is isolated")
        << minimalWith([](Startup& s) { s.category = u"\u202eSaaS"_s; }) << QStringList {u"分类=SaaS"_s};
}

void TestFigureFormatting::facts()
{
    QFETCH(Startup, startup);
    QFETCH(QStringList, figures);
    QCOMPARE(written(FigureFormatting::facts(startup)), figures);
}

QTEST_GUILESS_MAIN(TestFigureFormatting)
#include "tst_figureformatting.moc"
