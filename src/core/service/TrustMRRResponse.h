/*
 * Declares the decoded shapes of the service's answers: a page of startups with optional
 * pagination, and one startup in its envelope. Each compares memberwise through a defaulted ==,
 * and qHash overloads let them serve as hash keys; TrustMRRResponse is also a registered metatype.
 */
#pragma once

#include "service/Startup.h"

#include <QList>
#include <QMetaType>

#include <optional>

// The zeros are only defaults; the decoder requires every field.
struct PaginationMeta
{
    qint64 total = 0;
    qint64 page = 0;
    qint64 limit = 0;
    bool hasMore = false;

    friend bool operator==(const PaginationMeta&, const PaginationMeta&) = default;
};

// One page of the startup list.
struct TrustMRRResponse
{
    QList<Startup> data;
    std::optional<PaginationMeta> meta;

    friend bool operator==(const TrustMRRResponse&, const TrustMRRResponse&) = default;
};

// The enveloped form of a single startup.
struct SingleResponse
{
    Startup data;

    friend bool operator==(const SingleResponse&, const SingleResponse&) = default;
};

size_t qHash(const PaginationMeta& value, size_t seed = 0) noexcept;
size_t qHash(const TrustMRRResponse& value, size_t seed = 0) noexcept;
size_t qHash(const SingleResponse& value, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(TrustMRRResponse)
