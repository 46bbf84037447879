#pragma once

#include <QList>
#include <QString>

// The library file's schema, version by version. A shipped version's statements never change: a
// later version is a new step that only adds (tables, indexes, columns with a default), so an
// older app can still read the file it opens read-only.
namespace LibrarySchema {

// The version this build writes, kept in PRAGMA user_version.
inline constexpr int currentVersion = 2;

// Marks the file as ours in PRAGMA application_id ("Qrnl").
inline constexpr qint32 applicationId = 0x51726e6c;

// The statements that take a file from version - 1 to `version` (1 ≤ version ≤ currentVersion).
QList<QString> migrationTo(int version);

// The tables that index the library (startups and their saved runs), as opposed to the bulk of the
// texts, records and run details: small enough to check on every open whatever the file's size.
QList<QString> indexTables();

} // namespace LibrarySchema
