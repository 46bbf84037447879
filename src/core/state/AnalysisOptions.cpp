/*
 * Builds the options sent with an analysis request: think() weighs the thinking setting against
 * the model's known abilities, and fromSettings() puts its result beside the numeric settings,
 * which it copies as they are.
 */
#include "state/AnalysisOptions.h"

using namespace Qt::StringLiterals;

namespace AnalysisOptions {

std::optional<QJsonValue> think(AppSettings::Thinking setting, const std::optional<ModelCapabilities>& model)
{
    if (setting == AppSettings::Thinking::Auto || !model || !model->canThink()) {
        return std::nullopt;
    }
    if (setting == AppSettings::Thinking::Off) {
        return model->takesThinkFalse ? std::optional(QJsonValue(false)) : std::nullopt;
    }
    if (model->takesThinkTrue || model->thinkLevels.isEmpty()) {
        return QJsonValue(true);
    }
    if (!model->defaultThinkLevel.isEmpty()) {
        return QJsonValue(model->defaultThinkLevel);
    }
    // When no default level is named, "medium" is used if offered, else the first listed level:
    // levels {low, high} send "low", and {low, medium, high} send "medium".
    return QJsonValue(model->thinkLevels.contains(u"medium"_s) ? u"medium"_s : model->thinkLevels.first());
}

GenerateOptions fromSettings(const AppSettings& settings, const std::optional<ModelCapabilities>& model)
{
    GenerateOptions options;
    options.think = think(settings.ollamaThinking(), model);
    options.contextLength = settings.ollamaContextLength();
    options.temperature = settings.ollamaTemperature();
    options.maxAnswerTokens = settings.ollamaMaxAnswerTokens();
    return options;
}

} // namespace AnalysisOptions
