#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Amounts are in cents.
struct Revenue
{
    std::optional<double> mrr;
    std::optional<double> last30Days;
    std::optional<double> total;

    friend bool operator==(const Revenue&, const Revenue&) = default;
};

struct TechItem
{
    QString slug;
    std::optional<QString> category;

    friend bool operator==(const TechItem&, const TechItem&) = default;
};

struct StartupInsights
{
    std::optional<QString> valueProposition;
    std::optional<QString> problemSolved;
    std::optional<QString> pricingModel;
    std::optional<QString> targetPersona;
    std::optional<QString> teamSize;

    friend bool operator==(const StartupInsights&, const StartupInsights&) = default;
};

// A startup's identity is its slug; equality compares every field.
struct Startup
{
    QString name;
    QString slug;
    std::optional<QString> icon;
    std::optional<QString> description;
    std::optional<QString> website;
    std::optional<QString> category;
    std::optional<QString> foundedDate;
    Revenue revenue;
    std::optional<double> growth30d;
    std::optional<double> askingPrice;
    std::optional<QList<TechItem>> techStack;
    std::optional<QString> founderMessage;
    std::optional<qint64> xFollowerCount;
    std::optional<QString> xFounderName;
    std::optional<StartupInsights> startupInsights;
    // Figures the detail pane and the list's export show; the service may leave any of them out.
    std::optional<QString> country;
    std::optional<QString> paymentProvider;
    std::optional<QString> targetAudience;
    std::optional<qint64> customers;
    std::optional<qint64> activeSubscriptions;
    std::optional<double> growthMRR30d; // percent, as growth30d
    std::optional<double> multiple; // asking price over a year's revenue
    std::optional<bool> onSale;
    std::optional<QString> xHandle; // the founder's, as sent: not checked

    friend bool operator==(const Startup&, const Startup&) = default;
};

size_t qHash(const Revenue& value, size_t seed = 0) noexcept;
size_t qHash(const TechItem& value, size_t seed = 0) noexcept;
size_t qHash(const StartupInsights& value, size_t seed = 0) noexcept;
size_t qHash(const Startup& value, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Startup)
