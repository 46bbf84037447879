#pragma once

#include "service/JsonTokens.h"

// One value of a JsonTokens with the part of QJsonValue's, QJsonObject's and QJsonArray's interface
// that the record decoder uses, so the same decoder runs over either. A value taken from an object
// that has no such key is undefined.
class JsonTokenValue final
{
public:
    class const_iterator final
    {
    public:
        const_iterator(const JsonTokens* tokens, quint32 index)
            : m_tokens(tokens)
            , m_index(index)
        { }

        JsonTokenValue operator*() const { return JsonTokenValue(*m_tokens, m_index); }
        const_iterator& operator++()
        {
            m_index = m_tokens->at(m_index).next;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const JsonTokens* m_tokens;
        quint32 m_index;
    };

    JsonTokenValue() = default;
    JsonTokenValue(const JsonTokens& tokens, quint32 index)
        : m_tokens(&tokens)
        , m_index(index)
    { }

    bool isUndefined() const { return m_tokens == nullptr; }
    bool isNull() const { return is(JsonTokens::Kind::Null); }
    bool isBool() const { return is(JsonTokens::Kind::True) || is(JsonTokens::Kind::False); }
    bool isDouble() const { return is(JsonTokens::Kind::Number); }
    bool isString() const { return is(JsonTokens::Kind::String); }
    bool isArray() const { return is(JsonTokens::Kind::Array); }
    bool isObject() const { return is(JsonTokens::Kind::Object); }

    bool toBool() const { return is(JsonTokens::Kind::True); }
    double toDouble() const { return m_tokens->number(token()); }
    QString toString() const { return m_tokens->string(token()); }
    // A number's text as written.
    QByteArrayView literal() const { return m_tokens->text(token()); }

    // Objects and arrays are read in place.
    JsonTokenValue toObject() const { return *this; }
    JsonTokenValue toArray() const { return *this; }

    // An object's member; of duplicate keys the last, as Qt's parser keeps it.
    JsonTokenValue value(QLatin1StringView key) const
    {
        const quint32 end = token().next;
        quint32 found = 0;
        for (quint32 at = m_index + 1; at < end; at = m_tokens->at(at + 1).next) {
            if (m_tokens->keyEquals(m_tokens->at(at), key)) {
                found = at + 1;
            }
        }
        return found == 0 ? JsonTokenValue() : JsonTokenValue(*m_tokens, found);
    }

    // An array's elements.
    qsizetype size() const { return token().size; }
    const_iterator begin() const { return {m_tokens, m_index + 1}; }
    const_iterator end() const { return {m_tokens, token().next}; }

private:
    const JsonTokens::Token& token() const { return m_tokens->at(m_index); }
    bool is(JsonTokens::Kind kind) const { return m_tokens && token().kind == kind; }

    const JsonTokens* m_tokens = nullptr;
    quint32 m_index = 0;
};
