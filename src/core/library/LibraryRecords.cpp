/*
 * Keeps startup records as snapshots addressed by content: store() hashes a record's JSON with
 * SHA-256 and reuses the row with that digest, so equal records share one id. remember() points
 * the startup's row at that snapshot and drops the previous snapshot once neither a startup nor an
 * analysis refers to it. record() decodes a snapshot on demand and keeps it in a QCache by id,
 * which forget() empties. Every statement runs on the file's current connection, so it must be
 * open.
 */
#include "library/LibraryRecords.h"

#include "library/LibraryConnection.h"
#include "library/LibraryFile.h"
#include "library/LibraryRows.h"
#include "library/StartupSnapshot.h"

#include <QCryptographicHash>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

LibraryRecords::LibraryRecords(LibraryFile& file)
    : m_file(file)
{ }

std::optional<qint64> LibraryRecords::store(const Startup& record)
{
    LibraryConnection& connection = m_file.connection();
    const QByteArray json = StartupSnapshot::toJson(record);
    const QByteArray digest = QCryptographicHash::hash(json, QCryptographicHash::Sha256);
    // single() gives nullopt when the statement failed and an invalid QVariant when no row
    // matched; the two are checked in that order below.
    const std::optional<QVariant> found
        = connection.single(u"SELECT id FROM snapshots WHERE digest = ?"_s, {digest});
    if (!found) {
        return std::nullopt;
    }
    if (found->isValid()) {
        return found->toLongLong();
    }
    QSqlQuery* inserted = connection.exec(
        u"INSERT INTO snapshots (digest, record) VALUES (?, ?)"_s, {digest, QString::fromUtf8(json)});
    if (!inserted) {
        return std::nullopt;
    }
    // A new row's id is taken from the insert itself, with no second lookup.
    return inserted->lastInsertId().toLongLong();
}

std::optional<qint64> LibraryRecords::remember(const Startup& record)
{
    LibraryConnection& connection = m_file.connection();
    const std::optional<qint64> snapshot = store(record);
    if (!snapshot) {
        return std::nullopt;
    }
    const std::optional<QVariant> previous
        = connection.single(u"SELECT snapshot_id FROM startups WHERE slug = ?"_s, {record.slug});
    if (!previous) {
        return std::nullopt;
    }
    // No startup with this slug yet: it is added, already pointing at the snapshot.
    if (!previous->isValid()) {
        if (!connection.run(u"INSERT INTO startups (slug, snapshot_id, search_key) VALUES (?, ?, ?)"_s,
                {record.slug, *snapshot, LibraryRows::searchKey(record)})) {
            return std::nullopt;
        }
        return snapshot;
    }
    // An equal snapshot means the same record, so the search key, built from name and slug, cannot
    // have changed and nothing is written.
    if (previous->toLongLong() != *snapshot) {
        // The old snapshot is dropped only after the startup stops pointing at it; before that,
        // dropIfUnused's check on startups would keep it.
        if (!connection.run(u"UPDATE startups SET snapshot_id = ?, search_key = ? WHERE slug = ?"_s,
                {*snapshot, LibraryRows::searchKey(record), record.slug})
            || !dropIfUnused(previous->toLongLong())) {
            return std::nullopt;
        }
    }
    return snapshot;
}

bool LibraryRecords::dropIfUnused(qint64 snapshotId)
{
    // When an analysis or startup still points at the snapshot the DELETE removes no rows and
    // still succeeds, so false comes only from a failed statement.
    return m_file.connection().run(u"DELETE FROM snapshots WHERE id = ? "
                                   u"AND NOT EXISTS (SELECT 1 FROM analyses WHERE snapshot_id = ?) "
                                   u"AND NOT EXISTS (SELECT 1 FROM startups WHERE snapshot_id = ?)"_s,
        {snapshotId, snapshotId, snapshotId});
}

// Records never change once stored and their ids are never reused, so a decoded one stays right
// for as long as this file is open.
LibraryResult<const Startup*> LibraryRecords::record(qint64 snapshotId)
{
    using Result = LibraryResult<const Startup*>;
    if (const Startup* known = m_records.object(snapshotId)) {
        return Result::success(known);
    }
    const std::optional<QVariant> json
        = m_file.connection().single(u"SELECT record FROM snapshots WHERE id = ?"_s, {snapshotId});
    if (!json) {
        return Result::failure(m_file.readFailed());
    }
    // The record is stored as TEXT, so it is turned back into UTF-8 bytes for the decoder.
    DecodeResult<Startup> record = StartupSnapshot::fromJson(json->toString().toUtf8());
    if (!record.ok()) {
        return Result::failure(LibraryError {
            LibraryError::Kind::Damaged, tr("保存的项目资料无法读取。"), record.error().toString()});
    }
    // The cache takes ownership and may evict other records to stay within 4096, which is why an
    // earlier returned pointer lasts only until the next call.
    m_records.insert(snapshotId, new Startup(record.value()));
    return Result::success(m_records.object(snapshotId));
}

void LibraryRecords::forget()
{
    // Clearing deletes every cached record, so no pointer returned before this may be used
    // afterwards.
    m_records.clear();
}
