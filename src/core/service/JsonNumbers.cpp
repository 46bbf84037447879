#include "service/JsonNumbers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>

#include <algorithm>
#include <cstring>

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

} // namespace

namespace JsonNumbers {

Literals integerLiterals(QByteArrayView json)
{
    struct Frame
    {
        bool object = false;
        QByteArrayView key; // raw text of the current key
        bool keyEscaped = false;
        qsizetype index = 0;
    };
    QList<Frame> stack;
    Literals found;
    bool expectKey = false;
    const auto pathKey = [&stack] {
        QString key;
        for (const Frame& frame : stack) {
            key += frame.object ? u'\x01' + jsonKey(frame.key, frame.keyEscaped)
                                : u'\x02' + QString::number(frame.index);
        }
        return key;
    };
    const auto isNumberChar = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
    };

    qsizetype i = 0;
    while (i < json.size()) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            stack.append(Frame {c == '{', {}, false, 0});
            expectKey = c == '{';
            ++i;
        } else if (c == '}' || c == ']') {
            if (stack.isEmpty()) {
                return {};
            }
            stack.removeLast();
            ++i;
        } else if (c == ',') {
            if (stack.isEmpty()) {
                return {};
            }
            expectKey = stack.last().object;
            if (!expectKey) {
                ++stack.last().index;
            }
            ++i;
        } else if (c == ':') {
            expectKey = false;
            ++i;
        } else if (c == '"') {
            const qsizetype start = ++i;
            bool escaped = false;
            for (;;) {
                const char* quote = static_cast<const char*>(
                    std::memchr(json.data() + i, '"', static_cast<size_t>(json.size() - i)));
                if (!quote) {
                    return {};
                }
                const qsizetype end = quote - json.data();
                const char* backslash = static_cast<const char*>(
                    std::memchr(json.data() + i, '\\', static_cast<size_t>(end - i)));
                if (!backslash) {
                    i = end;
                    break;
                }
                escaped = true;
                i = (backslash - json.data()) + 2; // skip the escaped character, which may be a quote
                if (i > json.size()) {
                    return {};
                }
            }
            if (i >= json.size()) {
                return {};
            }
            if (expectKey && !stack.isEmpty() && stack.last().object) {
                stack.last().key = json.sliced(start, i - start);
                stack.last().keyEscaped = escaped;
            }
            ++i;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const qsizetype start = i;
            while (i < json.size() && isNumberChar(json.at(i))) {
                ++i;
            }
            if (!stack.isEmpty() && stack.last().object) {
                const QString key = jsonKey(stack.last().key, stack.last().keyEscaped);
                if (std::find(std::begin(integerKeys), std::end(integerKeys), key) != std::end(integerKeys)) {
                    found.insert(
                        pathKey(), json.sliced(start, i - start)); // a later duplicate wins, as in Qt
                }
            }
        } else {
            ++i; // whitespace, a byte order mark, the letters of true, false and null
        }
    }
    return found;
}

std::optional<qint64> integerFromLiteral(QByteArrayView literal, QString& whyNot)
{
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
