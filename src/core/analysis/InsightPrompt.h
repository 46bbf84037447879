#pragma once

#include "service/Startup.h"

#include <QString>

// The prompt the local model gets for one startup: English when `language` is exactly "en",
// Chinese otherwise.
[[nodiscard]] QString buildInsightPrompt(const Startup& startup, const QString& language);

// The shortest decimal that reads back as the same double, with at least one digit after the
// point (1500 -> "1500.0"); exponent form only from 1e16 up and below 1e-4. Independent of locale.
[[nodiscard]] QString formatPromptNumber(double value);
