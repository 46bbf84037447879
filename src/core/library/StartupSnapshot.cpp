#include "library/StartupSnapshot.h"

#include "service/StartupJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

template<class T>
void put(QJsonObject& object, QLatin1StringView key, const std::optional<T>& value)
{
    if (value) {
        object.insert(key, *value);
    }
}

QJsonObject revenueJson(const Revenue& revenue)
{
    QJsonObject object;
    put(object, "mrr"_L1, revenue.mrr);
    put(object, "last30Days"_L1, revenue.last30Days);
    put(object, "total"_L1, revenue.total);
    return object;
}

QJsonArray techStackJson(const QList<TechItem>& items)
{
    QJsonArray array;
    for (const TechItem& item : items) {
        QJsonObject object {{"slug"_L1, item.slug}};
        put(object, "category"_L1, item.category);
        array.append(object);
    }
    return array;
}

QJsonObject insightsJson(const StartupInsights& insights)
{
    QJsonObject object;
    put(object, "valueProposition"_L1, insights.valueProposition);
    put(object, "problemSolved"_L1, insights.problemSolved);
    put(object, "pricingModel"_L1, insights.pricingModel);
    put(object, "targetPersona"_L1, insights.targetPersona);
    put(object, "teamSize"_L1, insights.teamSize);
    return object;
}

} // namespace

namespace StartupSnapshot {

QByteArray toJson(const Startup& record)
{
    QJsonObject object {{"name"_L1, record.name}, {"slug"_L1, record.slug}};
    put(object, "icon"_L1, record.icon);
    put(object, "description"_L1, record.description);
    put(object, "website"_L1, record.website);
    put(object, "category"_L1, record.category);
    put(object, "foundedDate"_L1, record.foundedDate);
    object.insert("revenue"_L1, revenueJson(record.revenue));
    put(object, "growth30d"_L1, record.growth30d);
    put(object, "askingPrice"_L1, record.askingPrice);
    if (record.techStack) {
        object.insert("techStack"_L1, techStackJson(*record.techStack));
    }
    put(object, "founderMessage"_L1, record.founderMessage);
    put(object, "xFollowerCount"_L1, record.xFollowerCount);
    put(object, "xFounderName"_L1, record.xFounderName);
    if (record.startupInsights) {
        object.insert("startupInsights"_L1, insightsJson(*record.startupInsights));
    }
    put(object, "country"_L1, record.country);
    put(object, "paymentProvider"_L1, record.paymentProvider);
    put(object, "targetAudience"_L1, record.targetAudience);
    put(object, "customers"_L1, record.customers);
    put(object, "activeSubscriptions"_L1, record.activeSubscriptions);
    put(object, "growthMRR30d"_L1, record.growthMRR30d);
    put(object, "multiple"_L1, record.multiple);
    put(object, "onSale"_L1, record.onSale);
    put(object, "xHandle"_L1, record.xHandle);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

DecodeResult<Startup> fromJson(const QByteArray& json)
{
    return decodeStartup(json);
}

} // namespace StartupSnapshot
