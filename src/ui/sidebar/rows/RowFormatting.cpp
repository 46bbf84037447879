#include "sidebar/rows/RowFormatting.h"

#include "common/BidiIsolation.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace RowFormatting {

std::optional<QString> growthBadge(std::optional<double> growth30d)
{
    // 2^63 is the first value whose integer part no longer fits; NaN fails every comparison.
    constexpr double limit = 9223372036854775808.0;
    if (!growth30d || !(*growth30d > 0) || !(*growth30d < limit)) {
        return std::nullopt;
    }
    const auto whole = static_cast<qint64>(std::trunc(*growth30d));
    return u"+"_s + QString::number(whole) + u"%"_s;
}

QString revenueLine(std::optional<double> last30DaysCents)
{
    const double dollars = last30DaysCents.value_or(0.0) / 100.0;
    // The C library's own conversion, for its rounding of halves; "%.0f" has no decimal point or
    // grouping, so the locale does not enter.
    const int length = std::snprintf(nullptr, 0, "%.0f", dollars);
    QByteArray digits(std::max(length, 0) + 1, '\0');
    std::snprintf(digits.data(), static_cast<size_t>(digits.size()), "%.0f", dollars);
    digits.truncate(std::max(length, 0));
    return u"30d: $"_s + QString::fromLatin1(digits);
}

QString positionLabel(qint64 index)
{
    return QString::number(index + 1) + u"."_s;
}

QString accessibleText(const Startup& startup)
{
    QStringList parts {BidiIsolation::isolate(startup.name)};
    if (const std::optional<QString> badge = growthBadge(startup.growth30d)) {
        parts << QCoreApplication::translate("StartupListView", "增长 %1").arg(*badge);
    }
    parts << revenueLine(startup.revenue.last30Days);
    return parts.join(
        QCoreApplication::translate("StartupListView", "，", "between the parts of a row read aloud"));
}

} // namespace RowFormatting
