#pragma once

#include "service/Startup.h"

#include <QString>

#include <optional>

// The texts of a startup row in the sidebar, as pure functions of the record.
namespace RowFormatting {

// "+12%" for 12.9: the integer part truncated toward zero. Nothing for a value that is not
// greater than 0, not a number, infinite or too large for 64 bits.
std::optional<QString> growthBadge(std::optional<double> growth30d);

// "30d: $1235" for 123456 cents: dollars rounded as printf's "%.0f" does; 0 when absent.
QString revenueLine(std::optional<double> last30DaysCents);

// "1." for the row at index 0.
QString positionLabel(qint64 index);

// What assistive technology reads for a row: name, growth, revenue.
QString accessibleText(const Startup& startup);

} // namespace RowFormatting
