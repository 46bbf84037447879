#pragma once

#include "library/LibraryError.h"

#include <QString>

class QSqlError;

// SQLite's failures in the library's terms: the kind that tells the caller what to do, words for
// the user, and SQLite's own text and code as the detail.
namespace SqliteErrors {

// `folder` is the library's, named when it cannot be written.
LibraryError of(const QSqlError& error, const QString& folder);
LibraryError notWritable(const QString& folder, const QString& detail);

// A connection that failed so cannot write again (SQLite opened it read-only, or lost its file):
// only a new connection to the file can.
bool leavesConnectionStale(const QSqlError& error);

// What a failed read of a file's header or schema says about the file: not a database, damaged,
// or without what a library has.
bool meansUnusableFile(const QSqlError& error);

} // namespace SqliteErrors
