#include "analysis/GenerateLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

std::optional<GenerateLine> parseGenerateLine(QByteArrayView line)
{
    // The JSON reader refuses invalid UTF-8 outright; a round trip through QString turns it into
    // U+FFFD so one bad byte costs a character, not the whole chunk.
    const QByteArray bytes = line.isValidUtf8() ? QByteArray::fromRawData(line.data(), line.size())
                                                : QString::fromUtf8(line).toUtf8();

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();

    if (const QJsonValue response = object.value("response"_L1); response.isString())
        return GenerateLine {GenerateLine::Kind::Chunk, response.toString()};
    if (const QJsonValue error = object.value("error"_L1); error.isString())
        return GenerateLine {GenerateLine::Kind::Error, error.toString()};
    return std::nullopt;
}
