/*
 * Maps between the library's rows and the app's values: each SELECT builder sits beside the reader
 * that picks its columns by position. versionColumns supplies the eleven shared columns 0 to 10;
 * analysisSelect appends snapshot_id as column 11, while entrySelect has its own seven columns.
 * Times are stored as milliseconds since the epoch and read back in UTC, and options and
 * statistics as compact JSON text. Changing a column list means changing its reader's indexes in
 * step.
 */
#include "library/LibraryRows.h"

#include <QJsonDocument>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace LibraryRows {

namespace {

// Columns 0 to 10 of every query that reads versions.
QString versionColumns()
{
    return u"a.id, a.slug, r.model, r.language, r.reasoning, r.options, a.outcome, r.failure, r.statistics, "
           u"a.created_at, a.saved_at"_s;
}

} // namespace

QString outcomeText(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Running:
        return u"running"_s;
    case RunOutcome::Finished:
        return u"finished"_s;
    case RunOutcome::Stopped:
        return u"stopped"_s;
    case RunOutcome::CutAtLimit:
        // The stored word for CutAtLimit is "length", not the enum's name; files already written
        // hold these words, so they must stay as they are.
        return u"length"_s;
    case RunOutcome::Failed:
        return u"failed"_s;
    }
    // Reached only for a value outside the listed cases.
    return u"failed"_s;
}

RunOutcome outcomeFrom(const QString& text)
{
    // outcomeFrom inverts outcomeText by trying each outcome, so a new outcome has to be added to
    // this list as well as to the switch.
    for (const RunOutcome outcome : {RunOutcome::Running, RunOutcome::Finished, RunOutcome::Stopped,
             RunOutcome::CutAtLimit, RunOutcome::Failed}) {
        if (text == outcomeText(outcome)) {
            return outcome;
        }
    }
    return RunOutcome::Failed;
}

QVariant timeValue(const QDateTime& time)
{
    // For example, 1970-01-01 00:00:01 UTC is stored as 1000.
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

QDateTime timeFrom(const QVariant& value)
{
    // A NULL column reads as an invalid time; 1000 reads back as 1970-01-01 00:00:01 UTC.
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

QString jsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject jsonObject(const QVariant& text)
{
    // Text that is not a JSON object, including an empty string, gives an empty object rather than
    // an error.
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString searchKey(const Startup& record)
{
    // For example, name "Acme" and slug "acme-ai" give "acme\nacme-ai".
    return QString(record.name + u'\n' + record.slug).toCaseFolded();
}

QString versionSelect()
{
    // The trailing space lets a WHERE clause be appended directly.
    return u"SELECT "_s + versionColumns()
        + u" FROM analyses a JOIN analysis_runs r ON r.analysis_id = a.id "_s;
}

AnalysisVersion versionFrom(const QSqlQuery& query)
{
    AnalysisVersion version;
    version.id = query.value(0).toLongLong();
    version.slug = query.value(1).toString();
    version.settings.model = query.value(2).toString();
    version.settings.language = query.value(3).toString();
    version.settings.reasoning = query.value(4).toString();
    version.settings.options = jsonObject(query.value(5));
    version.outcome = outcomeFrom(query.value(6).toString());
    version.failure = query.value(7).toString();
    version.statistics = jsonObject(query.value(8));
    version.createdAt = timeFrom(query.value(9));
    version.savedAt = timeFrom(query.value(10));
    return version;
}

QString analysisSelect()
{
    return u"SELECT "_s + versionColumns()
        + u", a.snapshot_id FROM analyses a JOIN analysis_runs r ON r.analysis_id = a.id "_s;
}

qint64 analysisSnapshotId(const QSqlQuery& query)
{
    // Column 11 exists only in rows from analysisSelect.
    return query.value(11).toLongLong();
}

QString entrySelect()
{
    // The LEFT JOIN keeps startups without analyses: their count is 0 through coalesce, and their
    // NULL latest time reads as an invalid time.
    return u"SELECT st.slug, st.snapshot_id, st.starred, st.note, st.note_saved_at, coalesce(a.versions, 0), "
           u"a.latest FROM startups st LEFT JOIN (SELECT slug, count(*) AS versions, max(created_at) AS "
           u"latest "
           u"FROM analyses GROUP BY slug) a ON a.slug = st.slug "_s;
}

qint64 entrySnapshotId(const QSqlQuery& query)
{
    return query.value(1).toLongLong();
}

LibraryEntry entryFrom(const QSqlQuery& query, const Startup* record)
{
    LibraryEntry entry;
    if (record) {
        entry.record = *record;
    } else {
        // Without a record, the slug is the only name available, so it is used for both.
        entry.record.slug = query.value(0).toString();
        entry.record.name = entry.record.slug;
    }
    entry.starred = query.value(2).toBool();
    entry.note = query.value(3).toString();
    entry.noteSavedAt = timeFrom(query.value(4));
    entry.versionCount = query.value(5).toInt();
    entry.latestAt = timeFrom(query.value(6));
    return entry;
}

} // namespace LibraryRows
