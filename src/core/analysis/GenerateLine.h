#pragma once

#include "analysis/GenerateStatistics.h"

#include <QByteArrayView>
#include <QMetaType>
#include <QString>

#include <optional>

// What one line of a streamed generate (or chat) answer carries: the next pieces of the answer and of the
// model's reasoning, with the statistics when it is the final object; or the error the server
// reports instead.
struct GenerateLine
{
    enum class Kind { Chunk, Error };

    Kind kind = Kind::Chunk;
    QString text; // "response" of a chunk, or the error message
    QString thinking; // "thinking" of a chunk: reasoning the server keeps apart from the answer
    std::optional<GenerateStatistics> statistics; // the final object's ("done": true)

    friend bool operator==(const GenerateLine&, const GenerateLine&) = default;
};
// A read holds many lines: moved in memory as bytes, as its texts are, when their list grows.
Q_DECLARE_TYPEINFO(GenerateLine, Q_RELOCATABLE_TYPE);

// A line is a JSON object. A text member "response" or "thinking" gives a chunk (empty texts too);
// without either, a chat answer's "message" object gives one from its "content" and "thinking";
// without either, a text member "error" gives an error; without any of them, "done": true still
// gives an empty chunk for its statistics. Anything else (not JSON, not an object, none of these)
// gives nothing. Invalid UTF-8 is read as U+FFFD.
[[nodiscard]] std::optional<GenerateLine> parseGenerateLine(QByteArrayView line);
