#include "SampleStartups.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace SampleStartups {

QByteArray detailBody()
{
    return QByteArrayLiteral(R"json({
  "id": "cm3x9k2lp0001",
  "name": "Brisklet 发票助手",
  "slug": "brisklet",
  "icon": "https://files.example.invalid/icons/brisklet.png?v=3",
  "description": "Brisklet turns a photo of a receipt into a booked expense in under ten seconds.\nBuilt for freelancers in Europe — handles VAT, multi-currency and \"mixed\" receipts. 支持中文发票。",
  "website": "https://brisklet.example.invalid",
  "country": "DE",
  "foundedDate": "2021-03-14T00:00:00.000Z",
  "category": "Finance",
  "paymentProvider": "stripe",
  "targetAudience": "B2C",
  "revenue": {"last30Days": 3039307.93, "mrr": 2950000, "total": 48120455.5, "currency": "USD"},
  "customers": 1204,
  "activeSubscriptions": 1187,
  "askingPrice": 250000000,
  "profitMarginLast30Days": null,
  "growth30d": 12.345,
  "growthMRR30d": 4.8,
  "multiple": 7.06,
  "onSale": true,
  "xHandle": "brisklet",
  "xFollowerCount": 18342,
  "xFounderName": "Léa Fontaine",
  "founderMessage": "We're profitable and looking for a new owner who loves accountants. 😊",
  "techStack": [
    {"slug": "nextjs", "category": "framework", "since": "2021"},
    {"slug": "postgresql", "category": "database"},
    {"slug": "stripe", "category": null},
    {"slug": "openai"}
  ],
  "cofounders": [{"xHandle": "maxk", "name": "Max K."}],
  "startupInsights": {
    "valueProposition": "Expenses done before you leave the café.",
    "problemSolved": "Freelancers lose hours every month typing receipts into spreadsheets.",
    "pricingModel": "Subscription, $9/month or $90/year",
    "targetPersona": "Solo freelancers and two-person agencies in the EU",
    "teamSize": "2",
    "moat": "Trained on 4M receipts",
    "updatedAt": "2024-11-02T08:00:00Z"
  },
  "revenueHistory": [{"month": "2024-10", "amount": 2810000}, {"month": "2024-11", "amount": 2950000}],
  "rank": 42,
  "createdAt": "2023-06-01T12:34:56.789Z",
  "updatedAt": "2024-11-30T23:59:59.000Z"
})json");
}

Startup detailStartup()
{
    Startup s;
    s.name = u"Brisklet 发票助手"_s;
    s.slug = u"brisklet"_s;
    s.icon = u"https://files.example.invalid/icons/brisklet.png?v=3"_s;
    s.description
        = u"Brisklet turns a photo of a receipt into a booked expense in under ten seconds.\nBuilt for "
          u"freelancers in Europe — handles VAT, multi-currency and \"mixed\" receipts. 支持中文发票。"_s;
    s.website = u"https://brisklet.example.invalid"_s;
    s.category = u"Finance"_s;
    s.foundedDate = u"2021-03-14T00:00:00.000Z"_s;
    s.revenue = Revenue {2950000.0, 3039307.93, 48120455.5};
    s.growth30d = 12.345;
    s.askingPrice = 250000000.0;
    s.techStack = QList<TechItem> {
        {u"nextjs"_s, u"framework"_s},
        {u"postgresql"_s, u"database"_s},
        {u"stripe"_s, std::nullopt},
        {u"openai"_s, std::nullopt},
    };
    s.founderMessage = u"We're profitable and looking for a new owner who loves accountants. 😊"_s;
    s.xFollowerCount = 18342;
    s.xFounderName = u"Léa Fontaine"_s;
    s.startupInsights = StartupInsights {
        u"Expenses done before you leave the café."_s,
        u"Freelancers lose hours every month typing receipts into spreadsheets."_s,
        u"Subscription, $9/month or $90/year"_s,
        u"Solo freelancers and two-person agencies in the EU"_s,
        u"2"_s,
    };
    s.country = u"DE"_s;
    s.paymentProvider = u"stripe"_s;
    s.targetAudience = u"B2C"_s;
    s.customers = 1204;
    s.activeSubscriptions = 1187;
    s.growthMRR30d = 4.8;
    s.multiple = 7.06;
    s.onSale = true;
    s.xHandle = u"brisklet"_s;
    return s;
}

QByteArray singleBody()
{
    return "{\"data\": " + detailBody() + ", \"requestId\": \"req_8f2a\"}";
}

namespace {

const char* const names[] = {"Nimbus Notes", "ペーパーボット", "Quillstack", "数据桥 DataBridge",
    "Ørsted Forms", "Tally Hawk", "Кодовая база", "Lumen CRM", "Sahara SEO", "Pixelroost"};
const char* const categories[] = {"SaaS", "AI", "Marketing", "Developer Tools", "E-commerce"};

QString nameOf(int i)
{
    return QString::fromUtf8(names[i % 10]) + u" " + QString::number(i);
}

QByteArray slugOf(int i)
{
    return "startup-" + QByteArray::number(i);
}

QByteArray descriptionOf(int i)
{
    QByteArray text = "Startup " + QByteArray::number(i)
        + " helps small teams ship faster — fewer meetings, clearer plans, happier customers. ";
    for (int repeat = 0; repeat < 6; ++repeat) {
        text += "It connects to the tools they already use, keeps every change in one timeline and sends a "
                "short weekly digest instead of a dozen notifications. 中文用户也能轻松上手。 ";
    }
    return text;
}

// Money as the service writes it: cents, often with a fraction.
QByteArray centsOf(int i, int salt)
{
    return QByteArray::number(1000 + (i * 7919 + salt * 104729) % 5000000) + '.'
        + QByteArray::number((i * 37 + salt) % 100).rightJustified(2, '0');
}

} // namespace

QByteArray listStartupJson(int i)
{
    const bool sparse = i % 5 == 3;
    const auto quoted = [](const QByteArray& text) { return QByteArray('"' + text + '"'); };
    const auto unlessSparse
        = [sparse](const QByteArray& json) { return sparse ? QByteArrayLiteral("null") : json; };
    const QList<std::pair<QByteArray, QByteArray>> members {
        {"id", quoted("cm" + QByteArray::number(100000 + i))},
        {"name", quoted(nameOf(i).toUtf8())},
        {"slug", quoted(slugOf(i))},
        {"icon", unlessSparse(quoted("https://files.example.invalid/icons/" + slugOf(i) + ".png"))},
        {"description", quoted(descriptionOf(i))},
        {"website", unlessSparse(quoted("https://" + slugOf(i) + ".example.invalid"))},
        {"country", quoted("US")},
        {"category", quoted(categories[i % 5])},
        {"foundedDate", unlessSparse(quoted("2022-0" + QByteArray::number(1 + i % 9) + "-15"))},
        {"paymentProvider", quoted("stripe")},
        {"targetAudience", quoted("B2B")},
        {"revenue",
            "{\"last30Days\":" + centsOf(i, 1) + ",\"mrr\":" + centsOf(i, 2)
                + ",\"total\":" + unlessSparse(centsOf(i, 3)) + "}"},
        {"customers", QByteArray::number(i * 13)},
        {"activeSubscriptions", QByteArray::number(i * 11)},
        {"askingPrice", unlessSparse(QByteArray::number(100000 * (i + 1)))},
        {"profitMarginLast30Days", "null"},
        {"growth30d", QByteArray::number(-20 + i * 1.25, 'g', 17)},
        {"growthMRR30d", unlessSparse(QByteArray::number(-5 + i * 0.5, 'g', 17))},
        {"multiple", "3.2"},
        {"onSale", i % 2 ? "true" : "false"},
        {"xHandle", unlessSparse(quoted("founder" + QByteArray::number(i)))},
        {"xFollowerCount", unlessSparse(QByteArray::number(i * 997))},
        {"xFounderName", unlessSparse(quoted("Founder " + QByteArray::number(i)))},
        {"techStack",
            unlessSparse(R"([{"slug":"react","category":"framework"},{"slug":"supabase","category":null}])")},
        {"founderMessage", unlessSparse(quoted("Happy to chat."))},
        {"startupInsights",
            unlessSparse(
                R"({"valueProposition":"Less busywork","problemSolved":null,"pricingModel":"Freemium",)"
                R"("targetPersona":"Team leads","teamSize":"1-5","moat":"none"})")},
        {"createdAt", quoted("2024-01-01T00:00:00.000Z")},
        {"rank", QByteArray::number(i + 1)},
    };
    QByteArray json = "{";
    for (const auto& [key, value] : members) {
        if (json.size() > 1) {
            json += ',';
        }
        json += quoted(key) + ':' + value;
    }
    return json + '}';
}

Startup listStartup(int i)
{
    const bool sparse = i % 5 == 3;
    Startup s;
    s.name = nameOf(i);
    s.slug = QString::fromLatin1(slugOf(i));
    if (!sparse) {
        s.icon = u"https://files.example.invalid/icons/"_s + QString::fromLatin1(slugOf(i)) + u".png"_s;
        s.website = u"https://"_s + QString::fromLatin1(slugOf(i)) + u".example.invalid"_s;
        s.foundedDate = u"2022-0"_s + QString::number(1 + i % 9) + u"-15"_s;
        s.askingPrice = 100000.0 * (i + 1);
        s.xFollowerCount = i * 997;
        s.xFounderName = u"Founder "_s + QString::number(i);
        s.techStack = QList<TechItem> {{u"react"_s, u"framework"_s}, {u"supabase"_s, std::nullopt}};
        s.founderMessage = u"Happy to chat."_s;
        s.startupInsights
            = StartupInsights {u"Less busywork"_s, std::nullopt, u"Freemium"_s, u"Team leads"_s, u"1-5"_s};
    }
    s.description = QString::fromUtf8(descriptionOf(i));
    s.category = QString::fromLatin1(categories[i % 5]);
    s.revenue.last30Days = centsOf(i, 1).toDouble();
    s.revenue.mrr = centsOf(i, 2).toDouble();
    if (!sparse) {
        s.revenue.total = centsOf(i, 3).toDouble();
    }
    s.growth30d = -20 + i * 1.25;
    s.country = u"US"_s;
    s.paymentProvider = u"stripe"_s;
    s.targetAudience = u"B2B"_s;
    s.customers = i * 13;
    s.activeSubscriptions = i * 11;
    s.multiple = 3.2;
    s.onSale = i % 2 == 1;
    if (!sparse) {
        s.growthMRR30d = -5 + i * 0.5;
        s.xHandle = u"founder"_s + QString::number(i);
    }
    return s;
}

QByteArray listBody(int count, int first, qint64 total, qint64 page, bool hasMore, bool withMeta)
{
    QByteArray json = "{\"data\":[";
    for (int i = first; i < first + count; ++i) {
        if (i > first) {
            json += ',';
        }
        json += listStartupJson(i);
    }
    json += "]";
    if (withMeta) {
        json += ",\"meta\":{\"total\":" + QByteArray::number(total) + ",\"page\":" + QByteArray::number(page)
            + ",\"limit\":50,\"hasMore\":" + (hasMore ? "true" : "false")
            + ",\"totalPages\":" + QByteArray::number((total + 49) / 50) + "}";
    }
    return json + ",\"generatedAt\":\"2024-12-01T10:00:00Z\"}";
}

TrustMRRResponse listResponse(int count, int first, qint64 total, qint64 page, bool hasMore, bool withMeta)
{
    TrustMRRResponse response;
    for (int i = first; i < first + count; ++i) {
        response.data.append(listStartup(i));
    }
    if (withMeta) {
        response.meta = PaginationMeta {total, page, 50, hasMore};
    }
    return response;
}

QByteArray withLogoHost(QByteArray body, const QUrl& host)
{
    return body.replace("https://files.example.invalid", host.toEncoded());
}

} // namespace SampleStartups
