#include "sidebar/rows/RowFormatting.h"

#include "common/BidiIsolation.h"
#include "detail/figures/FigureFormatting.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace RowFormatting {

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
    if (const std::optional<FigureFormatting::GrowthText> growth
        = FigureFormatting::growthText(startup.growth30d)) {
        parts << QCoreApplication::translate("StartupListView", "增长 %1").arg(growth->text);
    }
    parts << revenueLine(startup.revenue.last30Days);
    return parts.join(
        QCoreApplication::translate("StartupListView", "，", "between the parts of a row read aloud"));
}

std::optional<QueueMark> queueMark(std::optional<AnalysisQueue::State> state)
{
    using State = AnalysisQueue::State;
    if (!state) {
        return std::nullopt;
    }
    switch (*state) {
    case State::Waiting:
        return QueueMark::Waiting;
    case State::Running:
        return QueueMark::Running;
    case State::Done:
        return QueueMark::Done;
    case State::Failed:
        return QueueMark::Failed;
    case State::Stopped:
    case State::Skipped:
        break;
    }
    return std::nullopt;
}

QString queueMarkText(QueueMark mark)
{
    switch (mark) {
    case QueueMark::Waiting:
        return QCoreApplication::translate("StartupListView", "排队中");
    case QueueMark::Running:
        return QCoreApplication::translate("StartupListView", "分析中");
    case QueueMark::Done:
        return QCoreApplication::translate("StartupListView", "已分析");
    case QueueMark::Failed:
        return QCoreApplication::translate("StartupListView", "分析失败");
    }
    return {};
}

QString savedAnalysisText()
{
    return QCoreApplication::translate("StartupListView", "已保存分析");
}

} // namespace RowFormatting
