#include "analysis/ModelCapabilities.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

FetchResult<ModelCapabilities> decodeModelCapabilities(const QByteArray& body)
{
    using Result = FetchResult<ModelCapabilities>;
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return Result::failure(FetchError::Kind::Decoding, error.errorString());
    if (!document.isObject())
        return Result::failure(FetchError::Kind::Decoding, u"not an object"_s);
    const QJsonObject object = document.object();

    ModelCapabilities result;
    for (const auto& capability : object.value("capabilities"_L1).toArray()) {
        if (capability.isString())
            result.capabilities.append(capability.toString());
    }

    const QJsonObject thinking = object.value("thinking"_L1).toObject();
    const QJsonArray values = thinking.value("values"_L1).toArray();
    if (!values.isEmpty()) {
        result.takesThinkTrue = values.contains(QJsonValue(true));
        result.takesThinkFalse = values.contains(QJsonValue(false));
        for (const auto& value : values) {
            if (value.isString() && !result.thinkLevels.contains(value.toString()))
                result.thinkLevels.append(value.toString());
        }
        const QString level = thinking.value("default"_L1).toString();
        if (result.thinkLevels.contains(level))
            result.defaultThinkLevel = level;
    } else if (object.value("model_info"_L1).toObject().value("general.architecture"_L1) == u"gptoss"_s) {
        // Servers that do not describe the values yet: this family reasons at a level, always.
        result.takesThinkTrue = false;
        result.takesThinkFalse = false;
        result.thinkLevels = {u"low"_s, u"medium"_s, u"high"_s};
        result.defaultThinkLevel = u"medium"_s;
    }
    return Result::success(result);
}
