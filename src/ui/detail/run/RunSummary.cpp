#include "detail/run/RunSummary.h"

#include <QLocale>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// The interface speaks Chinese whatever the system's locale: its digit grouping too.
QString number(qint64 value)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(value);
}

} // namespace

QString RunSummary::elapsed(std::chrono::milliseconds time)
{
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    if (seconds < 60) {
        return tr("%1 秒").arg(seconds);
    }
    return tr("%1 分 %2 秒").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString RunSummary::progress(AnalysisRun::Phase phase, std::chrono::milliseconds time)
{
    QString name;
    switch (phase) {
    case AnalysisRun::Phase::Connecting:
        name = tr("连接中");
        break;
    case AnalysisRun::Phase::LoadingModel:
        name = tr("加载模型中");
        break;
    case AnalysisRun::Phase::Reasoning:
        name = tr("思考中");
        break;
    case AnalysisRun::Phase::Writing:
        name = tr("撰写中");
        break;
    }
    return tr("%1 · %2").arg(name, elapsed(time));
}

QString RunSummary::waiting(AnalysisRun::Phase phase)
{
    if (phase == AnalysisRun::Phase::Connecting) {
        return tr("正在连接本地大模型...");
    }
    return tr("已连接，正在等待模型载入，首次载入可能需要半分钟到一分钟...");
}

QString RunSummary::mark(AnalysisRun::Ending ending, const QString& failureMessage)
{
    switch (ending) {
    case AnalysisRun::Ending::Finished:
        break;
    case AnalysisRun::Ending::Stopped:
        return tr("已停止");
    case AnalysisRun::Ending::CutAtLength:
        return tr("已达长度上限，回答不完整");
    case AnalysisRun::Ending::Failed:
        return failureMessage;
    }
    return {};
}

QString RunSummary::statistics(const AnalysisRun& run)
{
    if (!run.statistics) {
        return {};
    }
    const GenerateStatistics& figures = *run.statistics;
    const auto seconds = [](std::chrono::nanoseconds duration) {
        const double value = double(duration.count()) / 1e9;
        if (value < 1) {
            return tr("%1 毫秒").arg(qRound(value * 1000));
        }
        if (value < 60) {
            return tr("%1 秒").arg(value, 0, 'f', 1);
        }
        return elapsed(std::chrono::duration_cast<std::chrono::milliseconds>(duration));
    };
    QStringList parts;
    if (!run.model.isEmpty()) {
        parts.append(run.model);
    }
    if (figures.evalCount) {
        parts.append(tr("生成 %1 token").arg(number(*figures.evalCount)));
    }
    if (const std::optional<double> speed = figures.tokensPerSecond()) {
        parts.append(tr("%1 token/秒").arg(*speed, 0, 'f', 1));
    }
    if (figures.promptEvalCount) {
        parts.append(tr("提示 %1 token").arg(number(*figures.promptEvalCount)));
    }
    if (figures.loadDuration) {
        parts.append(tr("加载 %1").arg(seconds(*figures.loadDuration)));
    }
    if (figures.totalDuration) {
        parts.append(tr("总计 %1").arg(seconds(*figures.totalDuration)));
    }
    return parts.join(u" · "_s);
}

QString RunSummary::contextWarning(const AnalysisRun& run)
{
    const std::optional<int> context = run.options.contextLength;
    if (!run.statistics || !run.statistics->promptEvalCount || !context
        || *run.statistics->promptEvalCount < *context) {
        return {};
    }
    return tr("提示已占满上下文长度（%1 token），开头部分可能被截去；可在设置中调大上下文长度。")
        .arg(number(*context));
}
