#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

class TestRecords final : public QObject
{
    Q_OBJECT

private slots:
    void equalRecordsHashEqually();
    void everyFieldTakesPartInEquality();
    void absentDiffersFromEmpty();
    void sameSlugDifferentNameAreDifferentRecords();
    void envelopesCompareFieldWise();
};

namespace {

Startup fullStartup()
{
    Startup s;
    s.name = u"Brisklet"_s;
    s.slug = u"brisklet"_s;
    s.icon = u"https://example.invalid/icon.png"_s;
    s.description = u"Invoices"_s;
    s.website = u"https://example.invalid"_s;
    s.category = u"SaaS"_s;
    s.foundedDate = u"2021-04-01"_s;
    s.revenue = Revenue {1234.5, 2000.0, 99999.0};
    s.growth30d = 12.5;
    s.askingPrice = 50000.0;
    s.techStack = QList<TechItem> {{u"react"_s, u"frontend"_s}, {u"postgres"_s, std::nullopt}};
    s.founderMessage = u"hi"_s;
    s.xFollowerCount = 42;
    s.xFounderName = u"@b"_s;
    s.startupInsights = StartupInsights {u"v"_s, u"p"_s, u"m"_s, u"t"_s, u"3"_s};
    s.country = u"DE"_s;
    s.paymentProvider = u"stripe"_s;
    s.targetAudience = u"B2B"_s;
    s.customers = 120;
    s.activeSubscriptions = 100;
    s.growthMRR30d = 3.5;
    s.multiple = 4.2;
    s.onSale = true;
    s.xHandle = u"brisklet"_s;
    return s;
}

} // namespace

void TestRecords::equalRecordsHashEqually()
{
    const Startup a = fullStartup();
    const Startup b = fullStartup();
    QCOMPARE(a, b);
    QCOMPARE(qHash(a, 7), qHash(b, 7));

    Revenue zero {0.0, std::nullopt, std::nullopt};
    Revenue negativeZero {-0.0, std::nullopt, std::nullopt};
    QCOMPARE(zero, negativeZero);
    QCOMPARE(qHash(zero), qHash(negativeZero));

    QSet<Startup> set {a, b};
    QCOMPARE(set.size(), 1);
}

void TestRecords::everyFieldTakesPartInEquality()
{
    const Startup base = fullStartup();
    const QList<std::function<void(Startup&)>> changes {
        [](Startup& s) { s.name += u'x'; },
        [](Startup& s) { s.slug += u'x'; },
        [](Startup& s) { s.icon.reset(); },
        [](Startup& s) { s.description.reset(); },
        [](Startup& s) { s.website.reset(); },
        [](Startup& s) { s.category.reset(); },
        [](Startup& s) { s.foundedDate.reset(); },
        [](Startup& s) { s.revenue.mrr = 1.0; },
        [](Startup& s) { s.revenue.last30Days.reset(); },
        [](Startup& s) { s.revenue.total = 0.0; },
        [](Startup& s) { s.growth30d = 12.75; },
        [](Startup& s) { s.askingPrice.reset(); },
        [](Startup& s) { s.techStack->removeLast(); },
        [](Startup& s) { (*s.techStack)[1].category = u"db"_s; },
        [](Startup& s) { s.founderMessage.reset(); },
        [](Startup& s) { s.xFollowerCount = 43; },
        [](Startup& s) { s.xFounderName.reset(); },
        [](Startup& s) { s.startupInsights->teamSize = u"4"_s; },
        [](Startup& s) { s.startupInsights.reset(); },
        [](Startup& s) { s.country = u"FR"_s; },
        [](Startup& s) { s.paymentProvider.reset(); },
        [](Startup& s) { s.targetAudience = u"B2C"_s; },
        [](Startup& s) { s.customers = 121; },
        [](Startup& s) { s.activeSubscriptions.reset(); },
        [](Startup& s) { s.growthMRR30d = -3.5; },
        [](Startup& s) { s.multiple.reset(); },
        [](Startup& s) { s.onSale = false; },
        [](Startup& s) { s.xHandle = u"other"_s; },
    };
    QSet<size_t> hashes {qHash(base)};
    for (qsizetype i = 0; i < changes.size(); ++i) {
        Startup changed = base;
        changes.at(i)(changed);
        QVERIFY2(!(changed == base), qPrintable(u"change %1"_s.arg(i)));
        hashes.insert(qHash(changed));
    }
    // Not a guarantee of a hash, but a field left out of it would collide every time.
    QCOMPARE(hashes.size(), changes.size() + 1);
}

void TestRecords::absentDiffersFromEmpty()
{
    Startup a = fullStartup();
    Startup b = a;
    a.techStack.reset();
    b.techStack = QList<TechItem> {};
    QVERIFY(!(a == b));
    a.description.reset();
    b.description = QString();
    b.techStack.reset();
    QVERIFY(!(a == b));
}

void TestRecords::sameSlugDifferentNameAreDifferentRecords()
{
    Startup a = fullStartup();
    Startup b = a;
    b.name = u"Other"_s;
    QVERIFY(!(a == b));
    QCOMPARE(a.slug, b.slug);
}

void TestRecords::envelopesCompareFieldWise()
{
    TrustMRRResponse a {{fullStartup()}, PaginationMeta {10, 1, 50, true}};
    TrustMRRResponse b = a;
    QCOMPARE(a, b);
    QCOMPARE(qHash(a), qHash(b));
    b.meta->hasMore = false;
    QVERIFY(!(a == b));
    b = a;
    b.meta.reset();
    QVERIFY(!(a == b));
    QCOMPARE(SingleResponse {fullStartup()}, SingleResponse {fullStartup()});
    QCOMPARE(qHash(SingleResponse {fullStartup()}), qHash(SingleResponse {fullStartup()}));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
