#pragma once

#include <QJsonObject>
#include <QString>

#include <chrono>
#include <optional>

// What the model server says of a finished answer in its final object. Each figure is absent when
// the server did not send it (or sent something that is not a count or a duration).
struct GenerateStatistics
{
    QString doneReason; // "stop", "length", ...; empty when not given
    std::optional<qint64> promptEvalCount; // tokens of the prompt the model read
    std::optional<qint64> evalCount; // tokens it wrote, reasoning included
    std::optional<std::chrono::nanoseconds> promptEvalDuration;
    std::optional<std::chrono::nanoseconds> evalDuration;
    std::optional<std::chrono::nanoseconds> loadDuration;
    std::optional<std::chrono::nanoseconds> totalDuration;

    // Written tokens per second, when both figures are there and the time is not zero.
    std::optional<double> tokensPerSecond() const
    {
        if (!evalCount || !evalDuration || evalDuration->count() <= 0)
            return std::nullopt;
        return double(*evalCount) * 1e9 / double(evalDuration->count());
    }

    // The answer ended at the length limit (the context or the number of tokens to predict).
    bool isCutAtLength() const { return doneReason == QLatin1StringView("length"); }

    // The figures under the server's own names ("eval_count", "eval_duration" in nanoseconds, ...),
    // as the final object carries them; what is absent is left out. fromJson() reads them back and
    // takes only whole, non-negative numbers.
    QJsonObject toJson() const;
    static GenerateStatistics fromJson(const QJsonObject& object);

    friend bool operator==(const GenerateStatistics&, const GenerateStatistics&) = default;
};
