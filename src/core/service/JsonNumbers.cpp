#include "service/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QLatin1StringView integerKeys[]
    = {"xFollowerCount"_L1, "total"_L1, "page"_L1, "limit"_L1, "customers"_L1, "activeSubscriptions"_L1};

QString jsonKey(QByteArrayView raw, bool escaped)
{
    if (!escaped) {
        return QString::fromUtf8(raw);
    }
    const QJsonDocument wrapped = QJsonDocument::fromJson("[\"" + raw.toByteArray() + "\"]");
    return wrapped.array().at(0).toString();
}

// Most numbers of a page are not under an integer key: they are told apart without making text.
bool isIntegerKey(QByteArrayView raw, bool escaped)
{
    if (escaped) {
        const QString key = jsonKey(raw, escaped);
        return std::find(std::begin(integerKeys), std::end(integerKeys), key) != std::end(integerKeys);
    }
    return std::any_of(std::begin(integerKeys), std::end(integerKeys),
        [raw](QLatin1StringView key) { return raw == QByteArrayView(key.data(), key.size()); });
}

// Optional minus and at most 18 digits: a literal Qt's parser keeps exactly, as an integer.
bool isPlain(QByteArrayView literal)
{
    const QByteArrayView digits = literal.startsWith('-') ? literal.sliced(1) : literal;
    return !digits.isEmpty() && digits.size() <= 18
        && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The position after the string whose opening quote is at `quote`, or -1 when it is not closed;
// `escaped` tells whether it holds an escape.
qsizetype skipString(QByteArrayView json, qsizetype quote, bool& escaped)
{
    const char* const data = json.data();
    const qsizetype size = json.size();
    qsizetype i = quote + 1;
    escaped = false;
    for (;;) {
        const auto* next = static_cast<const char*>(std::memchr(data + i, '"', size_t(size - i)));
        if (!next) {
            return -1;
        }
        const qsizetype end = next - data;
        const auto* backslash = static_cast<const char*>(std::memchr(data + i, '\\', size_t(end - i)));
        if (!backslash) {
            return end + 1;
        }
        escaped = true;
        i = (backslash - data) + 2; // past the escaped character, which may be a quote
        if (i >= size) {
            return -1;
        }
    }
}

bool isNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

} // namespace

namespace JsonNumbers {

Literals integerLiterals(QByteArrayView json)
{
    struct Frame
    {
        bool object = false;
        bool keyEscaped = false;
        QByteArrayView key; // raw text of the current key
        qsizetype index = 0;
    };
    std::vector<Frame> stack;
    stack.reserve(16);
    Literals found;
    bool expectKey = false;
    const auto pathKey = [&stack] {
        QByteArray key;
        key.reserve(64);
        for (const Frame& frame : stack) {
            if (frame.object) {
                key += '\x01';
                key += frame.keyEscaped ? jsonKey(frame.key, true).toUtf8() : frame.key.toByteArray();
            } else {
                key += '\x02';
                key += QByteArray::number(frame.index);
            }
        }
        return key;
    };
    const char* const data = json.data();
    const qsizetype size = json.size();

    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c == '"') {
            const qsizetype start = i + 1;
            bool escaped = false;
            const qsizetype end = skipString(json, i, escaped);
            if (end < 0) {
                return {};
            }
            i = end - 1;
            if (expectKey && !stack.empty() && stack.back().object) {
                stack.back().key = json.sliced(start, i - start);
                stack.back().keyEscaped = escaped;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = i;
            while (i < size && isNumberChar(data[i])) {
                ++i;
            }
            const QByteArrayView literal = json.sliced(start, i - start);
            if (stack.empty() || !stack.back().object
                || !isIntegerKey(stack.back().key, stack.back().keyEscaped)) {
                continue;
            }
            const Frame& frame = stack.back();
            const QByteArray key
                = frame.keyEscaped ? jsonKey(frame.key, true).toUtf8() : frame.key.toByteArray();
            // A later duplicate wins, as in Qt: a plain one takes an earlier entry's place.
            if (!isPlain(literal)) {
                found.keys.insert(key);
                found.byPath.insert(pathKey(), literal);
            } else if (found.keys.contains(key)) {
                found.byPath.remove(pathKey());
            }
        } else if (c == '{' || c == '[') {
            stack.push_back(Frame {c == '{', false, {}, 0});
            expectKey = c == '{';
            ++i;
        } else if (c == '}' || c == ']') {
            if (stack.empty()) {
                return {};
            }
            stack.pop_back();
            ++i;
        } else if (c == ',') {
            if (stack.empty()) {
                return {};
            }
            expectKey = stack.back().object;
            if (!expectKey) {
                ++stack.back().index;
            }
            ++i;
        } else if (c == ':') {
            expectKey = false;
            ++i;
        } else {
            ++i; // whitespace, a byte order mark, the letters of true, false and null
        }
    }
    return found;
}

std::optional<qint64> integerFromLiteral(QByteArrayView literal, QString& whyNot)
{
    // The usual case, plain digits that cannot overflow, without building anything.
    const QByteArrayView unsignedPart = literal.startsWith('-') ? literal.sliced(1) : literal;
    if (!unsignedPart.isEmpty() && unsignedPart.size() <= 18
        && std::all_of(
            unsignedPart.begin(), unsignedPart.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        qint64 value = 0;
        for (const char c : unsignedPart) {
            value = value * 10 + (c - '0');
        }
        return literal.startsWith('-') ? -value : value;
    }
    const bool negative = literal.startsWith('-');
    qsizetype i = negative ? 1 : 0;
    QByteArray digits;
    qint64 scale = 0;
    const auto isDigit = [&] { return i < literal.size() && literal.at(i) >= '0' && literal.at(i) <= '9'; };
    for (; isDigit(); ++i) {
        digits += literal.at(i);
    }
    if (i < literal.size() && literal.at(i) == '.') {
        for (++i; isDigit(); ++i) {
            digits += literal.at(i);
            --scale;
        }
    }
    if (i < literal.size() && (literal.at(i) == 'e' || literal.at(i) == 'E')) {
        ++i;
        const bool negativeExponent = i < literal.size() && literal.at(i) == '-';
        if (i < literal.size() && (literal.at(i) == '-' || literal.at(i) == '+')) {
            ++i;
        }
        qint64 exponent = 0;
        for (; isDigit(); ++i) {
            exponent = std::min<qint64>(exponent * 10 + (literal.at(i) - '0'), 1000000000);
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    qsizetype leadingZeros = 0;
    while (leadingZeros < digits.size() && digits.at(leadingZeros) == '0') {
        ++leadingZeros;
    }
    digits.remove(0, leadingZeros);
    if (digits.isEmpty()) {
        return 0;
    }
    while (digits.endsWith('0')) {
        digits.chop(1);
        ++scale;
    }
    if (scale < 0) {
        whyNot = u"expected an integer"_s;
        return std::nullopt;
    }
    if (digits.size() + scale > 19) {
        whyNot = u"integer out of range"_s;
        return std::nullopt;
    }
    digits += QByteArray(static_cast<qsizetype>(scale), '0');
    const QByteArrayView limit = negative ? "9223372036854775808" : "9223372036854775807";
    if (digits.size() == 19 && QByteArrayView(digits).compare(limit) > 0) {
        whyNot = u"integer out of range"_s;
        return std::nullopt;
    }
    return negative ? QByteArray('-' + digits).toLongLong() : digits.toLongLong();
}

} // namespace JsonNumbers
