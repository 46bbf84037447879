#pragma once

#include "service/FetchResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a model on the server can do, from its POST /api/show answer, as far as the generate
// request depends on it.
struct ModelCapabilities
{
    QStringList capabilities; // as the server lists them: "completion", "thinking", "vision", ...
    // The values "think" takes: true and false, and named levels for a model that reasons at
    // a chosen effort. A model that takes only levels reasons at its default when given none.
    bool takesThinkTrue = true;
    bool takesThinkFalse = true;
    QStringList thinkLevels;
    QString defaultThinkLevel; // one of thinkLevels, or empty

    bool canThink() const { return capabilities.contains(QLatin1StringView("thinking")); }

    friend bool operator==(const ModelCapabilities&, const ModelCapabilities&) = default;
};

// Reads a /api/show answer. "capabilities" lists what the model does (a server too old to say
// gives an empty list); newer servers describe the "think" values under "thinking": {"values",
// "default"}. Without that, a model of the gpt-oss architecture takes the levels low, medium and
// high only.
[[nodiscard]] FetchResult<ModelCapabilities> decodeModelCapabilities(const QByteArray& body);
