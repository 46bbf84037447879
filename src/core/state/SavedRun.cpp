#include "state/SavedRun.h"

#include "analysis/GenerateStatistics.h"
#include "state/AnalysisFailure.h"

#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace SavedRun {

namespace {

QJsonObject optionsJson(const GenerateOptions& options)
{
    QJsonObject object;
    if (options.think) {
        object.insert("think"_L1, *options.think);
    }
    if (options.contextLength) {
        object.insert("num_ctx"_L1, *options.contextLength);
    }
    if (options.temperature) {
        object.insert("temperature"_L1, *options.temperature);
    }
    if (options.maxAnswerTokens) {
        object.insert("num_predict"_L1, *options.maxAnswerTokens);
    }
    return object;
}

GenerateOptions optionsFrom(const QJsonObject& object)
{
    GenerateOptions options;
    if (object.contains("think"_L1)) {
        options.think = object.value("think"_L1);
    }
    if (const QJsonValue context = object.value("num_ctx"_L1); context.isDouble()) {
        options.contextLength = context.toInt();
    }
    if (const QJsonValue temperature = object.value("temperature"_L1); temperature.isDouble()) {
        options.temperature = temperature.toDouble();
    }
    if (const QJsonValue limit = object.value("num_predict"_L1); limit.isDouble()) {
        options.maxAnswerTokens = limit.toInt();
    }
    return options;
}

std::optional<AnalysisRun::Ending> endingOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Running:
        return std::nullopt;
    case RunOutcome::Finished:
        return AnalysisRun::Ending::Finished;
    case RunOutcome::Stopped:
        return AnalysisRun::Ending::Stopped;
    case RunOutcome::CutAtLimit:
        return AnalysisRun::Ending::CutAtLength;
    case RunOutcome::Failed:
        return AnalysisRun::Ending::Failed;
    }
    return AnalysisRun::Ending::Failed;
}

} // namespace

RunSettings settings(const AnalysisRun& run)
{
    return RunSettings {
        run.model, run.language, AppSettings::thinkingName(run.thinking), optionsJson(run.options)};
}

RunStart start(const AnalysisRun& run)
{
    return RunStart {run.record, settings(run), run.startedAt};
}

RunOutcome outcome(AnalysisRun::Ending ending)
{
    switch (ending) {
    case AnalysisRun::Ending::Finished:
        return RunOutcome::Finished;
    case AnalysisRun::Ending::CutAtLength:
        return RunOutcome::CutAtLimit;
    case AnalysisRun::Ending::Stopped:
        return RunOutcome::Stopped;
    case AnalysisRun::Ending::Failed:
        return RunOutcome::Failed;
    }
    return RunOutcome::Failed;
}

QString failure(const AnalysisRun& run)
{
    return run.ending == AnalysisRun::Ending::Failed ? run.failureCause : QString();
}

QJsonObject statistics(const AnalysisRun& run)
{
    return run.statistics ? run.statistics->toJson() : QJsonObject();
}

AnalysisRun fromSaved(const SavedAnalysis& saved)
{
    const AnalysisVersion& version = saved.version;
    AnalysisRun run;
    run.record = saved.record;
    run.model = version.settings.model;
    run.language = version.settings.language;
    run.thinking = AppSettings::thinkingFromName(version.settings.reasoning);
    run.options = optionsFrom(version.settings.options);
    run.answer = saved.answer;
    run.reasoning = saved.reasoning;
    if (!version.statistics.isEmpty()) {
        run.statistics = GenerateStatistics::fromJson(version.statistics);
    }
    run.phase = saved.answer.isEmpty() ? AnalysisRun::Phase::Reasoning : AnalysisRun::Phase::Writing;
    run.ending = endingOf(version.outcome);
    if (run.ending == AnalysisRun::Ending::Failed) {
        run.failureMessage = saved.answer.isEmpty() && saved.reasoning.isEmpty()
            ? AnalysisFailure::message()
            : AnalysisFailure::midwayMessage();
        run.failureCause = version.failure;
    }
    run.startedAt = version.createdAt;
    run.endedAt = version.savedAt;
    run.savedId = version.id;
    return run;
}

} // namespace SavedRun
