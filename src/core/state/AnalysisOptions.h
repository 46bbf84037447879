#pragma once

#include "analysis/GenerateRequest.h"
#include "analysis/ModelCapabilities.h"
#include "settings/AppSettings.h"

#include <QJsonValue>

#include <optional>

// What an analysis asks of the model beyond the prompt.
namespace AnalysisOptions {

// The "think" value for the setting and what the model can do. A model that cannot reason, or
// whose abilities are not known, never gets the field (servers refuse it for such a model); "on"
// gives a model that takes only levels its default level; "off" is left out for a model that
// cannot stop reasoning.
std::optional<QJsonValue> think(AppSettings::Thinking setting, const std::optional<ModelCapabilities>& model);

// The options of an analysis with these settings: think as above, the context length, and the
// temperature and the longest answer when they are set.
GenerateOptions fromSettings(const AppSettings& settings, const std::optional<ModelCapabilities>& model);

} // namespace AnalysisOptions
