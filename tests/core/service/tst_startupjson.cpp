#include "SampleStartups.h"
#include "service/StartupJson.h"

#include <QTest>

#include <bit>
#include <functional>

using namespace Qt::StringLiterals;

class TestStartupJson final : public QObject
{
    Q_OBJECT

private slots:
    void realisticBodiesDecodeToTheirRecords();
    void minimalStartupHasEveryOptionalAbsent();
    void nullAndMissingOptionalsAreAbsentEmptyIsPresent();
    void numbersDecodeByTheirJsonValue_data();
    void numbersDecodeByTheirJsonValue();
    void stringsAreTakenAsTheyAre();
    void unknownKeysAreIgnoredEverywhere();
    void shownFiguresOfAnotherTypeAreLeftOut_data();
    void shownFiguresOfAnotherTypeAreLeftOut();
    void failures_data();
    void failures();
    void bothReadersGiveTheSameResult_data();
    void bothReadersGiveTheSameResult();
    void anOrdinaryPageIsReadFromTokens();
};

namespace {

const QByteArray minimal = R"({"name":"A","slug":"a","revenue":{}})";

// A startup object with one member appended (or replacing the earlier one: the last duplicate wins).
QByteArray startupWith(const QByteArray& member)
{
    return R"({"name":"A","slug":"a","revenue":{},)" + member + "}";
}

QByteArray listOf(const QList<QByteArray>& startups, const QByteArray& meta = {})
{
    QByteArray body = "{\"data\":[" + startups.join(',') + "]";
    if (!meta.isEmpty()) {
        body += ",\"meta\":" + meta;
    }
    return body + "}";
}

template<class T>
QByteArray failureText(const DecodeResult<T>& result)
{
    return result.ok() ? QByteArray() : result.error().toString().toUtf8();
}

Startup decodedStartup(const QByteArray& body)
{
    const DecodeResult<Startup> result = decodeStartup(body);
    if (!result.ok()) {
        qWarning("%s", qPrintable(result.error().toString()));
        return {};
    }
    return result.value();
}

// The records compare doubles with ==, which takes -0 for 0; the readers must agree to the bit.
QList<quint64> doubleBits(const Startup& s)
{
    QList<quint64> bits;
    for (const std::optional<double>& number : {s.revenue.mrr, s.revenue.last30Days, s.revenue.total,
             s.growth30d, s.askingPrice, s.growthMRR30d, s.multiple}) {
        bits.append(number ? std::bit_cast<quint64>(*number) : 0);
    }
    return bits;
}

template<class T>
void compareReaders(
    RoutedDecode<T> (*decode)(const QByteArray&, JsonRoute), const QByteArray& body, bool fromTokens)
{
    const RoutedDecode<T> preferred = decode(body, JsonRoute::Tokens);
    const RoutedDecode<T> document = decode(body, JsonRoute::Document);
    QCOMPARE(preferred.route, fromTokens ? JsonRoute::Tokens : JsonRoute::Document);
    QCOMPARE(document.route, JsonRoute::Document);
    QCOMPARE(preferred.result.ok(), document.result.ok());
    if (document.result.ok()) {
        QCOMPARE(preferred.result.value(), document.result.value());
    } else {
        QCOMPARE(preferred.result.error(), document.result.error());
    }
}

} // namespace

void TestStartupJson::realisticBodiesDecodeToTheirRecords()
{
    const DecodeResult<Startup> bare = decodeStartup(SampleStartups::detailBody());
    QVERIFY2(bare.ok(), failureText(bare).constData());
    QCOMPARE(bare.value(), SampleStartups::detailStartup());

    const DecodeResult<SingleResponse> single = decodeSingleResponse(SampleStartups::singleBody());
    QVERIFY2(single.ok(), failureText(single).constData());
    QCOMPARE(single.value().data, SampleStartups::detailStartup());

    const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(SampleStartups::listBody(50));
    QVERIFY2(page.ok(), failureText(page).constData());
    QCOMPARE(page.value().data.size(), 50);
    for (int i = 0; i < 50; ++i) {
        QCOMPARE(page.value().data.at(i), SampleStartups::listStartup(i));
    }
    QCOMPARE(page.value(), SampleStartups::listResponse(50));
    QCOMPARE(page.value().data.at(0).revenue.mrr, std::optional<double>(210458.02));
}

void TestStartupJson::minimalStartupHasEveryOptionalAbsent()
{
    Startup expected;
    expected.name = u"A"_s;
    expected.slug = u"a"_s;
    const Startup decoded = decodedStartup(minimal);
    QCOMPARE(decoded, expected);
    // Field by field as well, so the check does not rest on the record's equality alone.
    QCOMPARE(decoded.name, u"A"_s);
    QCOMPARE(decoded.slug, u"a"_s);
    QVERIFY(!decoded.icon && !decoded.description && !decoded.website && !decoded.category);
    QVERIFY(!decoded.foundedDate && !decoded.growth30d && !decoded.askingPrice && !decoded.founderMessage);
    QVERIFY(!decoded.revenue.mrr && !decoded.revenue.last30Days && !decoded.revenue.total);
    QVERIFY(
        !decoded.techStack && !decoded.startupInsights && !decoded.xFollowerCount && !decoded.xFounderName);
}

void TestStartupJson::nullAndMissingOptionalsAreAbsentEmptyIsPresent()
{
    QCOMPARE(decodedStartup(startupWith(R"("techStack":[])")).techStack, QList<TechItem> {});
    QVERIFY(!decodedStartup(startupWith(R"("techStack":null)")).techStack.has_value());
    QCOMPARE(decodedStartup(startupWith(R"("description":"")")).description, QString());
    QVERIFY(!decodedStartup(startupWith(R"("description":null)")).description.has_value());
    QCOMPARE(decodedStartup(startupWith(R"("startupInsights":{})")).startupInsights, StartupInsights {});
    QCOMPARE(decodedStartup(R"({"name":"A","slug":"a","revenue":{"mrr":null,"total":0}})").revenue,
        (Revenue {std::nullopt, std::nullopt, 0.0}));

    for (const QByteArray& body : {listOf({minimal}), listOf({minimal}, "null")}) {
        const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(body);
        QVERIFY2(page.ok(), body.constData());
        QVERIFY(!page.value().meta.has_value());
    }
    const DecodeResult<TrustMRRResponse> empty
        = decodeTrustMRRResponse(listOf({}, R"({"total":0,"page":1,"limit":50,"hasMore":false})"));
    QVERIFY(empty.ok());
    QVERIFY(empty.value().data.isEmpty());
    QCOMPARE(empty.value().meta, (PaginationMeta {0, 1, 50, false}));
}

void TestStartupJson::numbersDecodeByTheirJsonValue_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<std::optional<double>>("growth");
    QTest::addColumn<std::optional<qint64>>("followers");

    QTest::newRow("integral float") << QByteArray(R"("growth30d":5)") << std::optional<double>(5.0)
                                    << std::optional<qint64>();
    QTest::newRow("negative fraction")
        << QByteArray(R"("growth30d":-12.5)") << std::optional<double>(-12.5) << std::optional<qint64>();
    QTest::newRow("exponent float") << QByteArray(R"("growth30d":1.5e2)") << std::optional<double>(150.0)
                                    << std::optional<qint64>();
    QTest::newRow("huge float") << QByteArray(R"("growth30d":1e300)") << std::optional<double>(1e300)
                                << std::optional<qint64>();
    QTest::newRow("largest integer") << QByteArray(R"("xFollowerCount":9223372036854775807)")
                                     << std::optional<double>()
                                     << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest integer")
        << QByteArray(R"("xFollowerCount":-9223372036854775808)") << std::optional<double>()
        << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("integer above 2^53")
        << QByteArray(R"("xFollowerCount":9007199254740993)") << std::optional<double>()
        << std::optional<qint64>(9007199254740993LL);
    QTest::newRow("integral value written with a fraction")
        << QByteArray(R"("xFollowerCount":12.0)") << std::optional<double>() << std::optional<qint64>(12);
    QTest::newRow("largest integer written with a fraction")
        << QByteArray(R"("xFollowerCount":9223372036854775807.000)") << std::optional<double>()
        << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest integer with an exponent")
        << QByteArray(R"("xFollowerCount":-92233720368547758080e-1)") << std::optional<double>()
        << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("zero in many forms")
        << QByteArray(R"("xFollowerCount":-0.000e99)") << std::optional<double>() << std::optional<qint64>(0);
    QTest::newRow("escaped key") << QByteArray(R"("xFollower\u0043ount":7.0)") << std::optional<double>()
                                 << std::optional<qint64>(7);
    QTest::newRow("duplicate key, the last wins") << QByteArray(R"("xFollowerCount":1.5,"xFollowerCount":3)")
                                                  << std::optional<double>() << std::optional<qint64>(3);
    QTest::newRow("integral value written with an exponent")
        << QByteArray(R"("xFollowerCount":1e18)") << std::optional<double>()
        << std::optional<qint64>(1000000000000000000LL);
}

void TestStartupJson::numbersDecodeByTheirJsonValue()
{
    QFETCH(QByteArray, member);
    QFETCH(std::optional<double>, growth);
    QFETCH(std::optional<qint64>, followers);
    const DecodeResult<Startup> result = decodeStartup(startupWith(member));
    QVERIFY2(result.ok(), failureText(result).constData());
    QCOMPARE(result.value().growth30d, growth);
    QCOMPARE(result.value().xFollowerCount, followers);
}

void TestStartupJson::stringsAreTakenAsTheyAre()
{
    const Startup s = decodedStartup(
        R"({"name":"  Ünïcode 名字 \ud83d\ude00 ","slug":"Mixed-Case","website":"not a url","revenue":{}})");
    QCOMPARE(s.name, u"  Ünïcode 名字 😀 "_s);
    QCOMPARE(s.slug, u"Mixed-Case"_s);
    QCOMPARE(s.website, u"not a url"_s);
}

void TestStartupJson::unknownKeysAreIgnoredEverywhere()
{
    const QByteArray body
        = R"({"extra":[1,{"x":null}],"data":[{"name":"A","slug":"a","revenue":{"mrr":1,"currency":"USD"},
        "techStack":[{"slug":"go","since":2020}],"startupInsights":{"moat":3},"nested":{"deep":{"deeper":[]}}}],
        "meta":{"total":1,"page":1,"limit":50,"hasMore":false,"totalPages":1}})";
    const DecodeResult<TrustMRRResponse> page = decodeTrustMRRResponse(body);
    QVERIFY2(page.ok(), failureText(page).constData());
    QCOMPARE(page.value().data.first().revenue.mrr, 1.0);
    QCOMPARE(page.value().data.first().techStack, (QList<TechItem> {{u"go"_s, std::nullopt}}));
}

void TestStartupJson::shownFiguresOfAnotherTypeAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<Startup>("expected");

    const auto minimalWith = [](const std::function<void(Startup&)>& change) {
        Startup s;
        s.name = u"A"_s;
        s.slug = u"a"_s;
        change(s);
        return s;
    };
    QTest::newRow("customers") << QByteArray(R"("customers":1204)")
                               << minimalWith([](Startup& s) { s.customers = 1204; });
    QTest::newRow("customers written with a fraction")
        << QByteArray(R"("customers":12.0)") << minimalWith([](Startup& s) { s.customers = 12; });
    QTest::newRow("customers fractional")
        << QByteArray(R"("customers":12.5)") << minimalWith([](Startup&) {});
    QTest::newRow("customers as text") << QByteArray(R"("customers":"12")") << minimalWith([](Startup&) {});
    QTest::newRow("subscriptions above 2^63")
        << QByteArray(R"("activeSubscriptions":9223372036854775808)") << minimalWith([](Startup&) {});
    QTest::newRow("on sale") << QByteArray(R"("onSale":false)")
                             << minimalWith([](Startup& s) { s.onSale = false; });
    QTest::newRow("on sale as 1") << QByteArray(R"("onSale":1)") << minimalWith([](Startup&) {});
    QTest::newRow("multiple as text") << QByteArray(R"("multiple":"7x")") << minimalWith([](Startup&) {});
    QTest::newRow("country a number") << QByteArray(R"("country":49)") << minimalWith([](Startup&) {});
    QTest::newRow("handle an object")
        << QByteArray(R"("xHandle":{"at":"b"})") << minimalWith([](Startup&) {});
    QTest::newRow("one bad, the others kept")
        << QByteArray(R"("paymentProvider":["stripe"],"targetAudience":"B2B","growthMRR30d":-2.5)")
        << minimalWith([](Startup& s) {
               s.targetAudience = u"B2B"_s;
               s.growthMRR30d = -2.5;
           });
}

void TestStartupJson::shownFiguresOfAnotherTypeAreLeftOut()
{
    QFETCH(QByteArray, member);
    QFETCH(Startup, expected);
    QCOMPARE(decodedStartup(startupWith(member)), expected);
    // The page they come in still decodes whole.
    const DecodeResult<TrustMRRResponse> page
        = decodeTrustMRRResponse(listOf({minimal, startupWith(member)}));
    QVERIFY2(page.ok(), failureText(page).constData());
    QCOMPARE(page.value().data.at(1), expected);
    // A field the app has always required stays strict beside them.
    QVERIFY(!decodeStartup(startupWith(member + R"(,"growth30d":"5")")).ok());
}

void TestStartupJson::failures_data()
{
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message"); // a prefix of the message

    const QString list = u"list"_s;
    const QString single = u"single"_s;
    const QString bare = u"bare"_s;
    const QByteArray goodMeta = R"({"total":1,"page":1,"limit":50,"hasMore":false})";

    QTest::newRow("startup without revenue")
        << bare << QByteArray(R"({"name":"A","slug":"a"})") << u"revenue"_s << u"required value is missing"_s;
    QTest::newRow("revenue null") << bare << QByteArray(R"({"name":"A","slug":"a","revenue":null})")
                                  << u"revenue"_s << u"required value is null"_s;
    QTest::newRow("revenue not an object") << bare << QByteArray(R"({"name":"A","slug":"a","revenue":[]})")
                                           << u"revenue"_s << u"expected an object"_s;
    QTest::newRow("name null") << bare << QByteArray(R"({"name":null,"slug":"a","revenue":{}})") << u"name"_s
                               << u"required value is null"_s;
    QTest::newRow("slug missing") << bare << QByteArray(R"({"name":"A","revenue":{}})") << u"slug"_s
                                  << u"required value is missing"_s;
    QTest::newRow("name a number") << bare << QByteArray(R"({"name":1,"slug":"a","revenue":{}})") << u"name"_s
                                   << u"expected a string"_s;
    QTest::newRow("teamSize a number")
        << list << listOf({minimal, startupWith(R"("startupInsights":{"teamSize":3})")})
        << u"data[1].startupInsights.teamSize"_s << u"expected a string"_s;
    QTest::newRow("mrr a string in the fourth startup")
        << list
        << listOf({minimal, minimal, minimal, R"({"name":"D","slug":"d","revenue":{"mrr":"100"}})"}, goodMeta)
        << u"data[3].revenue.mrr"_s << u"expected a number"_s;
    QTest::newRow("growth a boolean")
        << bare << startupWith(R"("growth30d":true)") << u"growth30d"_s << u"expected a number"_s;
    QTest::newRow("growth numeric text")
        << bare << startupWith(R"("growth30d":"5")") << u"growth30d"_s << u"expected a number"_s;
    QTest::newRow("followers fractional")
        << bare << startupWith(R"("xFollowerCount":1.5)") << u"xFollowerCount"_s << u"expected an integer"_s;
    QTest::newRow("followers 1e300") << bare << startupWith(R"("xFollowerCount":1e300)")
                                     << u"xFollowerCount"_s << u"integer out of range"_s;
    QTest::newRow("followers 2^63") << bare << startupWith(R"("xFollowerCount":9223372036854775808)")
                                    << u"xFollowerCount"_s << u"integer out of range"_s;
    QTest::newRow("followers just below -2^63")
        << bare << startupWith(R"("xFollowerCount":-9223372036854775809)") << u"xFollowerCount"_s
        << u"integer out of range"_s;
    QTest::newRow("followers 2^63 written with a fraction")
        << bare << startupWith(R"("xFollowerCount":9223372036854775808.0)") << u"xFollowerCount"_s
        << u"integer out of range"_s;
    QTest::newRow("fraction below double precision")
        << bare << startupWith(R"("xFollowerCount":1.0000000000000001)") << u"xFollowerCount"_s
        << u"expected an integer"_s;
    QTest::newRow("fraction on a large integer")
        << bare << startupWith(R"("xFollowerCount":1000000000000000000.5)") << u"xFollowerCount"_s
        << u"expected an integer"_s;
    QTest::newRow("huge exponent") << bare << startupWith(R"("xFollowerCount":1e99999999999999999999)")
                                   << QString() << u"not valid JSON"_s;
    QTest::newRow("page below -2^63 in meta")
        << list << listOf({minimal}, R"({"total":1,"page":-9223372036854775809,"limit":50,"hasMore":false})")
        << u"meta.page"_s << u"integer out of range"_s;
    QTest::newRow("fractional total in the second of two metas")
        << list
        << QByteArray(
               R"({"data":[],"meta":{"total":1,"page":1,"limit":50,"hasMore":false},"meta":{"total":0.5,"page":1,"limit":50,"hasMore":false}})")
        << u"meta.total"_s << u"expected an integer"_s;
    QTest::newRow("fraction in a tech item named like a meta field")
        << bare << startupWith(R"("techStack":[{"slug":"a","total":0.5}],"xFollowerCount":1.5)")
        << u"xFollowerCount"_s << u"expected an integer"_s;
    QTest::newRow("followers numeric text")
        << bare << startupWith(R"("xFollowerCount":"12")") << u"xFollowerCount"_s << u"expected a number"_s;
    QTest::newRow("techStack an object")
        << bare << startupWith(R"("techStack":{})") << u"techStack"_s << u"expected an array"_s;
    QTest::newRow("techStack of strings")
        << bare << startupWith(R"("techStack":["react"])") << u"techStack[0]"_s << u"expected an object"_s;
    QTest::newRow("tech item without slug")
        << bare << startupWith(R"("techStack":[{"slug":"go"},{"category":"db"}])") << u"techStack[1].slug"_s
        << u"required value is missing"_s;
    QTest::newRow("tech item category a number")
        << bare << startupWith(R"("techStack":[{"slug":"go","category":1}])") << u"techStack[0].category"_s
        << u"expected a string"_s;
    QTest::newRow("insights a string") << bare << startupWith(R"("startupInsights":"good")")
                                       << u"startupInsights"_s << u"expected an object"_s;
    QTest::newRow("meta without limit")
        << list << listOf({minimal}, R"({"total":1,"page":1,"hasMore":false})") << u"meta.limit"_s
        << u"required value is missing"_s;
    QTest::newRow("hasMore as text") << list
                                     << listOf(
                                            {minimal}, R"({"total":1,"page":1,"limit":50,"hasMore":"true"})")
                                     << u"meta.hasMore"_s << u"expected true or false"_s;
    QTest::newRow("hasMore as 1") << list
                                  << listOf({minimal}, R"({"total":1,"page":1,"limit":50,"hasMore":1})")
                                  << u"meta.hasMore"_s << u"expected true or false"_s;
    QTest::newRow("total fractional")
        << list << listOf({minimal}, R"({"total":1.5,"page":1,"limit":50,"hasMore":false})")
        << u"meta.total"_s << u"expected an integer"_s;
    QTest::newRow("meta an array") << list << listOf({minimal}, "[]") << u"meta"_s << u"expected an object"_s;
    QTest::newRow("data missing") << list << QByteArray(R"({"meta":null})") << u"data"_s
                                  << u"required value is missing"_s;
    QTest::newRow("data an object") << list << QByteArray(R"({"data":{}})") << u"data"_s
                                    << u"expected an array"_s;
    QTest::newRow("data element null")
        << list << listOf({minimal, "null"}) << u"data[1]"_s << u"expected an object"_s;
    QTest::newRow("single without data") << single << minimal << u"data"_s << u"required value is missing"_s;
    QTest::newRow("single data a string")
        << single << QByteArray(R"({"data":"a"})") << u"data"_s << u"expected an object"_s;
    QTest::newRow("single startup without revenue")
        << single << QByteArray(R"({"data":{"name":"A","slug":"a"}})") << u"data.revenue"_s
        << u"required value is missing"_s;
    QTest::newRow("top-level array") << list << QByteArray("[]") << QString() << u"expected an object"_s;
    QTest::newRow("html") << list << QByteArray("<html>502 Bad Gateway</html>") << QString()
                          << u"not valid JSON"_s;
    QTest::newRow("empty body") << single << QByteArray() << QString() << u"not valid JSON"_s;
    QTest::newRow("trailing garbage") << bare << minimal + " x" << QString() << u"not valid JSON"_s;
    QTest::newRow("two documents") << bare << minimal + minimal << QString() << u"not valid JSON"_s;
    QTest::newRow("invalid UTF-8") << bare
                                   << QByteArray("{\"name\":\"\xff\xfe\",\"slug\":\"a\",\"revenue\":{}}")
                                   << QString() << u"not valid JSON"_s;
    QTest::newRow("number out of double range")
        << bare << startupWith(R"("growth30d":1e400)") << QString() << u"not valid JSON"_s;
    QTest::newRow("truncated") << list << SampleStartups::listBody(3).chopped(10) << QString()
                               << u"not valid JSON"_s;
    QTest::newRow("deep nesting in an ignored key")
        << bare << startupWith("\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']')) << QString()
        << u"not valid JSON"_s;
}

void TestStartupJson::failures()
{
    QFETCH(QString, decoder);
    QFETCH(QByteArray, body);
    QFETCH(QString, path);
    QFETCH(QString, message);

    std::optional<DecodeError> error;
    if (decoder == u"list") {
        const auto result = decodeTrustMRRResponse(body);
        QVERIFY(!result.ok());
        error = result.error();
    } else if (decoder == u"single") {
        const auto result = decodeSingleResponse(body);
        QVERIFY(!result.ok());
        error = result.error();
    } else {
        const auto result = decodeStartup(body);
        QVERIFY(!result.ok());
        error = result.error();
    }
    QCOMPARE(error->path, path);
    QVERIFY2(error->message.startsWith(message), qPrintable(error->toString()));
    QVERIFY(error->toString().endsWith(error->message));
}

void TestStartupJson::bothReadersGiveTheSameResult_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fromTokens"); // whether the token reader takes it

    const auto nested
        = [](int depth) { return startupWith("\"x\":" + QByteArray(depth, '[') + QByteArray(depth, ']')); };

    QTest::newRow("sample page") << SampleStartups::listBody(5) << true;
    QTest::newRow("sample startup") << SampleStartups::detailBody() << true;
    QTest::newRow("escapes of every kind")
        << startupWith(R"("description":"\"q\" \\ \/ \b\f\n\r\t \u00e9\u4E2D \ud83d\ude00 \u0000 end")")
        << true;
    QTest::newRow("escaped keys") << QByteArray(
        R"({"na\u006de":"A","\u0073lug":"a","revenue":{"m\u0072r":2}})")
                                  << true;
    QTest::newRow("lone high surrogate") << startupWith(R"("description":"a \ud800 b")") << false;
    QTest::newRow("lone low surrogate") << startupWith(R"("description":"\udc00")") << false;
    QTest::newRow("escape outside the grammar") << startupWith(R"("description":"\x")") << false;
    QTest::newRow("raw control character") << startupWith("\"description\":\"a\x01z\"") << false;
    QTest::newRow("UTF-8 of every length")
        << startupWith("\"description\":\"\x7f \xc3\xa9 \xe4\xb8\xad \xef\xbf\xbe \xf0\x9f\x98\x80\"")
        << true;
    QTest::newRow("overlong UTF-8") << startupWith("\"description\":\"\xc0\x80\"") << false;
    QTest::newRow("UTF-8 surrogate") << startupWith("\"description\":\"\xed\xa0\x80\"") << false;
    QTest::newRow("duplicate keys, the last wins")
        << QByteArray(R"({"name":"A","slug":"a","name":"B","revenue":{"mrr":1},"revenue":{"total":2},)"
                      R"("customers":"x","customers":4,"na\u006de":"C"})")
        << true;
    QTest::newRow("duplicate integer keys, an inexact literal overwritten")
        << startupWith(R"("xFollowerCount":1.0000000000000001,"xFollowerCount":7,"customers":1,)"
                       R"("customers":2.5e0,"activeSubscriptions":3e0,"activeSubscriptions":"x")")
        << true;
    QTest::newRow("escaped integer key with an inexact literal") << startupWith(
        R"("cust\u006fmers":1.0000000000000001,"xFollowerCount":1,"xFoll\u006fwerCount":12e-1)")
                                                                 << true;
    QTest::newRow("duplicate envelope")
        << listOf({minimal}, R"({"total":1.5,"page":1,"limit":5,"hasMore":false})").chopped(1)
            + R"(,"data":[{"name":"B","slug":"b","revenue":{}}]})"
        << true;
    QTest::newRow("integers at the 64-bit edges")
        << startupWith(R"("customers":9223372036854775807,"activeSubscriptions":-9223372036854775808,)"
                       R"("xFollowerCount":92233720368547758.07e2)")
        << true;
    QTest::newRow("integer past 64 bits") << startupWith(R"("xFollowerCount":-9223372036854775809)") << true;
    QTest::newRow("integers above 2^53 as doubles") << startupWith(
        R"("growth30d":9007199254740993,"askingPrice":123456789012345678901234567890,)"
        R"("multiple":-9223372036854775809)") << true;
    QTest::newRow("negative zero in every form") << QByteArray(
        R"({"name":"A","slug":"a","revenue":{"mrr":-0,"last30Days":-0.0,"total":-0e3},"growth30d":-0.000E-9})")
                                                 << true;
    QTest::newRow("exponents and the ends of doubles") << startupWith(
        R"("growth30d":1E+2,"askingPrice":1.7976931348623157e308,"multiple":5e-324,)"
        R"("growthMRR30d":2.2250738585072014e-308)") << true;
    QTest::newRow("double overflow") << startupWith(R"("x":1e400)") << false;
    QTest::newRow("double underflow") << startupWith(R"("x":-1e-400)") << false;
    QTest::newRow("fraction without digits") << startupWith(R"("growth30d":1.)") << false;
    QTest::newRow("leading zero") << startupWith(R"("growth30d":01)") << false;
    QTest::newRow("whitespace everywhere")
        << QByteArray(" \t\r\n{ \"name\" :\t\"A\" ,\r\n\"slug\"\n:\"a\" , \"revenue\" : { \"mrr\" : 1 } ,"
                      " \"techStack\" : [ { \"slug\" : \"x\" } , { \"slug\":\"y\" } ] } \n")
        << true;
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + minimal << false;
    QTest::newRow("empty containers")
        << startupWith(R"("techStack":[],"startupInsights":{},"x":[{},[]])") << true;
    QTest::newRow("nesting at the token reader's bound") << nested(63) << true;
    QTest::newRow("nesting past the token reader's bound") << nested(64) << false;
    QTest::newRow("nesting past Qt's bound") << nested(1100) << false;
    QTest::newRow("top-level array") << QByteArray("[" + minimal + "]") << false;
    QTest::newRow("top-level string") << QByteArray(R"("a")") << false;
    QTest::newRow("trailing comma") << startupWith(R"("x":[1,])") << false;
    QTest::newRow("garbage after the object") << minimal + " x" << false;
    QTest::newRow("empty body") << QByteArray() << false;
}

void TestStartupJson::bothReadersGiveTheSameResult()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, fromTokens);

    compareReaders(&decodeTrustMRRResponse, body, fromTokens);
    compareReaders(&decodeSingleResponse, body, fromTokens);
    compareReaders(&decodeStartup, body, fromTokens);
    if (QTest::currentTestFailed()) {
        return;
    }
    const DecodeResult<Startup> bare = decodeStartup(body, JsonRoute::Document).result;
    if (bare.ok()) {
        QCOMPARE(doubleBits(decodeStartup(body).value()), doubleBits(bare.value()));
    }
}

void TestStartupJson::anOrdinaryPageIsReadFromTokens()
{
    const RoutedDecode<TrustMRRResponse> page
        = decodeTrustMRRResponse(SampleStartups::listBody(50), JsonRoute::Tokens);
    QCOMPARE(page.route, JsonRoute::Tokens);
    QVERIFY2(page.result.ok(), failureText(page.result).constData());
    QCOMPARE(page.result.value(), SampleStartups::listResponse(50));
}

QTEST_GUILESS_MAIN(TestStartupJson)
#include "tst_startupjson.moc"
