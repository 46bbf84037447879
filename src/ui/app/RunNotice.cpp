/*
 * Turns ended analyses into desktop notice texts: forRun yields one only for a run that ended on
 * its own and lasted past longRunMs, while forQueue always yields one, summing the queue's counts.
 */
#include "app/RunNotice.h"

#include "state/AnalysisQueue.h"
#include "state/AnalysisRun.h"

std::optional<RunNotice> RunNotice::forRun(const AnalysisRun& run)
{
    // No ending yet means the run is still going, and a run of exactly 20000 ms gets no notice,
    // since the bound is inclusive.
    if (!run.ending || *run.ending == AnalysisRun::Ending::Stopped
        || run.startedAt.msecsTo(run.endedAt) <= longRunMs) {
        return std::nullopt;
    }
    if (*run.ending == AnalysisRun::Ending::Failed) {
        return RunNotice {tr("%1 的分析失败").arg(run.record.name), run.failureMessage};
    }
    return RunNotice {tr("%1 的分析已完成").arg(run.record.name), tr("可以回到 Quarnel 阅读分析了。")};
}

RunNotice RunNotice::forQueue(const AnalysisQueue& queue)
{
    using State = AnalysisQueue::State;
    QString body = tr("完成 %1 个").arg(queue.count(State::Done));
    if (const qsizetype failed = queue.count(State::Failed)) {
        body += tr("，失败 %1 个").arg(failed);
    }
    if (const qsizetype skipped = queue.count(State::Skipped)) {
        body += tr("，%1 个已有分析而跳过").arg(skipped);
    }
    if (const qsizetype cancelled = queue.cancelledCount()) {
        return RunNotice {tr("已取消，%1 项未分析").arg(cancelled), body};
    }
    return RunNotice {tr("分析队列已完成"), body};
}
