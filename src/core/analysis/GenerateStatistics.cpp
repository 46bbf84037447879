/*
 * Converts the counts and durations of the model server's final object between GenerateStatistics
 * and JSON. fromJson passes each figure through wholeNumber, so a missing, non-numeric, negative,
 * fractional or too large value becomes absent. toJson writes only what is present, durations as
 * integer nanoseconds, so statistics read by fromJson come back the same through toJson and
 * fromJson.
 */
#include "analysis/GenerateStatistics.h"

#include <QJsonValue>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A count or a duration in nanoseconds: a whole number, not negative, that a double holds exactly.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    // Only JSON numbers count: a count sent as the string "12" is absent.
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated range test also rejects NaN. 9.0e15 lies below 2^53, where every whole double is
    // exact, so the cast loses nothing; 1.5 fails the floor test and -1 the range.
    if (!(number >= 0 && number <= 9.0e15) || std::floor(number) != number)
        return std::nullopt;
    return qint64(number);
}

std::optional<std::chrono::nanoseconds> duration(const QJsonValue& value)
{
    const std::optional<qint64> nanoseconds = wholeNumber(value);
    return nanoseconds ? std::optional(std::chrono::nanoseconds(*nanoseconds)) : std::nullopt;
}

void put(QJsonObject& object, QLatin1StringView key, const std::optional<qint64>& count)
{
    if (count)
        object.insert(key, *count);
}

void put(QJsonObject& object, QLatin1StringView key, const std::optional<std::chrono::nanoseconds>& time)
{
    if (time)
        object.insert(key, qint64(time->count()));
}

} // namespace

QJsonObject GenerateStatistics::toJson() const
{
    QJsonObject object;
    // An empty reason is left out, and fromJson reads a missing one back as empty.
    if (!doneReason.isEmpty())
        object.insert("done_reason"_L1, doneReason);
    put(object, "prompt_eval_count"_L1, promptEvalCount);
    put(object, "eval_count"_L1, evalCount);
    put(object, "prompt_eval_duration"_L1, promptEvalDuration);
    put(object, "eval_duration"_L1, evalDuration);
    put(object, "load_duration"_L1, loadDuration);
    put(object, "total_duration"_L1, totalDuration);
    return object;
}

GenerateStatistics GenerateStatistics::fromJson(const QJsonObject& object)
{
    GenerateStatistics statistics;
    // A missing or non-string reason reads as empty.
    statistics.doneReason = object.value("done_reason"_L1).toString();
    statistics.promptEvalCount = wholeNumber(object.value("prompt_eval_count"_L1));
    statistics.evalCount = wholeNumber(object.value("eval_count"_L1));
    statistics.promptEvalDuration = duration(object.value("prompt_eval_duration"_L1));
    statistics.evalDuration = duration(object.value("eval_duration"_L1));
    statistics.loadDuration = duration(object.value("load_duration"_L1));
    statistics.totalDuration = duration(object.value("total_duration"_L1));
    return statistics;
}
