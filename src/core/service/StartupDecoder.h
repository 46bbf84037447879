#pragma once

#include "service/DecodeResult.h"
#include "service/JsonPath.h"
#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>

// The records' schema, written once over a source of JSON values: Qt's QJsonValue or the token
// reader's JsonTokenValue. A Source gives its Value type (with QJsonValue's isX() and toX() and, for
// objects and arrays, QJsonObject's value(key) and QJsonArray's iteration) and the exact integer of
// a number value: integer(value, path, whyNot).
template<class Source>
class StartupDecoder final
{
public:
    using Value = typename Source::Value;
    using Object = decltype(std::declval<const Value&>().toObject());
    using Array = decltype(std::declval<const Value&>().toArray());

    explicit StartupDecoder(Source& source)
        : m_source(source)
    { }
    Q_DISABLE_COPY_MOVE(StartupDecoder)

    const DecodeError& error() const { return *m_error; }

    bool read(const Value& value, const JsonPath& at, QString& out)
    {
        if (!value.isString()) {
            return fail(at, u"expected a string");
        }
        out = value.toString();
        return true;
    }

    bool read(const Value& value, const JsonPath& at, double& out)
    {
        if (!value.isDouble()) {
            return fail(at, u"expected a number");
        }
        out = value.toDouble();
        return true;
    }

    bool read(const Value& value, const JsonPath& at, qint64& out)
    {
        if (!value.isDouble()) {
            return fail(at, u"expected a number");
        }
        QString whyNot;
        const std::optional<qint64> exact = m_source.integer(value, at, whyNot);
        if (!exact) {
            return fail(at, whyNot);
        }
        out = *exact;
        return true;
    }

    bool read(const Value& value, const JsonPath& at, bool& out)
    {
        if (!value.isBool()) {
            return fail(at, u"expected true or false");
        }
        out = value.toBool();
        return true;
    }

    template<class T>
    bool read(const Value& value, const JsonPath& at, QList<T>& out)
    {
        if (!value.isArray()) {
            return fail(at, u"expected an array");
        }
        const Array array = value.toArray();
        out.clear();
        out.reserve(array.size());
        qsizetype i = 0;
        for (const auto& element : array) {
            T decoded {};
            if (!read(Value(element), at.element(i++), decoded)) {
                return false;
            }
            out.append(std::move(decoded));
        }
        return true;
    }

    bool read(const Value& value, const JsonPath& at, Revenue& out)
    {
        Object object;
        return asObject(value, at, object) && optional(object, at, "mrr", out.mrr)
            && optional(object, at, "last30Days", out.last30Days) && optional(object, at, "total", out.total);
    }

    bool read(const Value& value, const JsonPath& at, TechItem& out)
    {
        Object object;
        return asObject(value, at, object) && required(object, at, "slug", out.slug)
            && optional(object, at, "category", out.category);
    }

    bool read(const Value& value, const JsonPath& at, StartupInsights& out)
    {
        Object object;
        return asObject(value, at, object) && optional(object, at, "valueProposition", out.valueProposition)
            && optional(object, at, "problemSolved", out.problemSolved)
            && optional(object, at, "pricingModel", out.pricingModel)
            && optional(object, at, "targetPersona", out.targetPersona)
            && optional(object, at, "teamSize", out.teamSize);
    }

    bool read(const Value& value, const JsonPath& at, Startup& out)
    {
        Object object;
        return asObject(value, at, object) && required(object, at, "name", out.name)
            && required(object, at, "slug", out.slug) && optional(object, at, "icon", out.icon)
            && optional(object, at, "description", out.description)
            && optional(object, at, "website", out.website) && optional(object, at, "category", out.category)
            && optional(object, at, "foundedDate", out.foundedDate)
            && required(object, at, "revenue", out.revenue)
            && optional(object, at, "growth30d", out.growth30d)
            && optional(object, at, "askingPrice", out.askingPrice)
            && optional(object, at, "techStack", out.techStack)
            && optional(object, at, "founderMessage", out.founderMessage)
            && optional(object, at, "xFollowerCount", out.xFollowerCount)
            && optional(object, at, "xFounderName", out.xFounderName)
            && optional(object, at, "startupInsights", out.startupInsights)
            && lenient(object, at, "country", out.country)
            && lenient(object, at, "paymentProvider", out.paymentProvider)
            && lenient(object, at, "targetAudience", out.targetAudience)
            && lenient(object, at, "customers", out.customers)
            && lenient(object, at, "activeSubscriptions", out.activeSubscriptions)
            && lenient(object, at, "growthMRR30d", out.growthMRR30d)
            && lenient(object, at, "multiple", out.multiple) && lenient(object, at, "onSale", out.onSale)
            && lenient(object, at, "xHandle", out.xHandle);
    }

    bool read(const Value& value, const JsonPath& at, PaginationMeta& out)
    {
        Object object;
        return asObject(value, at, object) && required(object, at, "total", out.total)
            && required(object, at, "page", out.page) && required(object, at, "limit", out.limit)
            && required(object, at, "hasMore", out.hasMore);
    }

    bool read(const Value& value, const JsonPath& at, TrustMRRResponse& out)
    {
        Object object;
        return asObject(value, at, object) && required(object, at, "data", out.data)
            && optional(object, at, "meta", out.meta);
    }

    bool read(const Value& value, const JsonPath& at, SingleResponse& out)
    {
        Object object;
        return asObject(value, at, object) && required(object, at, "data", out.data);
    }

private:
    bool fail(const JsonPath& at, QStringView message)
    {
        if (!m_error) {
            m_error = DecodeError {at.toString(), message.toString()};
        }
        return false;
    }

    bool asObject(const Value& value, const JsonPath& at, Object& out)
    {
        if (!value.isObject()) {
            return fail(at, u"expected an object");
        }
        out = value.toObject();
        return true;
    }

    template<class T, qsizetype N>
    bool required(const Object& object, const JsonPath& parent, const char (&name)[N], T& out)
    {
        const QLatin1StringView key(name, N - 1);
        const Value value = object.value(key);
        if (value.isUndefined()) {
            return fail(parent.child(key), u"required value is missing");
        }
        if (value.isNull()) {
            return fail(parent.child(key), u"required value is null");
        }
        return read(value, parent.child(key), out);
    }

    template<class T, qsizetype N>
    bool optional(const Object& object, const JsonPath& parent, const char (&name)[N], std::optional<T>& out)
    {
        const QLatin1StringView key(name, N - 1);
        const Value value = object.value(key);
        if (value.isUndefined() || value.isNull()) {
            out.reset();
            return true;
        }
        T present {};
        if (!read(value, parent.child(key), present)) {
            return false;
        }
        out = std::move(present);
        return true;
    }

    // For the figures that are only shown: a value of another type than expected leaves the figure
    // out instead of failing the whole page, which could then not be browsed at all.
    template<class T, qsizetype N>
    bool lenient(const Object& object, const JsonPath& parent, const char (&name)[N], std::optional<T>& out)
    {
        if (!optional(object, parent, name, out)) {
            m_error.reset();
            out.reset();
        }
        return true;
    }

    Source& m_source;
    std::optional<DecodeError> m_error;
};
