#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

// Qt's parser rounds every number to a double before a decoder sees it, and a double cannot tell
// -9223372036854775809 from -2^63 or 1.0000000000000001 from 1. Integer fields are therefore judged
// by their literal text, found by a scan of the (already validated) document.
namespace JsonNumbers {

// The number literals under one of the integer keys that Qt's parser does not keep exactly (a
// fraction, an exponent, more digits than surely fit), by their path in the document: \\x01 before
// each key (its UTF-8), \\x02 before each array index (see lookupKey() in the decoder). A plain
// literal is held exactly by the parser and has no entry.
struct Literals
{
    QHash<QByteArray, QByteArrayView> byPath;
    QSet<QByteArray> keys; // the keys that have an entry somewhere
};

Literals integerLiterals(QByteArrayView json);

// The exact value of a JSON number literal as a 64-bit integer, or why it is not one.
std::optional<qint64> integerFromLiteral(QByteArrayView literal, QString& whyNot);

} // namespace JsonNumbers
