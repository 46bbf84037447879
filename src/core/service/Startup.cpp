#include "service/Startup.h"

#include "service/TrustMRRResponse.h"

#include <QHashFunctions>
#include <QList>

#include <optional>
#include <type_traits>

// Hash building blocks for the records: std::optional has no qHash, and doubles must hash
// so that values that compare equal (0.0 and -0.0) hash equally.
namespace {

size_t combine(size_t seed, size_t hash) noexcept
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

size_t ofDouble(double value, size_t seed) noexcept
{
    return qHash(value == 0.0 ? 0.0 : value, seed);
}

template<class T>
size_t hashOf(const T& value, size_t seed) noexcept
{
    if constexpr (std::is_same_v<T, double>) {
        return ofDouble(value, seed);
    } else {
        return qHash(value, seed);
    }
}

template<class T>
size_t hashOf(const QList<T>& values, size_t seed) noexcept
{
    size_t hash = combine(seed, static_cast<size_t>(values.size()));
    for (const T& value : values) {
        hash = combine(hash, hashOf(value, seed));
    }
    return hash;
}

template<class T>
size_t hashOf(const std::optional<T>& value, size_t seed) noexcept
{
    return value ? combine(1, hashOf(*value, seed)) : combine(0, seed);
}

template<class... Fields>
size_t hashFields(size_t seed, const Fields&... values) noexcept
{
    size_t hash = seed;
    ((hash = combine(hash, hashOf(values, seed))), ...);
    return hash;
}

} // namespace

size_t qHash(const Revenue& value, size_t seed) noexcept
{
    return hashFields(seed, value.mrr, value.last30Days, value.total);
}

size_t qHash(const TechItem& value, size_t seed) noexcept
{
    return hashFields(seed, value.slug, value.category);
}

size_t qHash(const StartupInsights& value, size_t seed) noexcept
{
    return hashFields(seed, value.valueProposition, value.problemSolved, value.pricingModel,
        value.targetPersona, value.teamSize);
}

size_t qHash(const Startup& value, size_t seed) noexcept
{
    return hashFields(seed, value.name, value.slug, value.icon, value.description, value.website,
        value.category, value.foundedDate, value.revenue, value.growth30d, value.askingPrice, value.techStack,
        value.founderMessage, value.xFollowerCount, value.xFounderName, value.startupInsights, value.country,
        value.paymentProvider, value.targetAudience, value.customers, value.activeSubscriptions,
        value.growthMRR30d, value.multiple, value.onSale, value.xHandle);
}

size_t qHash(const PaginationMeta& value, size_t seed) noexcept
{
    return hashFields(seed, value.total, value.page, value.limit, value.hasMore);
}

size_t qHash(const TrustMRRResponse& value, size_t seed) noexcept
{
    return hashFields(seed, value.data, value.meta);
}

size_t qHash(const SingleResponse& value, size_t seed) noexcept
{
    return hashFields(seed, value.data);
}
