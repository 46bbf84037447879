#pragma once

#include "library/LibraryEntry.h"
#include "library/SavedAnalysis.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariant>

class QSqlQuery;

// The library's rows and values and what they stand for: each SELECT here comes with the reader of
// its columns, so the two change together.
namespace LibraryRows {

// The texts of an analysis, a row each in analysis_texts.
enum class TextPart { Answer = 0, Reasoning = 1 };

QString outcomeText(RunOutcome outcome);
// An outcome a newer version writes reads as failed: at least not a clean finish.
RunOutcome outcomeFrom(const QString& text);

// Milliseconds since 1970 (UTC); NULL for an invalid time.
QVariant timeValue(const QDateTime& time);
QDateTime timeFrom(const QVariant& value);

// Options and statistics, kept as compact JSON.
QString jsonText(const QJsonObject& object);
QJsonObject jsonObject(const QVariant& text);

// What a search of the library matches: the name and the slug, case-folded.
QString searchKey(const Startup& record);

// Versions: followed by WHERE on analyses a.
QString versionSelect();
AnalysisVersion versionFrom(const QSqlQuery& query);

// Whole analyses: followed by WHERE on analyses a. Their record is read apart, by its snapshot,
// and so are their texts.
QString analysisSelect();
qint64 analysisSnapshotId(const QSqlQuery& query);

// Startups with their star, note and count of analyses: followed by WHERE on startups st (and the
// analyses' summary a). Their record is read apart, by its snapshot.
QString entrySelect();
qint64 entrySnapshotId(const QSqlQuery& query);
// Without its record (`record` null), an entry is named by its slug.
LibraryEntry entryFrom(const QSqlQuery& query, const Startup* record);

} // namespace LibraryRows
