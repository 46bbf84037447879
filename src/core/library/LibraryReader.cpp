/*
 * Turns the library's rows into values: each method runs a SELECT built by LibraryRows on the
 * file's current connection and reads each row with that builder's matching reader. A statement
 * that cannot run yields the file's readFailed(); a query that stops between rows first copies its
 * own error onto the connection, so the same translation applies. Each query is held by a
 * FinishQuery for the rest of its method. Records come from LibraryRecords by snapshot id and
 * texts from LibraryTexts, looked up only after the rows are read.
 */
#include "library/LibraryReader.h"

#include "library/LibraryConnection.h"
#include "library/LibraryFile.h"
#include "library/LibraryRecords.h"
#include "library/LibraryRows.h"
#include "library/LibraryTexts.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

LibraryReader::LibraryReader(LibraryFile& file, LibraryRecords& records, LibraryTexts& texts)
    : m_file(file)
    , m_records(records)
    , m_texts(texts)
{ }

// A read that stopped between rows: its error is the connection's last one.
LibraryError LibraryReader::failedOn(QSqlQuery& query)
{
    // readFailed() reports the connection's last failure, so the query's error is copied there
    // first; otherwise an earlier statement's error, or none, would be reported.
    m_file.connection().setLastError(query.lastError());
    return m_file.readFailed();
}

LibraryResult<QList<AnalysisVersion>> LibraryReader::versions(const QString& slug)
{
    using Result = LibraryResult<QList<AnalysisVersion>>;
    // Analyses created in the same millisecond are ordered by id, which AUTOINCREMENT only raises,
    // so the one inserted later still comes first.
    QSqlQuery* query = m_file.connection().exec(
        LibraryRows::versionSelect() + u"WHERE a.slug = ? ORDER BY a.created_at DESC, a.id DESC"_s, {slug});
    if (!query) {
        return Result::failure(m_file.readFailed());
    }
    const FinishQuery finish(*query);
    QList<AnalysisVersion> versions;
    while (query->next()) {
        versions.append(LibraryRows::versionFrom(*query));
    }
    // next() returns false both at the end of the rows and on an error; only lastError() tells the
    // two apart.
    if (query->lastError().isValid()) {
        return Result::failure(failedOn(*query));
    }
    return Result::success(versions);
}

LibraryResult<std::optional<AnalysisVersion>> LibraryReader::version(qint64 id)
{
    using Result = LibraryResult<std::optional<AnalysisVersion>>;
    QSqlQuery* query = m_file.connection().exec(LibraryRows::versionSelect() + u"WHERE a.id = ?"_s, {id});
    if (!query) {
        return Result::failure(m_file.readFailed());
    }
    const FinishQuery finish(*query);
    // id is the primary key, so there is at most one row; no row and no error means no such
    // analysis, which is a success.
    if (query->next()) {
        return Result::success(LibraryRows::versionFrom(*query));
    }
    if (query->lastError().isValid()) {
        return Result::failure(failedOn(*query));
    }
    return Result::success(std::nullopt);
}

LibraryResult<std::optional<SavedAnalysis>> LibraryReader::analysis(
    const QString& where, const QVariant& value)
{
    using Result = LibraryResult<std::optional<SavedAnalysis>>;
    QSqlQuery* query = m_file.connection().exec(LibraryRows::analysisSelect() + where, {value});
    if (!query) {
        return Result::failure(m_file.readFailed());
    }
    const FinishQuery finish(*query);
    if (!query->next()) {
        if (query->lastError().isValid()) {
            return Result::failure(failedOn(*query));
        }
        return Result::success(std::nullopt);
    }
    const AnalysisVersion version = LibraryRows::versionFrom(*query);
    const qint64 snapshotId = LibraryRows::analysisSnapshotId(*query);
    // The values needed are copied out of the row first, so the query can be finished before
    // record() and read() run their own statements on the same connection.
    query->finish();
    // Unlike in entries(), a record that cannot be read fails the whole analysis.
    const LibraryResult<const Startup*> record = m_records.record(snapshotId);
    if (!record.ok()) {
        return Result::failure(record.error());
    }
    const LibraryResult<LibraryTexts::Texts> texts = m_texts.read(version.id);
    if (!texts.ok()) {
        return Result::failure(texts.error());
    }
    return Result::success(
        SavedAnalysis {version, *record.value(), texts.value().answer, texts.value().reasoning});
}

LibraryResult<QList<LibraryEntry>> LibraryReader::entries(
    const QString& where, const QList<QVariant>& values, bool whole)
{
    using Result = LibraryResult<QList<LibraryEntry>>;
    // The records are read one by one, mostly from memory, after the rows are sorted without them.
    LibraryConnection& connection = m_file.connection();
    QSqlQuery* query = connection.exec(LibraryRows::entrySelect() + where, values);
    if (!query) {
        return Result::failure(m_file.readFailed());
    }
    const FinishQuery finish(*query);
    // Room for every startup at once: grown step by step, a list this size spends more time in fresh
    // memory than in the file.
    QList<LibraryEntry> entries;
    if (whole) {
        // When the count cannot be read, value_or(0) reserves nothing and the list simply grows as
        // rows arrive.
        entries.reserve(connection.single(u"SELECT count(*) FROM startups"_s).value_or(0).toLongLong());
    }
    while (query->next()) {
        // A startup whose record no longer reads stays listed, so its star, note and analyses stay
        // within reach.
        const LibraryResult<const Startup*> record = m_records.record(LibraryRows::entrySnapshotId(*query));
        // entryFrom copies the record at once, before the next record() call can evict the cached
        // object that this pointer refers to.
        entries.append(LibraryRows::entryFrom(*query, record.ok() ? record.value() : nullptr));
    }
    if (query->lastError().isValid()) {
        return Result::failure(failedOn(*query));
    }
    return Result::success(entries);
}

std::optional<QSet<QString>> LibraryReader::starred()
{
    // Any stored value other than 0 counts as starred; unlike the other reads, a failure here
    // gives nullopt and leaves the connection's last error as it was.
    QSqlQuery* query = m_file.connection().exec(u"SELECT slug FROM startups WHERE starred <> 0"_s);
    if (!query) {
        return std::nullopt;
    }
    const FinishQuery finish(*query);
    QSet<QString> starred;
    while (query->next()) {
        starred.insert(query->value(0).toString());
    }
    if (query->lastError().isValid()) {
        return std::nullopt;
    }
    return starred;
}
