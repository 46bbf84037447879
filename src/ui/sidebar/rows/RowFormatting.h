#pragma once

#include "service/Startup.h"
#include "state/AnalysisQueue.h"

#include <QString>

#include <optional>

// The texts of a startup row in the sidebar, as pure functions of the record.
namespace RowFormatting {

// "30d: $1235" for 123456 cents: dollars rounded as printf's "%.0f" does; 0 when absent.
QString revenueLine(std::optional<double> last30DaysCents);

// "1." for the row at index 0.
QString positionLabel(qint64 index);

// What assistive technology reads for a row: name, growth, revenue.
QString accessibleText(const Startup& startup);

// What a row says of its startup in the window's analysis queue; the ends that are no news
// (stopped by the user, skipped as analysed already) say nothing.
enum class QueueMark { Waiting, Running, Done, Failed };
std::optional<QueueMark> queueMark(std::optional<AnalysisQueue::State> state);
// "排队中", "分析中", "已分析", "分析失败".
QString queueMarkText(QueueMark mark);
// "已保存分析": the row's mark of a startup the library keeps an analysis of, read aloud.
QString savedAnalysisText();

} // namespace RowFormatting
