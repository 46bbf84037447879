#pragma once

#include <QHashFunctions>
#include <QList>

#include <optional>

// Hash building blocks for the records: std::optional has no qHash, and doubles must hash
// so that values that compare equal (0.0 and -0.0) hash equally.
namespace RecordHash {

inline size_t combine(size_t seed, size_t hash) noexcept
{
    return seed ^ (hash + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

inline size_t ofDouble(double value, size_t seed) noexcept
{
    return qHash(value == 0.0 ? 0.0 : value, seed);
}

template<class T>
size_t of(const T& value, size_t seed) noexcept
{
    if constexpr (std::is_same_v<T, double>) {
        return ofDouble(value, seed);
    } else {
        return qHash(value, seed);
    }
}

template<class T>
size_t of(const QList<T>& values, size_t seed) noexcept
{
    size_t hash = combine(seed, static_cast<size_t>(values.size()));
    for (const T& value : values) {
        hash = combine(hash, of(value, seed));
    }
    return hash;
}

template<class T>
size_t of(const std::optional<T>& value, size_t seed) noexcept
{
    return value ? combine(1, of(*value, seed)) : combine(0, seed);
}

template<class... Fields>
size_t fields(size_t seed, const Fields&... values) noexcept
{
    size_t hash = seed;
    ((hash = combine(hash, of(values, seed))), ...);
    return hash;
}

} // namespace RecordHash
