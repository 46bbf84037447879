#pragma once

#include "analysis/GenerateLine.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// A one-pass reader for the usual line: a JSON object whose "response", "thinking" or "error"
// member is wanted. It checks the whole line against the JSON grammar but answers only when it is sure;
// anything unusual (escaped member names, repeated members, lone surrogates, deep nesting, extreme
// numbers, invalid JSON) is left to Qt's parser, which then decides.
namespace FastLineReader {

enum class Result { Sure, Unsure };

// The line read, or Unsure when Qt's parser must decide.
Result read(QByteArrayView line, std::optional<GenerateLine>& result);

// UTF-8 text as it stands. QString::fromUtf8 and Qt's JSON parser drop a byte order mark at the
// start of a text, but in a model's piece U+FEFF is a character of the answer.
QString utf8Text(QByteArrayView bytes);

} // namespace FastLineReader
