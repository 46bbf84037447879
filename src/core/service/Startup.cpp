#include "service/Startup.h"

#include "service/TrustMRRResponse.h"

size_t qHash(const Revenue& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.mrr, value.last30Days, value.total);
}

size_t qHash(const TechItem& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.slug, value.category);
}

size_t qHash(const StartupInsights& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.valueProposition, value.problemSolved, value.pricingModel,
        value.targetPersona, value.teamSize);
}

size_t qHash(const Startup& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.name, value.slug, value.icon, value.description, value.website,
        value.category, value.foundedDate, value.revenue, value.growth30d, value.askingPrice, value.techStack,
        value.founderMessage, value.xFollowerCount, value.xFounderName, value.startupInsights);
}

size_t qHash(const PaginationMeta& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.total, value.page, value.limit, value.hasMore);
}

size_t qHash(const TrustMRRResponse& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.data, value.meta);
}

size_t qHash(const SingleResponse& value, size_t seed) noexcept
{
    return RecordHash::fields(seed, value.data);
}
