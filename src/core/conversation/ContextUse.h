#pragma once

#include "analysis/GenerateStatistics.h"

#include <QtGlobal>

#include <optional>

// How much of the model's context a conversation uses after a reply: the tokens the server read
// and wrote for it against the context length the request set (or the model's own).
struct ContextUse
{
    // What the question field does about it.
    enum class Level {
        Room, // a quiet gauge
        Near, // from 75 %: the conversation is near the model's limit
        Full, // from 90 %: offer to start a new thread from the analysis
    };

    qint64 used = 0;
    qint64 limit = 0;

    double share() const { return limit > 0 ? double(used) / double(limit) : 0.0; }
    Level level() const;

    // Unknown when the server gave no counts or no limit is known.
    static std::optional<ContextUse> after(
        const std::optional<GenerateStatistics>& statistics, std::optional<qint64> contextLength);

    friend bool operator==(const ContextUse&, const ContextUse&) = default;
};
