/*
 * Turns a JSON response body into the service's startup records. decode() parses the bytes with
 * QJsonDocument, requires a top-level object, then hands the root to a Decoder, whose read()
 * overloads walk the structure one type at a time; each record's overload pulls its fields through
 * required, optional or lenient. A Path, chained on the stack from parent to child, names where
 * the decoder stands, so a failure is reported at a spot such as "data[3].revenue.mrr". Only the
 * first error is kept, and every && chain stops there. Integer fields consult the body's own
 * literal text through JsonNumbers, scanned once per decoder.
 */
#include "service/StartupJson.h"

#include "service/JsonNumbers.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A position in the document, built on the stack as the decoder descends; rendered only on failure.
struct Path
{
    // Enclosing step, or null at the root. It points at a stack object, so a Path must not outlive
    // the frame that built its parent.
    const Path* parent = nullptr;
    // Object key for a keyed step; empty for the root and for array elements.
    QLatin1StringView key;
    // Array position for an element step; -1 marks a keyed step or the root.
    qsizetype index = -1;

    // Returns a step whose parent is this object, so the result is only usable while this Path
    // lives.
    Path child(QLatin1StringView name) const { return Path {this, name, -1}; }
    Path element(qsizetype position) const { return Path {this, {}, position}; }

    // Example: the root renders as "", its child "data" as "data", element 3 of that as "data[3]",
    // and its child "revenue" as "data[3].revenue".
    QString toString() const
    {
        QString prefix = parent ? parent->toString() : QString();
        // The index is tested first because element steps carry an empty key.
        if (index >= 0) {
            return prefix + u'[' + QString::number(index) + u']';
        }
        if (key.isEmpty()) {
            return prefix;
        }
        // The first key gets no leading dot, so paths never start with ".".
        return prefix.isEmpty() ? QString(key) : prefix + u'.' + key;
    }

    // Unambiguous form for lookups: \x01 before each key, \x02 before each index.
    QByteArray lookupKey() const
    {
        // Built from the root without recursion: one allocation for the whole path.
        // The decoder's paths are a few levels deep.
        std::array<const Path*, 16> chain {};
        // Collects steps from this node toward the root, up to the array's 16 slots, so the loop
        // below can emit them root first.
        std::size_t depth = 0;
        for (const Path* at = this; at && depth < chain.size(); at = at->parent) {
            chain.at(depth++) = at;
        }
        QByteArray found;
        found.reserve(64);
        // The root step has neither key nor index and adds nothing. Example: data[3].revenue gives
        // marker 1, "data", marker 2, "3", marker 1, "revenue".
        while (depth > 0) {
            const Path* at = chain.at(--depth);
            if (at->index >= 0) {
                found += '\x02';
                found += QByteArray::number(at->index);
            } else if (!at->key.isEmpty()) {
                found += '\x01';
                found += QByteArrayView(at->key.data(), at->key.size());
            }
        }
        return found;
    }
};

// Holds one body's first error and its lazily found literal table. Every read overload returns
// false once it or a nested read has failed, so the && chains stop at the first bad field.
class Decoder final
{
public:
    // `json` is the document's text, valid JSON; it must outlive the decoder.
    explicit Decoder(QByteArrayView json)
        : m_json(json)
    { }

    bool failed() const { return m_error.has_value(); }
    // Precondition: failed() is true.
    const DecodeError& error() const { return *m_error; }

    // Keeps only the first error; the innermost read fails first and outer reads just pass false
    // along, so the deepest path is the one reported. Always returns false so callers can return
    // its result directly.
    bool fail(const Path& at, const QString& message)
    {
        if (!m_error) {
            m_error = DecodeError {at.toString(), message};
        }
        return false;
    }

    bool read(const QJsonValue& value, const Path& at, QString& out)
    {
        // Only a JSON string is accepted; a number or bool is not converted to text.
        if (!value.isString()) {
            return fail(at, u"expected a string"_s);
        }
        out = value.toString();
        return true;
    }

    bool read(const QJsonValue& value, const Path& at, double& out)
    {
        if (!value.isDouble()) {
            return fail(at, u"expected a number"_s);
        }
        out = value.toDouble();
        return true;
    }

    // The value comes from the literal text when the table has an entry for this path; otherwise
    // from the parsed value, exact when the parser kept a 64-bit integer, else from a double that
    // must be whole and in range.
    bool read(const QJsonValue& value, const Path& at, qint64& out)
    {
        if (!value.isDouble()) {
            return fail(at, u"expected a number"_s);
        }
        // The whole body is scanned only on the first integer read, and only if the body holds
        // one.
        if (!m_literals) {
            m_literals = JsonNumbers::integerLiterals(m_json);
        }
        // The path key is built only when this step's own key is in the table's key set; otherwise
        // the parsed value is used directly.
        const auto literal = m_literals->keys.contains(QByteArray::fromRawData(at.key.data(), at.key.size()))
            ? m_literals->byPath.constFind(at.lookupKey())
            : m_literals->byPath.cend();
        if (literal != m_literals->byPath.cend()) {
            QString whyNot;
            const std::optional<qint64> exact = JsonNumbers::integerFromLiteral(*literal, whyNot);
            // A literal that does not convert fails with the reason JsonNumbers gives.
            if (!exact) {
                return fail(at, whyNot);
            }
            out = *exact;
            return true;
        }
        // The parser keeps integral literals that fit in 64 bits as integers; anything else is a double.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong) {
            out = number.toLongLong();
            return true;
        }
        const double real = value.toDouble();
        // Rejects 2.5, infinities and NaN; 1e3 passes as 1000.
        if (!std::isfinite(real) || std::trunc(real) != real) {
            return fail(at, u"expected an integer"_s);
        }
        // [-2^63, 2^63): both bounds are exact doubles.
        if (real < -9223372036854775808.0 || real >= 9223372036854775808.0) {
            return fail(at, u"integer out of range"_s);
        }
        // The range test above keeps this conversion defined.
        out = static_cast<qint64>(real);
        return true;
    }

    bool read(const QJsonValue& value, const Path& at, bool& out)
    {
        // Strict: 0, 1 and "true" are all rejected.
        if (!value.isBool()) {
            return fail(at, u"expected true or false"_s);
        }
        out = value.toBool();
        return true;
    }

    // Decodes each element with the overload for T, tagging its path with the index. The first bad
    // element fails the list, leaving out with the elements before it.
    template<class T>
    bool read(const QJsonValue& value, const Path& at, QList<T>& out)
    {
        if (!value.isArray()) {
            return fail(at, u"expected an array"_s);
        }
        const QJsonArray array = value.toArray();
        // Cleared first so that a reused list holds only this array's elements.
        out.clear();
        out.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            T element {};
            if (!read(array.at(i), at.element(i), element)) {
                return false;
            }
            out.append(std::move(element));
        }
        return true;
    }

    bool read(const QJsonValue& value, const Path& at, Revenue& out)
    {
        QJsonObject object;
        // All three figures are optional, so {} decodes to an all-absent Revenue.
        return asObject(value, at, object) && optional(object, at, "mrr"_L1, out.mrr)
            && optional(object, at, "last30Days"_L1, out.last30Days)
            && optional(object, at, "total"_L1, out.total);
    }

    bool read(const QJsonValue& value, const Path& at, TechItem& out)
    {
        QJsonObject object;
        return asObject(value, at, object) && required(object, at, "slug"_L1, out.slug)
            && optional(object, at, "category"_L1, out.category);
    }

    bool read(const QJsonValue& value, const Path& at, StartupInsights& out)
    {
        QJsonObject object;
        return asObject(value, at, object)
            && optional(object, at, "valueProposition"_L1, out.valueProposition)
            && optional(object, at, "problemSolved"_L1, out.problemSolved)
            && optional(object, at, "pricingModel"_L1, out.pricingModel)
            && optional(object, at, "targetPersona"_L1, out.targetPersona)
            && optional(object, at, "teamSize"_L1, out.teamSize);
    }

    // The order of this chain decides which error is reported when several fields are bad. name,
    // slug and revenue are required; the lenient fields come last and never fail the record.
    bool read(const QJsonValue& value, const Path& at, Startup& out)
    {
        QJsonObject object;
        return asObject(value, at, object) && required(object, at, "name"_L1, out.name)
            && required(object, at, "slug"_L1, out.slug) && optional(object, at, "icon"_L1, out.icon)
            && optional(object, at, "description"_L1, out.description)
            && optional(object, at, "website"_L1, out.website)
            && optional(object, at, "category"_L1, out.category)
            && optional(object, at, "foundedDate"_L1, out.foundedDate)
            && required(object, at, "revenue"_L1, out.revenue)
            && optional(object, at, "growth30d"_L1, out.growth30d)
            && optional(object, at, "askingPrice"_L1, out.askingPrice)
            && optional(object, at, "techStack"_L1, out.techStack)
            && optional(object, at, "founderMessage"_L1, out.founderMessage)
            && optional(object, at, "xFollowerCount"_L1, out.xFollowerCount)
            && optional(object, at, "xFounderName"_L1, out.xFounderName)
            && optional(object, at, "startupInsights"_L1, out.startupInsights)
            && lenient(object, at, "country"_L1, out.country)
            && lenient(object, at, "paymentProvider"_L1, out.paymentProvider)
            && lenient(object, at, "targetAudience"_L1, out.targetAudience)
            && lenient(object, at, "customers"_L1, out.customers)
            && lenient(object, at, "activeSubscriptions"_L1, out.activeSubscriptions)
            && lenient(object, at, "growthMRR30d"_L1, out.growthMRR30d)
            && lenient(object, at, "multiple"_L1, out.multiple)
            && lenient(object, at, "onSale"_L1, out.onSale) && lenient(object, at, "xHandle"_L1, out.xHandle);
    }

    bool read(const QJsonValue& value, const Path& at, PaginationMeta& out)
    {
        QJsonObject object;
        // All four fields are required; a missing one fails the page.
        return asObject(value, at, object) && required(object, at, "total"_L1, out.total)
            && required(object, at, "page"_L1, out.page) && required(object, at, "limit"_L1, out.limit)
            && required(object, at, "hasMore"_L1, out.hasMore);
    }

    bool read(const QJsonValue& value, const Path& at, TrustMRRResponse& out)
    {
        QJsonObject object;
        // data is required; a missing or null meta leaves it absent.
        return asObject(value, at, object) && required(object, at, "data"_L1, out.data)
            && optional(object, at, "meta"_L1, out.meta);
    }

    bool read(const QJsonValue& value, const Path& at, SingleResponse& out)
    {
        QJsonObject object;
        return asObject(value, at, object) && required(object, at, "data"_L1, out.data);
    }

private:
    bool asObject(const QJsonValue& value, const Path& at, QJsonObject& out)
    {
        if (!value.isObject()) {
            return fail(at, u"expected an object"_s);
        }
        out = value.toObject();
        return true;
    }

    template<class T>
    bool required(const QJsonObject& object, const Path& parent, QLatin1StringView key, T& out)
    {
        // An absent key and an explicit null both fail, but with different messages, and the path
        // names the key itself.
        const QJsonValue value = object.value(key);
        if (value.isUndefined()) {
            return fail(parent.child(key), u"required value is missing"_s);
        }
        if (value.isNull()) {
            return fail(parent.child(key), u"required value is null"_s);
        }
        return read(value, parent.child(key), out);
    }

    template<class T>
    bool optional(const QJsonObject& object, const Path& parent, QLatin1StringView key, std::optional<T>& out)
    {
        const QJsonValue value = object.value(key);
        // Missing or null resets out to absent, so a stale value is never kept.
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return true;
        }
        // Decoded into a local, so a failure leaves out as it was.
        T present {};
        if (!read(value, parent.child(key), present)) {
            return false;
        }
        out = std::move(present);
        return true;
    }

    // For the figures that are only shown: a value of another type than expected leaves the figure
    // out instead of failing the whole page, which could then not be browsed at all.
    template<class T>
    bool lenient(const QJsonObject& object, const Path& parent, QLatin1StringView key, std::optional<T>& out)
    {
        // optional() has just recorded this field's error. Clearing m_error undoes it, which is
        // sound only because the && chain has stopped at any earlier failure, so no other error is
        // pending here.
        if (!optional(object, parent, key, out)) {
            m_error.reset();
            out.reset();
        }
        return true;
    }

    // View of the body; the caller's buffer must outlive the decoder.
    QByteArrayView m_json;
    std::optional<JsonNumbers::Literals> m_literals; // found on first need
    std::optional<DecodeError> m_error;
};

template<class T>
DecodeResult<T> decode(const QByteArray& body)
{
    QJsonParseError parseError {};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // A parse error is reported with an empty path and Qt's message plus byte offset.
    if (parseError.error != QJsonParseError::NoError) {
        return DecodeResult<T>::failure(DecodeError {QString(),
            u"not valid JSON: "_s + parseError.errorString() + u" at offset "_s
                + QString::number(parseError.offset)});
    }
    if (!document.isObject()) {
        return DecodeResult<T>::failure(DecodeError {QString(), u"expected an object"_s});
    }
    // body stays alive in this frame for the decoder's whole life, as its view needs.
    Decoder decoder(body);
    T value {};
    if (!decoder.read(QJsonValue(document.object()), Path {}, value)) {
        return DecodeResult<T>::failure(decoder.error());
    }
    return DecodeResult<T>::success(std::move(value));
}

} // namespace

DecodeResult<TrustMRRResponse> decodeTrustMRRResponse(const QByteArray& body)
{
    return decode<TrustMRRResponse>(body);
}

DecodeResult<SingleResponse> decodeSingleResponse(const QByteArray& body)
{
    return decode<SingleResponse>(body);
}

DecodeResult<Startup> decodeStartup(const QByteArray& body)
{
    return decode<Startup>(body);
}
