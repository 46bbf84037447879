#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// Qt's parser rounds every number to a double before a decoder sees it, and a double cannot tell
// -9223372036854775809 from -2^63 or 1.0000000000000001 from 1. Integer fields are therefore judged
// by their literal text, found by a scan of the (already validated) document.
namespace JsonNumbers {

// The literal text of each number under one of the integer keys, by its path in the document:
// \x01 before each key, \x02 before each array index (see lookupKey() in the decoder).
using Literals = QHash<QString, QByteArrayView>;

Literals integerLiterals(QByteArrayView json);

// The exact value of a JSON number literal as a 64-bit integer, or why it is not one.
std::optional<qint64> integerFromLiteral(QByteArrayView literal, QString& whyNot);

} // namespace JsonNumbers
