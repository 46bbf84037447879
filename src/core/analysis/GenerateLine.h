#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// What one line of a streamed generate answer carries: the next piece of text, or the error the
// server reports instead of one.
struct GenerateLine
{
    enum class Kind { Chunk, Error };

    Kind kind = Kind::Chunk;
    QString text;

    friend bool operator==(const GenerateLine&, const GenerateLine&) = default;
};

// A line is a JSON object. Its text member "response" gives a chunk (an empty one too); without
// one, a text member "error" gives an error. Anything else (not JSON, not an object, neither
// member a text) gives nothing. Invalid UTF-8 is read as U+FFFD.
[[nodiscard]] std::optional<GenerateLine> parseGenerateLine(QByteArrayView line);
