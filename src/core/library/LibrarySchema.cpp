#include "library/LibrarySchema.h"

using namespace Qt::StringLiterals;

namespace LibrarySchema {

namespace {

// Times are milliseconds since 1970 (UTC). Records are JSON in the service's shape, kept once per
// distinct content, never changed, their ids never reused. analyses is the small index of the saved
// runs (outcome: running, finished, stopped, length or failed); how each was asked and its
// statistics are in analysis_runs, its texts in analysis_texts, a row per text (part 0 the answer,
// 1 the reasoning): saving the growing answer rewrites neither the reasoning nor the rest.
QList<QString> version1()
{
    return {
        uR"(CREATE TABLE snapshots (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    digest BLOB NOT NULL UNIQUE,
    record TEXT NOT NULL))"_s,
        uR"(CREATE TABLE startups (
    slug TEXT PRIMARY KEY NOT NULL,
    snapshot_id INTEGER NOT NULL REFERENCES snapshots(id),
    search_key TEXT NOT NULL,
    starred INTEGER NOT NULL DEFAULT 0,
    starred_at INTEGER,
    note TEXT NOT NULL DEFAULT '',
    note_saved_at INTEGER))"_s,
        uR"(CREATE TABLE analyses (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    slug TEXT NOT NULL REFERENCES startups(slug),
    snapshot_id INTEGER NOT NULL REFERENCES snapshots(id),
    outcome TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    saved_at INTEGER NOT NULL))"_s,
        uR"(CREATE TABLE analysis_runs (
    analysis_id INTEGER PRIMARY KEY REFERENCES analyses(id) ON DELETE CASCADE,
    model TEXT NOT NULL,
    language TEXT NOT NULL,
    reasoning TEXT NOT NULL,
    options TEXT NOT NULL DEFAULT '{}',
    failure TEXT NOT NULL DEFAULT '',
    statistics TEXT NOT NULL DEFAULT '{}'))"_s,
        u"CREATE INDEX analyses_by_startup ON analyses(slug, created_at)"_s,
        u"CREATE INDEX analyses_by_snapshot ON analyses(snapshot_id)"_s,
        uR"(CREATE TABLE analysis_texts (
    analysis_id INTEGER NOT NULL REFERENCES analyses(id) ON DELETE CASCADE,
    part INTEGER NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (analysis_id, part)))"_s,
    };
}

// A running analysis's texts grow by pieces: a save adds what came since the last one after the
// text's body, so that it costs the same however long the text has grown; the run's end joins them
// into the body again. beat_at is when the process writing a running analysis last said it still
// does (NULL once it stopped), so that other processes can tell such a run from one cut short.
QList<QString> version2()
{
    return {
        uR"(CREATE TABLE analysis_text_pieces (
    analysis_id INTEGER NOT NULL REFERENCES analyses(id) ON DELETE CASCADE,
    part INTEGER NOT NULL,
    piece INTEGER NOT NULL,
    body TEXT NOT NULL,
    PRIMARY KEY (analysis_id, part, piece)))"_s,
        u"ALTER TABLE analyses ADD COLUMN beat_at INTEGER"_s,
    };
}

} // namespace

QList<QString> migrationTo(int version)
{
    switch (version) {
    case 1:
        return version1();
    case 2:
        return version2();
    default:
        return {};
    }
}

QList<QString> indexTables()
{
    return {u"startups"_s, u"analyses"_s};
}

} // namespace LibrarySchema
