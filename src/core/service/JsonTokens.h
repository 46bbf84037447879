#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <cstring>
#include <optional>
#include <vector>

// A JSON text whose top level is an object, read in one pass into a flat list of tokens: each
// container is followed by its members (key, value) or elements, each token knows where its subtree
// ends. It takes only texts that Qt's parser reads to the same values: invalid JSON, control characters
// in strings, escapes RFC 8259 does not have, lone surrogates, a byte order mark, numbers Qt's parser
// refuses, deep nesting or a huge text give no tokens, and the caller goes through QJsonDocument.
class JsonTokens final
{
public:
    enum class Kind : quint8 { Object, Array, String, Number, True, False, Null };

    enum Flag : quint8 {
        Escaped = 1, // a string with at least one escape
        NonAscii = 2, // a string with a byte above 0x7f
        Integral = 4, // a number without fraction or exponent
    };

    struct Token
    {
        quint32 start = 0; // a string's first byte after the quote, a number's first byte, a bracket
        quint32 size = 0; // bytes of a string's content or a number; members or elements of a container
        quint32 next = 0; // index of the token after this one and everything inside it
        Kind kind = Kind::Null;
        quint8 flags = 0;
    };

    // Deeper than this is left to Qt's parser, which has a bound of its own.
    static constexpr int maxDepth = 64;

    static std::optional<JsonTokens> read(QByteArrayView json);

    const Token& at(quint32 index) const { return m_tokens[index]; }
    QByteArrayView text(const Token& token) const { return m_json.sliced(token.start, token.size); }

    // The text of a string token, as Qt's parser gives it.
    QString string(const Token& token) const;
    // The value of a number token, as QJsonValue::toDouble() gives it.
    double number(const Token& token) const;
    // Whether a key is `name`, which is ASCII: an unescaped key matches it byte for byte.
    bool keyEquals(const Token& key, QLatin1StringView name) const
    {
        if (key.flags & Escaped) {
            return string(key) == name;
        }
        return key.size == quint32(name.size())
            && std::memcmp(m_json.data() + key.start, name.data(), key.size) == 0;
    }

private:
    JsonTokens(QByteArrayView json, std::vector<Token> tokens)
        : m_json(json)
        , m_tokens(std::move(tokens))
    { }

    QByteArrayView m_json;
    std::vector<Token> m_tokens;
};
