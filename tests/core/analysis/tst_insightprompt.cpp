#include "analysis/InsightPrompt.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

Startup fullStartup()
{
    Startup s;
    s.name = u"Nimbus \"Notes\" `v2`"_s;
    s.slug = u"nimbus-notes"_s;
    s.icon = u"https://example.invalid/icon.png"_s;
    s.description = u"Unused because insights carry a value proposition."_s;
    s.website = u"https://example.invalid"_s;
    s.category = u"Productivity"_s;
    s.foundedDate = u"2021-04-01"_s;
    s.revenue = Revenue {150000, 123456, 987654321};
    s.growth30d = -3.5;
    s.askingPrice = 250000;
    s.techStack = QList<TechItem> {
        {u"nextjs"_s, u"framework"_s}, {u"supabase"_s, std::nullopt}, {u"stripe"_s, u"payments"_s}};
    s.founderMessage = u"Say hi"_s;
    s.xFollowerCount = 4200;
    s.xFounderName = u"Ada"_s;
    s.startupInsights = StartupInsights {u"Fast notes that **stay** in sync."_s,
        u"Scattered notes across apps.\n- one\n- two"_s, u"Subscription, $8/month"_s, u"Students"_s,
        u"2-3"_s};
    return s;
}

Startup minimalStartup()
{
    Startup s;
    s.name = u"Solo"_s;
    s.slug = u"solo"_s;
    return s;
}

QString golden(const QString& name)
{
    QFile file(QFINDTESTDATA(u"golden/"_s + name + u".txt"_s));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The first differing line of both texts, to make a failure readable.
QString firstDifference(const QString& got, const QString& expected)
{
    const QStringList gotLines = got.split(u'\n');
    const QStringList expectedLines = expected.split(u'\n');
    for (qsizetype i = 0; i < std::max(gotLines.size(), expectedLines.size()); ++i) {
        const QString a = gotLines.value(i, u"<none>"_s);
        const QString b = expectedLines.value(i, u"<none>"_s);
        if (a != b)
            return u"line %1\n   got: %2\nwanted: %3"_s.arg(i + 1).arg(a, b);
    }
    return {};
}

} // namespace

class tst_InsightPrompt final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void goldenPrompts_data();
    void goldenPrompts();
    void valueRules_data();
    void valueRules();
    void numbers_data();
    void numbers();
    void numbersOutsideTheUsualRangeReadBack_data();
    void numbersOutsideTheUsualRangeReadBack();
    void noLocaleChangesTheOutput();
};

void tst_InsightPrompt::cleanup()
{
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

void tst_InsightPrompt::goldenPrompts_data()
{
    QTest::addColumn<Startup>("startup");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("golden");

    QTest::newRow("full, English") << fullStartup() << u"en"_s << u"full_en"_s;
    QTest::newRow("full, Chinese") << fullStartup() << u"zh"_s << u"full_zh"_s;
    QTest::newRow("minimal, English") << minimalStartup() << u"en"_s << u"minimal_en"_s;
    QTest::newRow("minimal, Chinese") << minimalStartup() << u"zh"_s << u"minimal_zh"_s;
}

void tst_InsightPrompt::goldenPrompts()
{
    QFETCH(Startup, startup);
    QFETCH(QString, language);
    QFETCH(QString, golden);

    const QString expected = ::golden(golden);
    QVERIFY(!expected.isEmpty());
    const QString prompt = buildInsightPrompt(startup, language);
    QVERIFY2(prompt == expected, qPrintable(firstDifference(prompt, expected)));
}

void tst_InsightPrompt::valueRules_data()
{
    QTest::addColumn<Startup>("startup");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("fragments");

    const Startup full = fullStartup();
    Startup s;

    s = full;
    s.startupInsights.reset();
    QTest::newRow("no insights, English")
        << s << u"en"_s
        << QStringList {u"\nTeam Size: Unknown\n"_s, u"\nProblem Solved: No detailed description.\n"_s,
               u"\nValue Proposition: Unused because insights carry a value proposition.\n"_s,
               u"\nPricing Model: No specific pricing model.\n"_s};
    QTest::newRow("no insights, Chinese")
        << s << u"zh"_s
        << QStringList {u"\n团队规模：Unknown 人\n"_s, u"\n核心痛点：暂无详细描述\n"_s,
               u"\n价值主张：Unused because insights carry a value proposition.\n"_s,
               u"\n定价模式：暂无明确定价\n"_s};
    s.description.reset();
    QTest::newRow("no insights, no description, English")
        << s << u"en"_s << QStringList {u"\nValue Proposition: N/A\n"_s};
    QTest::newRow("no insights, no description, Chinese")
        << s << u"zh"_s << QStringList {u"\n价值主张：暂无\n"_s};

    s = full;
    s.startupInsights->valueProposition.reset();
    s.description = u"From the description"_s;
    QTest::newRow("insights without value proposition")
        << s << u"en"_s << QStringList {u"\nValue Proposition: From the description\n"_s};
    s.description.reset();
    QTest::newRow("insights without value proposition or description")
        << s << u"zh"_s << QStringList {u"\n价值主张：暂无\n"_s};

    s = full;
    s.startupInsights = StartupInsights {u""_s, u""_s, u""_s, u""_s, u""_s};
    s.category = u""_s;
    QTest::newRow("empty texts stay empty")
        << s << u"en"_s
        << QStringList {u"\nCategory: \n"_s, u"\nTeam Size: \n"_s, u"\nProblem Solved: \n"_s,
               u"\nValue Proposition: \n"_s, u"\nPricing Model: \n"_s};

    s = full;
    s.revenue = Revenue {};
    s.growth30d.reset();
    QTest::newRow("no revenue, no growth")
        << s << u"en"_s << QStringList {u"\n30d Revenue: $0.0\nMRR: $0.0\n30d Growth: 0.0%\n"_s};
    s.revenue = Revenue {150000, 123456, std::nullopt};
    QTest::newRow("amounts in cents")
        << s << u"zh"_s << QStringList {u"\n最近30天收入：$1234.56\n月度经常性收入(MRR)：$1500.0\n"_s};
    s.growth30d = 12.5;
    QTest::newRow("growth as stored") << s << u"en"_s << QStringList {u"\n30d Growth: 12.5%\n"_s};

    s = full;
    s.techStack.reset();
    QTest::newRow("no tech stack") << s << u"en"_s
                                   << QStringList {
                                          u"\nTech Stack: Unknown\n"_s, u"tech stack (Unknown), rate"_s};
    QTest::newRow("no tech stack, Chinese")
        << s << u"zh"_s << QStringList {u"\n技术栈：Unknown\n"_s, u"技术栈（Unknown）"_s};
    s.techStack = QList<TechItem> {};
    QTest::newRow("empty tech stack")
        << s << u"en"_s << QStringList {u"\nTech Stack: \n"_s, u"tech stack (), rate"_s};
    s.techStack = QList<TechItem> {{u"a"_s, {}}, {u"b"_s, u"x"_s}, {u"c"_s, {}}};
    QTest::newRow("three slugs") << s << u"zh"_s
                                 << QStringList {u"\n技术栈：a, b, c\n"_s, u"技术栈（a, b, c）"_s};

    s = full;
    s.xFollowerCount = -12;
    QTest::newRow("negative followers") << s << u"en"_s << QStringList {u"Followers: -12\n"_s};
    s.xFollowerCount = std::numeric_limits<qint64>::max();
    QTest::newRow("huge followers, no grouping")
        << s << u"zh"_s << QStringList {u"粉丝数：9223372036854775807\n"_s};
    s.xFollowerCount.reset();
    QTest::newRow("no followers, Chinese") << s << u"zh"_s << QStringList {u"粉丝数：Unknown\n"_s};

    s = minimalStartup();
    s.category = u"Dev Tools"_s;
    s.description = u"Line one\n\n## Heading\n*emph* <b>x</b>"_s;
    QTest::newRow("description passes through")
        << s << u"en"_s
        << QStringList {u"\nCategory: Dev Tools\n"_s,
               u"\nValue Proposition: Line one\n\n## Heading\n*emph* <b>x</b>\nPricing Model: "_s};

    for (const QString& language : {u"zh"_s, QString(), u"EN"_s, u"en "_s, u"fr"_s})
        QTest::addRow("language \"%s\" is Chinese", qPrintable(language))
            << full << language << QStringList {u"【基础数据】\n公司名："_s};
    QTest::newRow("language \"en\" is English") << full << u"en"_s << QStringList {u"[BASIC DATA]\nName: "_s};
}

void tst_InsightPrompt::valueRules()
{
    QFETCH(Startup, startup);
    QFETCH(QString, language);
    QFETCH(QStringList, fragments);

    const QString prompt = buildInsightPrompt(startup, language);
    for (const QString& fragment : std::as_const(fragments))
        QVERIFY2(prompt.contains(fragment), qPrintable(u"missing: "_s + fragment + u"\nin: "_s + prompt));
}

void tst_InsightPrompt::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("written");

    QTest::newRow("1500") << 1500.0 << u"1500.0"_s;
    QTest::newRow("1234.56") << 1234.56 << u"1234.56"_s;
    QTest::newRow("cents 123456") << 123456 / 100.0 << u"1234.56"_s;
    QTest::newRow("0.05") << 0.05 << u"0.05"_s;
    QTest::newRow("0") << 0.0 << u"0.0"_s;
    QTest::newRow("-0") << -0.0 << u"-0.0"_s;
    QTest::newRow("-3.5") << -3.5 << u"-3.5"_s;
    QTest::newRow("shortest, not rounded") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    QTest::newRow("1e15 stays plain") << 1e15 << u"1000000000000000.0"_s;
    QTest::newRow("just below 1e16") << 9999999999999998.0 << u"9999999999999998.0"_s;
    QTest::newRow("0.0001 stays plain") << 0.0001 << u"0.0001"_s;
    QTest::newRow("large cents") << 98765432101.0 / 100.0 << u"987654321.01"_s;
}

void tst_InsightPrompt::numbers()
{
    QFETCH(double, value);
    QFETCH(QString, written);
    QCOMPARE(formatPromptNumber(value), written);
}

void tst_InsightPrompt::numbersOutsideTheUsualRangeReadBack_data()
{
    QTest::addColumn<double>("value");

    QTest::newRow("1e16") << 1e16;
    QTest::newRow("-1.5e300") << -1.5e300;
    QTest::newRow("max") << std::numeric_limits<double>::max();
    QTest::newRow("1e-5") << 1e-5;
    QTest::newRow("denormal") << std::numeric_limits<double>::denorm_min();
}

void tst_InsightPrompt::numbersOutsideTheUsualRangeReadBack()
{
    QFETCH(double, value);
    const QString written = formatPromptNumber(value);
    bool ok = false;
    QCOMPARE(QLocale::c().toDouble(written, &ok), value);
    QVERIFY(ok);
}

void tst_InsightPrompt::noLocaleChangesTheOutput()
{
    for (const QLocale::Language language : {QLocale::German, QLocale::French}) {
        QLocale::setDefault(QLocale(language));
        // The C library locale too, where the system has one.
        std::setlocale(LC_ALL, language == QLocale::German ? "de_DE.UTF-8" : "fr_FR.UTF-8");

        QCOMPARE(formatPromptNumber(1234.56), u"1234.56"_s);
        QCOMPARE(formatPromptNumber(1500.0), u"1500.0"_s);
        Startup s = fullStartup();
        s.xFollowerCount = 1234567;
        QVERIFY(buildInsightPrompt(s, u"en"_s).contains(u"Followers: 1234567\n"_s));
        QCOMPARE(buildInsightPrompt(fullStartup(), u"en"_s), golden(u"full_en"_s));
        QCOMPARE(buildInsightPrompt(fullStartup(), u"zh"_s), golden(u"full_zh"_s));
    }
}

QTEST_GUILESS_MAIN(tst_InsightPrompt)
#include "tst_insightprompt.moc"
