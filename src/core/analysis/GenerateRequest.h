#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// What a generate request asks of the model beyond the prompt. Each value is sent only when
// present; absent ones leave the server's (or the model's) own default.
struct GenerateOptions
{
    std::optional<QJsonValue> think; // "think": true, false or a level such as "medium"
    std::optional<int> contextLength; // options.num_ctx, in tokens
    std::optional<double> temperature; // options.temperature
    std::optional<int> maxAnswerTokens {}; // options.num_predict: where the server cuts the answer

    friend bool operator==(const GenerateOptions&, const GenerateOptions&) = default;
};

struct GenerateRequest
{
    QString model;
    QString prompt;
    GenerateOptions options;
};
