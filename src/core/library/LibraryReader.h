#pragma once

#include "library/LibraryEntry.h"
#include "library/LibraryError.h"
#include "library/SavedAnalysis.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <optional>

class LibraryFile;
class LibraryRecords;
class LibraryTexts;
class QSqlQuery;

// Reads the library's rows into values: versions, whole analyses with their records, startups'
// entries and stars. Every call needs the file open; a failed read gives what SQLite said.
class LibraryReader final
{
    Q_DISABLE_COPY_MOVE(LibraryReader)

public:
    // All must outlive this object.
    LibraryReader(LibraryFile& file, LibraryRecords& records, LibraryTexts& texts);

    // A startup's analyses, newest first, without their texts.
    LibraryResult<QList<AnalysisVersion>> versions(const QString& slug);
    // One analysis without its texts, if there is one.
    LibraryResult<std::optional<AnalysisVersion>> version(qint64 id);
    // The first analysis that `where` (on analyses a, with one value) selects, if any.
    LibraryResult<std::optional<SavedAnalysis>> analysis(const QString& where, const QVariant& value);
    // The startups that `where` (on startups st and their analyses' summary a) selects. `whole`: a
    // list of (nearly) every startup.
    LibraryResult<QList<LibraryEntry>> entries(
        const QString& where, const QList<QVariant>& values, bool whole);
    // Every starred startup's slug; nullopt when that could not be read.
    std::optional<QSet<QString>> starred();

private:
    LibraryError failedOn(QSqlQuery& query);

    LibraryFile& m_file;
    LibraryRecords& m_records;
    LibraryTexts& m_texts;
};
