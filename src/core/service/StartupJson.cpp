#include "service/StartupJson.h"

#include "service/JsonNumbers.h"
#include "service/JsonPath.h"
#include "service/JsonTokenValue.h"
#include "service/JsonTokens.h"
#include "service/StartupDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Values of a QJsonDocument. Its parser has rounded every number through a double, so an integer is
// judged by its literal where the parser may not have kept it exactly.
class DocumentSource final
{
public:
    using Value = QJsonValue;

    // `json` is the document's text, valid JSON; it must outlive the source.
    explicit DocumentSource(QByteArrayView json)
        : m_json(json)
    { }
    Q_DISABLE_COPY_MOVE(DocumentSource)

    std::optional<qint64> integer(const QJsonValue& value, const JsonPath& at, QString& whyNot)
    {
        if (!m_literals) {
            m_literals = JsonNumbers::integerLiterals(m_json);
        }
        const auto literal = m_literals->keys.contains(QByteArray::fromRawData(at.key.data(), at.key.size()))
            ? m_literals->byPath.constFind(at.lookupKey())
            : m_literals->byPath.cend();
        if (literal != m_literals->byPath.cend()) {
            return JsonNumbers::integerFromLiteral(*literal, whyNot);
        }
        // The parser keeps integral literals that fit in 64 bits as integers; anything else is a double.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            return number.toLongLong();
        }
        const double real = value.toDouble();
        if (!std::isfinite(real) || std::trunc(real) != real) {
            whyNot = u"expected an integer"_s;
            return std::nullopt;
        }
        // [-2^63, 2^63): both bounds are exact doubles.
        if (real < -9223372036854775808.0 || real >= 9223372036854775808.0) {
            whyNot = u"integer out of range"_s;
            return std::nullopt;
        }
        return static_cast<qint64>(real);
    }

private:
    QByteArrayView m_json;
    std::optional<JsonNumbers::Literals> m_literals; // found on first need
};

// Values of the token reader, which keeps every number's literal.
class TokenSource final
{
public:
    using Value = JsonTokenValue;

    TokenSource() = default;
    Q_DISABLE_COPY_MOVE(TokenSource)

    static std::optional<qint64> integer(const JsonTokenValue& value, const JsonPath&, QString& whyNot)
    {
        return JsonNumbers::integerFromLiteral(value.literal(), whyNot);
    }
};

template<class T, class Source>
DecodeResult<T> decodeFrom(Source& source, const typename Source::Value& root)
{
    StartupDecoder<Source> decoder(source);
    T value {};
    if (!decoder.read(root, JsonPath {}, value)) {
        return DecodeResult<T>::failure(decoder.error());
    }
    return DecodeResult<T>::success(std::move(value));
}

template<class T>
DecodeResult<T> decodeDocument(const QByteArray& body)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return DecodeResult<T>::failure(DecodeError {QString(),
            u"not valid JSON: "_s + parseError.errorString() + u" at offset "_s
                + QString::number(parseError.offset)});
    }
    if (!document.isObject()) {
        return DecodeResult<T>::failure(DecodeError {QString(), u"expected an object"_s});
    }
    DocumentSource source(body);
    return decodeFrom<T>(source, QJsonValue(document.object()));
}

template<class T>
RoutedDecode<T> decode(const QByteArray& body, JsonRoute preferred)
{
    if (preferred == JsonRoute::Tokens) {
        if (const std::optional<JsonTokens> tokens = JsonTokens::read(body)) {
            TokenSource source;
            return {decodeFrom<T>(source, JsonTokenValue(*tokens, 0)), JsonRoute::Tokens};
        }
    }
    return {decodeDocument<T>(body), JsonRoute::Document};
}

} // namespace

DecodeResult<TrustMRRResponse> decodeTrustMRRResponse(const QByteArray& body)
{
    return decode<TrustMRRResponse>(body, JsonRoute::Tokens).result;
}

DecodeResult<SingleResponse> decodeSingleResponse(const QByteArray& body)
{
    return decode<SingleResponse>(body, JsonRoute::Tokens).result;
}

DecodeResult<Startup> decodeStartup(const QByteArray& body)
{
    return decode<Startup>(body, JsonRoute::Tokens).result;
}

RoutedDecode<TrustMRRResponse> decodeTrustMRRResponse(const QByteArray& body, JsonRoute preferred)
{
    return decode<TrustMRRResponse>(body, preferred);
}

RoutedDecode<SingleResponse> decodeSingleResponse(const QByteArray& body, JsonRoute preferred)
{
    return decode<SingleResponse>(body, preferred);
}

RoutedDecode<Startup> decodeStartup(const QByteArray& body, JsonRoute preferred)
{
    return decode<Startup>(body, preferred);
}
