#pragma once

#include <QByteArrayView>
#include <QString>

// The text inside the token reader's strings, taken only where Qt's parser reads it to the same
// characters.
namespace JsonText {

// The length of the escape at p (a backslash), or 0 for one the token reader leaves to Qt's parser.
int escapeLength(const uchar* p, const uchar* end);

// The length of the UTF-8 sequence whose lead byte (above 0x7f) is at p, or 0 when it is not valid.
int utf8Length(const uchar* p, const uchar* end);

// The text of a string's content that escapeLength() and utf8Length() have taken, as Qt's parser gives it.
QString unescaped(QByteArrayView raw);

} // namespace JsonText
