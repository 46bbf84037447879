#include "service/JsonText.h"

namespace {

int hexDigit(uchar c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const uchar lower = c | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The four hex digits at p as a UTF-16 unit, or -1.
int hexUnit(const uchar* p, const uchar* end)
{
    if (end - p < 4) {
        return -1;
    }
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexDigit(p[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xd800 && unit <= 0xdbff;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xdc00 && unit <= 0xdfff;
}

} // namespace

namespace JsonText {

// The length of the escape at p, or 0 for one this reader does not take: escapes outside RFC 8259
// (which Qt reads as the character itself) and surrogates that are not in pairs.
int escapeLength(const uchar* p, const uchar* end)
{
    if (end - p < 2) {
        return 0;
    }
    switch (p[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        return 2;
    case 'u':
        break;
    default:
        return 0;
    }
    const int unit = hexUnit(p + 2, end);
    if (unit < 0 || isLowSurrogate(unit)) {
        return 0;
    }
    if (!isHighSurrogate(unit)) {
        return 6;
    }
    if (end - p < 12 || p[6] != '\\' || p[7] != 'u' || !isLowSurrogate(hexUnit(p + 8, end))) {
        return 0;
    }
    return 12;
}

// The length of the UTF-8 sequence whose lead byte (above 0x7f) is at p, or 0 when it is not valid:
// Qt's parser refuses overlong forms, surrogates and code points past U+10FFFF as well.
int utf8Length(const uchar* p, const uchar* end)
{
    const uchar lead = *p;
    const auto inRange
        = [p, end](qsizetype i, uchar low, uchar high) { return end - p > i && p[i] >= low && p[i] <= high; };
    if (lead >= 0xc2 && lead <= 0xdf) {
        return inRange(1, 0x80, 0xbf) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        const uchar low = lead == 0xe0 ? 0xa0 : 0x80;
        const uchar high = lead == 0xed ? 0x9f : 0xbf;
        return inRange(1, low, high) && inRange(2, 0x80, 0xbf) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        const uchar low = lead == 0xf0 ? 0x90 : 0x80;
        const uchar high = lead == 0xf4 ? 0x8f : 0xbf;
        return inRange(1, low, high) && inRange(2, 0x80, 0xbf) && inRange(3, 0x80, 0xbf) ? 4 : 0;
    }
    return 0;
}

// A string with escapes, decoded as Qt's parser does: an escape gives one UTF-16 unit, so a pair of
// surrogate escapes gives the pair.
QString unescaped(QByteArrayView raw)
{
    // Never more UTF-16 units than bytes.
    QString text(raw.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const uchar*>(raw.data());
    const uchar* const end = p + raw.size();
    while (p != end) {
        const uchar c = *p;
        if (c == '\\') {
            const uchar escaped = p[1];
            p += 2;
            switch (escaped) {
            case 'b':
                *out++ = 0x08;
                break;
            case 'f':
                *out++ = 0x0c;
                break;
            case 'n':
                *out++ = 0x0a;
                break;
            case 'r':
                *out++ = 0x0d;
                break;
            case 't':
                *out++ = 0x09;
                break;
            case 'u':
                *out++ = char16_t(hexUnit(p, end));
                p += 4;
                break;
            default:
                *out++ = escaped;
                break;
            }
        } else if (c < 0x80) {
            *out++ = c;
            ++p;
        } else if (c < 0xe0) {
            *out++ = char16_t(((c & 0x1f) << 6) | (p[1] & 0x3f));
            p += 2;
        } else if (c < 0xf0) {
            *out++ = char16_t(((c & 0x0f) << 12) | ((p[1] & 0x3f) << 6) | (p[2] & 0x3f));
            p += 3;
        } else {
            const char32_t point
                = ((c & 0x07) << 18) | ((p[1] & 0x3f) << 12) | ((p[2] & 0x3f) << 6) | (p[3] & 0x3f);
            *out++ = QChar::highSurrogate(point);
            *out++ = QChar::lowSurrogate(point);
            p += 4;
        }
    }
    text.truncate(out - begin);
    return text;
}

} // namespace JsonText
