#include "conversation/ContextUse.h"

ContextUse::Level ContextUse::level() const
{
    // In whole tokens, so a limit's exact three quarters counts as near.
    if (used * 10 >= limit * 9) {
        return Level::Full;
    }
    return used * 4 >= limit * 3 ? Level::Near : Level::Room;
}

std::optional<ContextUse> ContextUse::after(
    const std::optional<GenerateStatistics>& statistics, std::optional<qint64> contextLength)
{
    if (!statistics || !contextLength || *contextLength <= 0
        || (!statistics->promptEvalCount && !statistics->evalCount)) {
        return std::nullopt;
    }
    return ContextUse {
        statistics->promptEvalCount.value_or(0) + statistics->evalCount.value_or(0), *contextLength};
}
