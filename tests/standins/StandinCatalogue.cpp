#include "StandinCatalogue.h"

#include "SampleStartups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int inRangeCount = 140; // three pages of the first scan: 50, 50, 40
constexpr int aboveRangeCount = 15;

struct Named
{
    const char* name;
    const char* slug;
};

// Spread over the list; the rest is made from the stems and products below.
constexpr std::array specials {
    Named {"数据桥 DataBridge", "databridge"},
    Named {"小账本", "xiaozhangben"},
    Named {"简历通", "jianlitong"},
    Named {"出海助手", "chuhai-helper"},
    Named {"猫爪设计", "maozhua-design"},
    Named {"番茄计时", "fanqie-timer"},
    Named {"快译 QuickTranslate", "quicktranslate"},
    Named {"云剪辑", "yunjianji"},
    Named {"知识星河", "zhishi-xinghe"},
    Named {"码上部署", "mashang-deploy"},
    Named {"ペーパーボット", "paperbot"},
    Named {"Кодовая база", "kodovaya-baza"},
    Named {"Ørsted Forms", "orsted-forms"},
    Named {"Café Ledger", "cafe-ledger"},
    Named {"Launchpad 🚀", "launchpad"},
    Named {"A very long startup name that keeps going well past the width of the sidebar", "very-long-name"},
};

constexpr std::array stems {"Nimbus", "Quill", "Tally", "Lumen", "Sahara", "Pixel", "Orbit", "Maple",
    "Cobalt", "Fern", "Harbor", "Juniper", "Kite", "Lark", "Mosaic", "Nova", "Otter", "Pebble", "Quartz",
    "Ripple", "Sprout", "Tidal", "Umber", "Vela", "Willow", "Zephyr"};
constexpr std::array products {"Notes", "CRM", "Forms", "Invoice", "Analytics", "Scheduler"};

constexpr std::array audiences {"freelance designers", "two-person agencies", "indie hackers",
    "Shopify store owners", "dental clinics", "language teachers", "podcast hosts", "recruiters"};
constexpr std::array benefits {"send invoices that get paid on time", "turn meeting notes into tasks",
    "collect testimonials without chasing anyone", "schedule a week of posts in ten minutes",
    "see which marketing channel actually brings customers", "keep every client file in one place"};

QJsonValue stackOf(int k)
{
    const auto stack = [](std::initializer_list<const char*> slugs) {
        QJsonArray items;
        for (const char* slug : slugs) {
            items.append(
                QJsonObject {{u"slug"_s, QString::fromLatin1(slug)}, {u"category"_s, QJsonValue::Null}});
        }
        return items;
    };
    switch (k % 6) {
    case 0:
        return stack({"nextjs", "postgresql", "stripe", "vercel"});
    case 1:
        return stack({"laravel", "mysql", "paddle"});
    case 2:
        return stack({"rails", "redis", "sidekiq", "stripe"});
    case 3:
        return stack({"sveltekit", "sqlite"});
    case 4:
        return stack({"django", "postgresql", "celery", "openai"});
    default:
        return k % 12 == 5 ? QJsonArray() : stack({"flutter", "firebase", "revenuecat"});
    }
}

QJsonValue descriptionOf(int k, const QString& name)
{
    if (k % 9 == 4) {
        return QJsonValue::Null;
    }
    if (k % 23 == 11) {
        return QString();
    }
    const QString first = name + u" helps "_s + QString::fromLatin1(audiences[k % audiences.size()]) + u" "_s
        + QString::fromLatin1(benefits[k % benefits.size()]) + u"."_s;
    if (k % 9 == 7) {
        return first;
    }
    return QString(first
        + u" It connects to the tools they already use and sends one short weekly digest instead of a "
          "dozen notifications.\n\nNo setup call, no contract: sign up, import, done. 中文界面同样可用，"
          "支持微信和支付宝付款。"_s);
}

QJsonValue websiteOf(int k, const QString& slug)
{
    switch (k % 12) {
    case 4:
        return QString(u"www."_s + slug + u".example.com"_s); // no scheme
    case 9:
        return QJsonValue::Null;
    case 10:
        return k % 24 == 10 ? u"javascript:alert(document.cookie)"_s
                            : QString(u"ftp://files.example.com/"_s + slug);
    case 6:
        return QString(u"http://"_s + slug + u".example.org/"_s);
    default:
        return QString(u"https://www.example.com/"_s + slug);
    }
}

QJsonValue iconOf(int k, const QString& slug, const QUrl& logoBase)
{
    const QString base = logoBase.toString(QUrl::StripTrailingSlash) + u"/logos/"_s + slug;
    switch (k % 10) {
    case 0:
    case 3:
    case 6:
        return QString(base + u".png"_s);
    case 1:
    case 7:
        return QString(base + u".svg"_s);
    case 2:
    case 8:
        return QString(base + u".ico"_s);
    case 4:
        return QJsonValue::Null;
    case 5:
        return QString(base + u"-gone.png"_s); // not on the server
    default:
        return QString(base + u"-broken.png"_s); // bytes that are no image
    }
}

double cents(QRandomGenerator& random, double low, double high)
{
    const double whole = low + random.bounded(high - low);
    return std::round(whole) + random.bounded(100) / 100.0;
}

QJsonObject revenueOf(int k, QRandomGenerator& random)
{
    if (k == 11) {
        return {}; // a startup whose figures the service does not have
    }
    double last30Days = 0;
    if (k == 5) {
        last30Days = 0;
    } else if (k == 17) {
        last30Days = 100000; // exactly 1000 dollars: inside the initial range, on its edge
    } else if (k < inRangeCount) {
        last30Days = cents(random, 300, 99800);
    } else {
        last30Days = cents(random, 100100, 5000000);
    }
    const double mrr = std::round(last30Days * (0.85 + random.bounded(0.2)));
    return {{u"last30Days"_s, last30Days}, {u"mrr"_s, mrr},
        {u"total"_s, std::round(mrr * (4 + random.bounded(36)))}, {u"currency"_s, u"USD"_s}};
}

QJsonValue growthOf(int k, QRandomGenerator& random)
{
    const auto twoDecimals = [](double value) { return std::round(value * 100) / 100; };
    if (k % 7 == 2) {
        return QJsonValue::Null;
    }
    if (k % 13 == 0) {
        return 0;
    }
    if (k % 5 == 1) {
        return -twoDecimals(0.5 + random.bounded(44.5));
    }
    if (k % 17 == 3) {
        return twoDecimals(150 + random.bounded(750.0));
    }
    return twoDecimals(0.3 + random.bounded(64.7));
}

} // namespace

namespace StandinCatalogue {

double last30Days(const QJsonObject& startup)
{
    return startup.value(u"revenue"_s).toObject().value(u"last30Days"_s).toDouble(0);
}

QList<QJsonObject> startups(const QUrl& logoBase)
{
    QList<QJsonObject> all;
    int generated = 0;
    for (int k = 0; k < inRangeCount + aboveRangeCount; ++k) {
        // The fixture's record gives every field the app ignores or only reads in the prompt.
        QJsonObject startup = QJsonDocument::fromJson(SampleStartups::listStartupJson(k)).object();
        QString name;
        QString slug;
        if (k % 9 == 0 && k / 9 < static_cast<int>(specials.size())) {
            name = QString::fromUtf8(specials[k / 9].name);
            slug = QString::fromLatin1(specials[k / 9].slug);
        } else {
            const char* stem = stems[generated % stems.size()];
            const char* product = products[(generated / stems.size()) % products.size()];
            name = QString::fromLatin1(stem) + u' ' + QString::fromLatin1(product);
            slug = name.toLower().replace(u' ', u'-');
            ++generated;
        }
        QRandomGenerator random(static_cast<quint32>(k) + 1);
        startup[u"name"_s] = name;
        startup[u"slug"_s] = slug;
        startup[u"description"_s] = descriptionOf(k, name);
        startup[u"website"_s] = websiteOf(k, slug);
        startup[u"icon"_s] = iconOf(k, slug, logoBase);
        startup[u"revenue"_s] = revenueOf(k, random);
        startup[u"growth30d"_s] = growthOf(k, random);
        if (!startup.value(u"techStack"_s).isNull()) {
            startup[u"techStack"_s] = stackOf(k);
        }
        all.append(startup);
    }

    // The fixture's fullest record, as the detail endpoint knows it.
    QJsonObject full = QJsonDocument::fromJson(SampleStartups::detailBody()).object();
    full[u"icon"_s] = QString(logoBase.toString(QUrl::StripTrailingSlash) + u"/logos/brisklet.png"_s);
    full[u"website"_s] = u"https://www.example.com/brisklet"_s;
    all.append(full);

    std::stable_sort(all.begin(), all.end(),
        [](const QJsonObject& a, const QJsonObject& b) { return last30Days(a) > last30Days(b); });
    return all;
}

} // namespace StandinCatalogue
