#include "SampleStartups.h"
#include "service/StartupCsv.h"

#include <QStringDecoder>
#include <QTest>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::function<void(Startup&)>)

namespace {

// Reads CSV text as RFC 4180 defines it; `ok` turns false on a stray quote or an unclosed field.
QList<QStringList> readCsv(const QString& text, bool& ok)
{
    QList<QStringList> records;
    QStringList record;
    QString current;
    bool quoted = false;
    bool afterQuote = false;
    ok = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    current += u'"';
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                current += c;
            }
        } else if (c == u'"') {
            ok = ok && current.isEmpty() && !afterQuote;
            quoted = true;
        } else if (c == u',') {
            record << current;
            current.clear();
            afterQuote = false;
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            record << current;
            records << record;
            record.clear();
            current.clear();
            afterQuote = false;
            ++i;
        } else {
            ok = ok && !afterQuote && c != u'\n' && c != u'\r'; // a bare line break outside quotes
            current += c;
        }
    }
    ok = ok && !quoted && current.isEmpty() && record.isEmpty();
    return records;
}

QList<QStringList> readBack(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError()) {
        qWarning("not UTF-8");
        return {};
    }
    bool ok = false;
    QList<QStringList> records = readCsv(text.startsWith(u'\uFEFF') ? text.mid(1) : text, ok);
    if (!ok) {
        qWarning("not well-formed CSV");
        return {};
    }
    return records;
}

Startup named(const QString& name)
{
    Startup startup;
    startup.name = name;
    startup.slug = u"s"_s;
    return startup;
}

} // namespace

// The list's export: what a spreadsheet program reads back from it.
class TestStartupCsv final : public QObject
{
    Q_OBJECT

private slots:
    void bytesAreUtf8WithBomAndCrLf();
    void textsReadBackAsTheyAre_data();
    void textsReadBackAsTheyAre();
    void figures_data();
    void figures();
    void everyRecordInOrder();
};

void TestStartupCsv::bytesAreUtf8WithBomAndCrLf()
{
    const QByteArray empty = StartupCsv::write({});
    QVERIFY(empty.startsWith("\xEF\xBB\xBF"));
    QVERIFY(empty.endsWith("\r\n"));
    QCOMPARE(empty.count("\r\n"), 1); // the header only
    const QList<QStringList> header = readBack(empty);
    QCOMPARE(header.size(), 1);
    QCOMPARE(header.constFirst().size(), 22);
    QCOMPARE(header.constFirst().constFirst(), u"名称"_s);
    QCOMPARE(header.constFirst().at(6), u"30 天收入 (USD)"_s);

    Startup startup = SampleStartups::detailStartup();
    startup.description = u"one\ntwo\r\nthree"_s;
    const QByteArray bytes = StartupCsv::write({startup});
    // Line breaks inside a field are kept as they are, inside quotes; records end in CR LF.
    QVERIFY(bytes.contains("\"one\ntwo\r\nthree\"\r\n"));
    QCOMPARE(bytes.count("\xEF\xBB\xBF"), 1);
}

void TestStartupCsv::textsReadBackAsTheyAre_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << u"Brisklet"_s << u"Brisklet"_s;
    QTest::newRow("comma") << u"Forms, Inc."_s << u"Forms, Inc."_s;
    QTest::newRow("quotes") << u"He said \"hi\""_s << u"He said \"hi\""_s;
    QTest::newRow("only a quote") << u"\""_s << u"\""_s;
    QTest::newRow("line feed") << u"Two\nlines"_s << u"Two\nlines"_s;
    QTest::newRow("CR LF") << u"Two\r\nlines"_s << u"Two\r\nlines"_s;
    QTest::newRow("emoji and Chinese") << u"Launchpad 🚀 发射台"_s << u"Launchpad 🚀 发射台"_s;
    QTest::newRow("flag and joined emoji") << u"🇩🇪 👩‍💻"_s << u"🇩🇪 👩‍💻"_s;
    QTest::newRow("right-to-left") << u"دفتر"_s << u"دفتر"_s;
    QTest::newRow("formula") << u"=HYPERLINK(\"http://evil.example\",\"x\")"_s
                             << u"'=HYPERLINK(\"http://evil.example\",\"x\")"_s;
    QTest::newRow("plus") << u"+1 555"_s << u"'+1 555"_s;
    QTest::newRow("minus") << u"-2+3"_s << u"'-2+3"_s;
    QTest::newRow("at") << u"@SUM(A1:A9)"_s << u"'@SUM(A1:A9)"_s;
    QTest::newRow("tab") << u"\t=1"_s << u"'\t=1"_s;
    QTest::newRow("carriage return") << u"\r=1"_s << u"'\r=1"_s;
    QTest::newRow("formula sign later is text") << u"A=B"_s << u"A=B"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestStartupCsv::textsReadBackAsTheyAre()
{
    QFETCH(QString, name);
    QFETCH(QString, field);
    Startup startup = named(name);
    startup.description = name;
    startup.category = name;
    const QList<QStringList> records = readBack(StartupCsv::write({startup, named(u"after"_s)}));
    QCOMPARE(records.size(), 3);
    QCOMPARE(records.at(1).size(), 22);
    QCOMPARE(records.at(1).at(0), field);
    QCOMPARE(records.at(1).at(3), field);
    QCOMPARE(records.at(1).at(21), field);
    // The record after it starts where it should.
    QCOMPARE(records.at(2).at(0), u"after"_s);
}

void TestStartupCsv::figures_data()
{
    QTest::addColumn<std::function<void(Startup&)>>("change");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("field");

    using Change = std::function<void(Startup&)>;
    QTest::newRow("absent revenue is empty, not 0") << Change([](Startup&) {}) << 6 << QString();
    QTest::newRow("zero revenue") << Change([](Startup& s) { s.revenue.last30Days = 0.0; }) << 6 << u"0.00"_s;
    QTest::newRow("fractional cents round to a cent")
        << Change([](Startup& s) { s.revenue.last30Days = 3039307.93; }) << 6 << u"30393.08"_s;
    QTest::newRow("no grouping") << Change([](Startup& s) { s.revenue.total = 123456789012.0; }) << 8
                                 << u"1234567890.12"_s;
    QTest::newRow("negative money") << Change([](Startup& s) { s.revenue.mrr = -1250.0; }) << 7
                                    << u"-12.50"_s;
    QTest::newRow("negative growth stays a number")
        << Change([](Startup& s) { s.growth30d = -12.5; }) << 9 << u"-12.5"_s;
    QTest::newRow("float noise") << Change([](Startup& s) { s.growthMRR30d = 231.35000000000002; }) << 10
                                 << u"231.35"_s;
    QTest::newRow("zero growth") << Change([](Startup& s) { s.growth30d = 0.0; }) << 9 << u"0"_s;
    QTest::newRow("huge growth") << Change([](Startup& s) { s.growth30d = 1e20; }) << 9
                                 << u"100000000000000000000"_s;
    QTest::newRow("not a number is empty")
        << Change([](Startup& s) { s.growth30d = std::numeric_limits<double>::quiet_NaN(); }) << 9
        << QString();
    QTest::newRow("customers") << Change([](Startup& s) { s.customers = 1204; }) << 11 << u"1204"_s;
    QTest::newRow("zero followers") << Change([](Startup& s) { s.xFollowerCount = 0; }) << 17 << u"0"_s;
    QTest::newRow("on sale") << Change([](Startup& s) { s.onSale = true; }) << 18 << u"是"_s;
    QTest::newRow("not on sale") << Change([](Startup& s) { s.onSale = false; }) << 18 << u"否"_s;
    QTest::newRow("sale unknown") << Change([](Startup&) {}) << 18 << QString();
    QTest::newRow("asking price") << Change([](Startup& s) { s.askingPrice = 250000000.0; }) << 19
                                  << u"2500000.00"_s;
    QTest::newRow("multiple") << Change([](Startup& s) { s.multiple = 7.06; }) << 20 << u"7.06"_s;
    QTest::newRow("handle as sent, defused")
        << Change([](Startup& s) { s.xHandle = u"@brisklet"_s; }) << 16 << u"'@brisklet"_s;
}

void TestStartupCsv::figures()
{
    QFETCH(std::function<void(Startup&)>, change);
    QFETCH(int, column);
    QFETCH(QString, field);
    Startup startup = named(u"A"_s);
    change(startup);
    const QList<QStringList> records = readBack(StartupCsv::write({startup}));
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).at(column), field);
}

void TestStartupCsv::everyRecordInOrder()
{
    QList<Startup> startups;
    for (int i = 0; i < 120; ++i) {
        startups << SampleStartups::listStartup(i);
    }
    startups << SampleStartups::detailStartup();
    const QList<QStringList> records = readBack(StartupCsv::write(startups));
    QCOMPARE(records.size(), startups.size() + 1);
    for (qsizetype i = 0; i < startups.size(); ++i) {
        QCOMPARE(records.at(i + 1).size(), 22);
        QCOMPARE(records.at(i + 1).at(1), startups.at(i).slug);
        QCOMPARE(records.at(i + 1).at(21), startups.at(i).description.value_or(QString()));
    }
    const QStringList& brisklet = records.constLast();
    QCOMPARE(brisklet.at(0), u"Brisklet 发票助手"_s);
    QCOMPARE(brisklet.at(4), u"DE"_s);
    QCOMPARE(brisklet.at(6), u"30393.08"_s);
    QCOMPARE(brisklet.at(7), u"29500.00"_s);
    QCOMPARE(brisklet.at(9), u"12.35"_s);
    QCOMPARE(brisklet.at(16), u"brisklet"_s);
}

QTEST_GUILESS_MAIN(TestStartupCsv)
#include "tst_startupcsv.moc"
