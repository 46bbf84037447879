#include "service/JsonTokens.h"

#include "service/JsonText.h"

#include <QtEndian>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

using Token = JsonTokens::Token;
using Kind = JsonTokens::Kind;

// Offsets are 32-bit; a page is far below this, and anything larger is left to Qt's parser.
constexpr qsizetype maxSize = qsizetype(1) << 28;

// A literal without exponent this long or shorter cannot overflow or underflow a double.
constexpr qsizetype plainNumberSize = 300;

constexpr quint64 ones = 0x0101010101010101ULL;
constexpr quint64 highs = 0x8080808080808080ULL;

// The high bit of the lowest zero byte is set; bytes above it may be flagged too, never below.
constexpr quint64 zeroBytes(quint64 word)
{
    return (word - ones) & ~word & highs;
}

// Flags, eight bytes at a time, the bytes that end a plain run in a string: a quote, a backslash,
// a control character, a byte of a multi-byte sequence. The lowest flag is always a true one.
constexpr quint64 stringStops(quint64 word)
{
    return (word & highs) | zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\'))
        | ((word - ones * 0x20) & ~word & highs);
}

uchar closing(bool object)
{
    return object ? '}' : ']';
}

bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

// Whether Qt's parser takes the number literal: it refuses one that overflows a double, and one that
// rounds to zero from digits that are not all zero.
bool takenByQt(const char* begin, const char* end)
{
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
        return false;
    }
    if (value == 0) {
        for (const char* at = begin; at != end && *at != 'e' && *at != 'E'; ++at) {
            if (*at >= '1' && *at <= '9') {
                return false;
            }
        }
    }
    return true;
}

class Reader final
{
public:
    Reader(QByteArrayView json, std::vector<Token>& tokens)
        : m_begin(reinterpret_cast<const uchar*>(json.data()))
        , m_at(m_begin)
        , m_end(m_begin + json.size())
        , m_tokens(tokens)
    { }
    Q_DISABLE_COPY_MOVE(Reader)

    bool document();

private:
    // Skips whitespace; whether a byte follows.
    bool skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t')) {
            ++m_at;
        }
        return m_at != m_end;
    }

    quint32 offset(const uchar* at) const { return quint32(at - m_begin); }

    quint32 push(Kind kind, const uchar* start, quint32 size, quint8 flags)
    {
        const auto index = quint32(m_tokens.size());
        m_tokens.push_back(Token {offset(start), size, index + 1, kind, flags});
        return index;
    }

    bool value();
    bool string();
    bool number();
    bool word(const char* text, qsizetype size, Kind kind);
    bool digits();
    bool member();

    const uchar* const m_begin;
    const uchar* m_at;
    const uchar* const m_end;
    std::vector<Token>& m_tokens;
    std::array<quint32, JsonTokens::maxDepth> m_open {}; // the open containers' tokens
    int m_depth = 0;
    bool m_opened = false; // the last value opened a container whose first value is next
};

bool Reader::document()
{
    // The top level must be an object; a byte order mark is left to Qt's parser.
    if (!skipSpace() || *m_at != '{') {
        return false;
    }
    for (;;) {
        m_opened = false;
        if (!value()) {
            return false;
        }
        if (m_opened) {
            continue;
        }
        // A value ended: count it in its container and close every container that ends here.
        for (;;) {
            if (m_depth == 0) {
                skipSpace();
                return m_at == m_end;
            }
            Token& container = m_tokens[m_open[m_depth - 1]];
            ++container.size;
            if (!skipSpace()) {
                return false;
            }
            const uchar c = *m_at++;
            if (c == ',') {
                if (!skipSpace() || (container.kind == Kind::Object && !member())) {
                    return false;
                }
                break;
            }
            if (c != closing(container.kind == Kind::Object)) {
                return false;
            }
            container.next = quint32(m_tokens.size());
            --m_depth;
        }
    }
}

// One value at m_at, after whitespace. A container that is not empty stays open: its members or
// elements come next, and its size and end are set as they are read.
bool Reader::value()
{
    if (m_at == m_end) {
        return false;
    }
    switch (*m_at) {
    case '{':
    case '[': {
        if (m_depth == JsonTokens::maxDepth) {
            return false;
        }
        const bool object = *m_at == '{';
        const quint32 index = push(object ? Kind::Object : Kind::Array, m_at, 0, 0);
        ++m_at;
        if (!skipSpace()) {
            return false;
        }
        if (*m_at == closing(object)) {
            ++m_at;
            return true; // empty: `next` is already past it
        }
        m_open[m_depth++] = index;
        m_opened = true;
        return !object || member();
    }
    case '"':
        return string();
    case 't':
        return word("true", 4, Kind::True);
    case 'f':
        return word("false", 5, Kind::False);
    case 'n':
        return word("null", 4, Kind::Null);
    default:
        return number();
    }
}

// A key, the name separator and the whitespace before the value.
bool Reader::member()
{
    if (*m_at != '"' || !string()) {
        return false;
    }
    if (!skipSpace() || *m_at != ':') {
        return false;
    }
    ++m_at;
    return skipSpace();
}

bool Reader::string()
{
    const uchar* const start = m_at + 1;
    const uchar* p = start;
    quint8 flags = 0;
    for (;;) {
        while (m_end - p >= 8) {
            const quint64 stops = stringStops(qFromLittleEndian<quint64>(p));
            if (stops != 0) {
                p += std::countr_zero(stops) / 8;
                break;
            }
            p += 8;
        }
        if (p == m_end) {
            return false;
        }
        const uchar c = *p;
        if (c == '"') {
            break;
        }
        if (c == '\\') {
            const int length = JsonText::escapeLength(p, m_end);
            if (length == 0) {
                return false;
            }
            flags |= JsonTokens::Escaped;
            p += length;
        } else if (c >= 0x80) {
            const int length = JsonText::utf8Length(p, m_end);
            if (length == 0) {
                return false;
            }
            flags |= JsonTokens::NonAscii;
            p += length;
        } else if (c < 0x20) {
            return false;
        } else {
            ++p;
        }
    }
    push(Kind::String, start, quint32(p - start), flags);
    m_at = p + 1;
    return true;
}

bool Reader::digits()
{
    const uchar* const start = m_at;
    while (m_at != m_end && isDigit(*m_at)) {
        ++m_at;
    }
    return m_at != start;
}

// By the grammar of RFC 8259, which Qt's parser is laxer than.
bool Reader::number()
{
    const uchar* const start = m_at;
    if (*m_at == '-') {
        ++m_at;
    }
    if (m_at == m_end) {
        return false;
    }
    if (*m_at == '0') {
        ++m_at;
    } else if (!digits()) {
        return false;
    }
    quint8 flags = JsonTokens::Integral;
    bool exponent = false;
    if (m_at != m_end && *m_at == '.') {
        ++m_at;
        if (!digits()) {
            return false;
        }
        flags = 0;
    }
    if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at != m_end && (*m_at == '+' || *m_at == '-')) {
            ++m_at;
        }
        if (!digits()) {
            return false;
        }
        flags = 0;
        exponent = true;
    }
    const auto size = quint32(m_at - start);
    if ((exponent || size > plainNumberSize)
        && !takenByQt(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(m_at))) {
        return false;
    }
    push(Kind::Number, start, size, flags);
    return true;
}

bool Reader::word(const char* text, qsizetype size, Kind kind)
{
    if (m_end - m_at < size || std::memcmp(m_at, text, size_t(size)) != 0) {
        return false;
    }
    push(kind, m_at, quint32(size), 0);
    m_at += size;
    return true;
}

} // namespace

std::optional<JsonTokens> JsonTokens::read(QByteArrayView json)
{
    if (json.size() > maxSize) {
        return std::nullopt;
    }
    std::vector<Token> tokens;
    tokens.reserve(std::size_t(json.size() / 24) + 16);
    Reader reader(json, tokens);
    if (!reader.document()) {
        return std::nullopt;
    }
    return JsonTokens(json, std::move(tokens));
}

QString JsonTokens::string(const Token& token) const
{
    const QByteArrayView raw = text(token);
    if (token.flags & Escaped) {
        return JsonText::unescaped(raw);
    }
    return token.flags & NonAscii ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

double JsonTokens::number(const Token& token) const
{
    const QByteArrayView literal = text(token);
    if ((token.flags & Integral) && literal.size() <= 18) {
        // Exact in 64 bits, the integer Qt's parser keeps; converting it rounds as parsing would.
        const bool negative = literal.front() == '-';
        qint64 value = 0;
        for (const char c : negative ? literal.sliced(1) : literal) {
            value = value * 10 + (c - '0');
        }
        return double(negative ? -value : value);
    }
    double value = 0;
    std::from_chars(literal.data(), literal.data() + literal.size(), value);
    // Qt's parser keeps an integral value as an integer, which has no negative zero.
    return value == 0 ? 0.0 : value;
}
