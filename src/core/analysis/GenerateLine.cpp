#include "analysis/GenerateLine.h"

#include "analysis/FastLineReader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace {

// The line with every byte order mark inside a text written as an escape, which Qt's parser
// keeps. A mark that is itself escaped stays as it is, so an invalid line stays invalid.
QByteArray withEscapedMarks(QByteArray line)
{
    const QByteArrayView mark("\xef\xbb\xbf");
    if (!line.contains(mark))
        return line;
    QByteArray escaped;
    escaped.reserve(line.size() + 16);
    bool inText = false;
    bool afterBackslash = false;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (inText && !afterBackslash && QByteArrayView(line).sliced(at).startsWith(mark)) {
            escaped += "\\ufeff";
            at += mark.size() - 1;
            continue;
        }
        const char byte = line[at];
        escaped += byte;
        if (afterBackslash)
            afterBackslash = false;
        else if (inText && byte == '\\')
            afterBackslash = true;
        else if (byte == '"')
            inText = !inText;
    }
    return escaped;
}

std::optional<GenerateLine> parseWithQt(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    QJsonValue response = object.value("response"_L1);
    QJsonValue thinking = object.value("thinking"_L1);
    // A chat answer's texts are those of its message.
    if (!response.isString() && !thinking.isString()) {
        const QJsonObject message = object.value("message"_L1).toObject();
        response = message.value("content"_L1);
        thinking = message.value("thinking"_L1);
    }
    const QJsonValue error = object.value("error"_L1);
    GenerateLine line;
    if (object.value("done"_L1) == QJsonValue(true))
        line.statistics = GenerateStatistics::fromJson(object);
    if (response.isString() || thinking.isString()) {
        line.text = response.toString();
        line.thinking = thinking.toString();
        return line;
    }
    if (error.isString())
        return GenerateLine {GenerateLine::Kind::Error, error.toString(), {}, {}};
    if (line.statistics)
        return line;
    return std::nullopt;
}

} // namespace

std::optional<GenerateLine> parseGenerateLine(QByteArrayView line)
{
    // The JSON reader refuses invalid UTF-8 outright; a round trip through QString turns it into
    // U+FFFD so one bad byte costs a character, not the whole chunk.
    if (!line.isValidUtf8())
        return parseWithQt(withEscapedMarks(FastLineReader::utf8Text(line).toUtf8()));

    std::optional<GenerateLine> result;
    if (FastLineReader::read(line, result) == FastLineReader::Result::Sure)
        return result;
    return parseWithQt(withEscapedMarks(line.toByteArray()));
}
