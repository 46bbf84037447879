#pragma once

#include "library/lists/LibraryFilter.h"

#include <QList>
#include <QString>
#include <QVariant>

// The SQL that picks and orders the library's listed startups for a filter, over the startups st
// and their analyses' summary a of LibraryRows::entrySelect().
namespace LibrarySearch {

struct Clause
{
    QString sql; // from WHERE to ORDER BY
    QList<QVariant> values; // bound in order
};

Clause where(const LibraryFilter& filter);

// The text as a LIKE pattern that matches it anywhere, its own "%", "_" and "\" escaped with "\".
QString containsPattern(const QString& text);

} // namespace LibrarySearch
