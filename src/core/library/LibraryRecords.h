#pragma once

#include "library/LibraryError.h"
#include "service/Startup.h"

#include <QCache>
#include <QCoreApplication>

#include <optional>

class LibraryFile;

// The startup records the library keeps: each distinct record stored once (a snapshot), never
// changed, its id never reused; each startup points at its latest one. Decoded records are kept
// in memory for as long as the file is open.
class LibraryRecords final
{
    Q_DECLARE_TR_FUNCTIONS(LibraryRecords)
    Q_DISABLE_COPY_MOVE(LibraryRecords)

public:
    // The file must outlive this object; the statements run on its open connection.
    explicit LibraryRecords(LibraryFile& file);

    // The snapshot of the record, stored unless an equal one is. nullopt when a statement failed.
    std::optional<qint64> store(const Startup& record);
    // The record becomes the startup's latest (the startup is added if new); its snapshot.
    std::optional<qint64> remember(const Startup& record);
    // Drops a snapshot that neither an analysis nor a startup points at; false when that failed.
    bool dropIfUnused(qint64 snapshotId);

    // The record of a snapshot; it lives until the next call.
    LibraryResult<const Startup*> record(qint64 snapshotId);
    // The file may be another one now.
    void forget();

private:
    LibraryFile& m_file;
    QCache<qint64, Startup> m_records {4096}; // decoded records by snapshot id
};
