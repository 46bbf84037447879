#include "TrustMRRStandin.h"

#include "StandinCatalogue.h"
#include "StandinLogos.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr QByteArrayView listPath = "/api/v1/startups";
constexpr QByteArrayView lookupPrefix = "/api/v1/startups/";
constexpr QByteArrayView logoPrefix = "/logos/";

FakeHttpScript error(int status, const QString& message)
{
    return FakeHttpScript::json(
        status, QJsonDocument(QJsonObject {{u"error"_s, message}}).toJson(QJsonDocument::Compact));
}

// An integer query item, `fallback` when absent; nullopt when present but not an integer.
std::optional<qint64> integerItem(const QUrlQuery& query, const QString& name, qint64 fallback)
{
    if (!query.hasQueryItem(name)) {
        return fallback;
    }
    bool ok = false;
    const qint64 value = query.queryItemValue(name, QUrl::FullyDecoded).toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

TrustMRRStandin::TrustMRRStandin(StandinPace pace, QObject* parent)
    : QObject(parent)
    , m_pace(pace)
    , m_startups(StandinCatalogue::startups(m_server.url()))
{
    for (qsizetype i = 0; i < m_startups.size(); ++i) {
        m_indexBySlug.insert(m_startups.at(i).value(u"slug"_s).toString(), i);
    }
    m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
}

TrustMRRStandin::~TrustMRRStandin() = default;

FakeHttpScript TrustMRRStandin::after(int milliseconds, const FakeHttpScript& script) const
{
    if (m_pace == StandinPace::Immediate) {
        return script;
    }
    return FakeHttpScript().wait(milliseconds).append(script);
}

FakeHttpScript TrustMRRStandin::answer(const RecordedRequest& request) const
{
    if (request.method != "GET") {
        return FakeHttpScript::response(
            405, "only GET here\n", {{"Allow", "GET"}, {"Content-Type", "text/plain"}});
    }
    const QByteArray path = request.path();
    if (path.startsWith(logoPrefix)) {
        return logo(QUrl::fromPercentEncoding(path.mid(logoPrefix.size())));
    }
    if (path != listPath && !path.startsWith(lookupPrefix)) {
        return error(404, u"Not found"_s);
    }
    if (!request.header("Authorization").startsWith("Bearer")) {
        return after(80, error(401, u"Missing API key: send it as \"Authorization: Bearer <key>\""_s));
    }
    if (path == listPath) {
        return list(request);
    }
    return lookup(QUrl::fromPercentEncoding(path.mid(lookupPrefix.size())));
}

FakeHttpScript TrustMRRStandin::list(const RecordedRequest& request) const
{
    const QUrlQuery query(QString::fromUtf8(request.query()));
    const std::optional<qint64> minRevenue = integerItem(query, u"minRevenue"_s, 0);
    const std::optional<qint64> maxRevenue
        = integerItem(query, u"maxRevenue"_s, std::numeric_limits<qint64>::max());
    const std::optional<qint64> page = integerItem(query, u"page"_s, 1);
    const std::optional<qint64> limit = integerItem(query, u"limit"_s, 50);
    if (!minRevenue || !maxRevenue || !page || !limit || *page < 1 || *limit < 1) {
        return after(80,
            error(400,
                u"minRevenue, maxRevenue, page and limit must be whole numbers; page and limit "
                u"from 1"_s));
    }
    const qint64 pageSize = qMin<qint64>(*limit, 100);

    QList<const QJsonObject*> matching;
    for (const QJsonObject& startup : m_startups) {
        const double revenue = StandinCatalogue::last30Days(startup);
        if (revenue >= static_cast<double>(*minRevenue) && revenue <= static_cast<double>(*maxRevenue)) {
            matching.append(&startup);
        }
    }
    const qint64 total = matching.size();
    const qint64 first = (*page - 1) > total / pageSize ? total : (*page - 1) * pageSize;
    QJsonArray data;
    for (qint64 i = first; i < qMin(total, first + pageSize); ++i) {
        data.append(*matching.at(i));
    }
    const QJsonObject meta {{u"total"_s, total}, {u"page"_s, *page}, {u"limit"_s, pageSize},
        {u"hasMore"_s, first + pageSize < total}, {u"totalPages"_s, (total + pageSize - 1) / pageSize}};
    const QJsonObject body {{u"data"_s, data}, {u"meta"_s, meta}};
    return after(350, FakeHttpScript::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

FakeHttpScript TrustMRRStandin::lookup(const QString& slug) const
{
    const auto found = m_indexBySlug.constFind(slug);
    if (found == m_indexBySlug.cend()) {
        return after(200, error(404, u"Startup not found"_s));
    }
    const QJsonObject body {{u"data"_s, m_startups.at(*found)}};
    return after(250, FakeHttpScript::json(200, QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

FakeHttpScript TrustMRRStandin::logo(const QString& file) const
{
    const std::optional<StandinLogos::Logo> found = StandinLogos::logo(file);
    // Logos arrive one by one, as from a busy CDN.
    const int delay = 60 + static_cast<int>(qHash(file) % 700);
    if (!found) {
        return after(delay, FakeHttpScript::response(404, "Not Found\n", {{"Content-Type", "text/plain"}}));
    }
    return after(delay,
        FakeHttpScript::response(200, found->bytes,
            {{"Content-Type", found->contentType}, {"Cache-Control", "public, max-age=86400"}}));
}
