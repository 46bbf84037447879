#include "library/AnalysisLibrary.h"

#include "library/LibraryConnection.h"
#include "library/LibraryRows.h"
#include "library/lists/LibrarySearch.h"

#include <QDateTime>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace LibraryRows;

AnalysisLibrary::AnalysisLibrary(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_file(folder)
{ }

AnalysisLibrary::~AnalysisLibrary() = default;

QString AnalysisLibrary::fileName()
{
    return LibraryFile::fileName();
}

QString AnalysisLibrary::filePath() const
{
    return m_file.filePath();
}

bool AnalysisLibrary::isOpen() const
{
    return m_file.isOpen();
}

LibraryResult<LibraryOpening> AnalysisLibrary::open()
{
    if (m_file.isOpen()) {
        return LibraryResult<LibraryOpening>::success(m_file.opening());
    }
    // The file may be another one now.
    m_records.forget();
    m_starred.reset();
    LibraryResult<LibraryOpening> opening = m_file.open();
    if (!opening.ok() ? opening.error().kind != LibraryError::Kind::Busy : m_file.isReadOnly()) {
        m_savingFails = true;
    }
    if (opening.ok()) {
        emit opened(opening.value());
    }
    return opening;
}

AnalysisLibrary::RecordedBy AnalysisLibrary::recordedBy(qint64 id)
{
    if (m_marks.isHere(id)) {
        return RecordedBy::ThisProcess;
    }
    return !ensureOpen() && m_marks.isMarked(id) ? RecordedBy::OtherProcess : RecordedBy::Nobody;
}

void AnalysisLibrary::setRecording(qint64 id, bool recording)
{
    m_marks.setHere(id, recording);
    // A mark that cannot be written now is written with the next save that can.
    write<Done>([&](LibraryConnection&) {
        return m_marks.mark(id, recording) ? LibraryStatus::success({})
                                           : LibraryStatus::failure(writeFailed());
    });
}

std::optional<LibraryError> AnalysisLibrary::ensureOpen()
{
    const LibraryResult<LibraryOpening> opened = open();
    if (!opened.ok()) {
        return opened.error();
    }
    return std::nullopt;
}

std::optional<LibraryError> AnalysisLibrary::ensureWritable()
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return error;
    }
    if (m_file.isReadOnly() && m_file.writableAgain()) {
        if (std::optional<LibraryError> error = ensureOpen()) {
            return error;
        }
    }
    if (m_file.isReadOnly()) {
        return m_file.readOnlyError();
    }
    return std::nullopt;
}

template<class T, class Body>
LibraryResult<T> AnalysisLibrary::write(Body body)
{
    const auto settled = [this](LibraryResult<T> result) {
        if (result.ok()) {
            if (std::exchange(m_savingFails, false)) {
                emit savingResumed();
            }
        } else if (const LibraryError::Kind kind = result.error().kind; kind != LibraryError::Kind::Busy
                   && kind != LibraryError::Kind::NotFound && kind != LibraryError::Kind::Invalid) {
            m_savingFails = true;
        }
        return result;
    };
    if (std::optional<LibraryError> error = ensureWritable()) {
        return settled(LibraryResult<T>::failure(*error));
    }
    WriteTransaction transaction(m_file.connection());
    if (!transaction.begun()) {
        return settled(LibraryResult<T>::failure(writeFailed()));
    }
    LibraryResult<T> result = body(m_file.connection());
    if (result.ok() && !transaction.commit()) {
        return settled(LibraryResult<T>::failure(writeFailed()));
    }
    return settled(std::move(result));
}

LibraryError AnalysisLibrary::invalid(const QString& message)
{
    return LibraryError {LibraryError::Kind::Invalid, message, QString()};
}

LibraryError AnalysisLibrary::notFound(qint64 id)
{
    return LibraryError {
        LibraryError::Kind::NotFound, tr("这份分析已不在资料库中。"), u"analysis %1"_s.arg(id)};
}

LibraryResult<qint64> AnalysisLibrary::beginRun(const RunStart& run)
{
    using Result = LibraryResult<qint64>;
    if (run.record.slug.isEmpty()) {
        return Result::failure(invalid(tr("分析缺少项目的 slug，未能保存。")));
    }
    Result begun = write<qint64>([&](LibraryConnection& connection) {
        const std::optional<qint64> snapshot = m_records.remember(run.record);
        if (!snapshot) {
            return Result::failure(writeFailed());
        }
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime created = run.startedAt.isValid() ? run.startedAt : now;
        QSqlQuery* inserted = connection.exec(
            u"INSERT INTO analyses (slug, snapshot_id, outcome, created_at, saved_at) VALUES (?, ?, ?, ?, ?)"_s,
            {run.record.slug, *snapshot, outcomeText(RunOutcome::Running), timeValue(created),
                timeValue(now)});
        if (!inserted) {
            return Result::failure(writeFailed());
        }
        const qint64 id = inserted->lastInsertId().toLongLong();
        if (!connection.run(u"INSERT INTO analysis_runs (analysis_id, model, language, reasoning, options) "
                            u"VALUES (?, ?, ?, ?, ?)"_s,
                {id, run.settings.model, run.settings.language, run.settings.reasoning,
                    jsonText(run.settings.options)})
            || !m_texts.write(id, RunText {QString(), QString()}, TextWrite::Replace)) {
            return Result::failure(writeFailed());
        }
        return Result::success(id);
    });
    if (begun.ok()) {
        emit analysisAdded(run.record.slug, begun.value());
    }
    return begun;
}

LibraryResult<QString> AnalysisLibrary::slugOf(qint64 id)
{
    const std::optional<QVariant> slug
        = m_file.connection().single(u"SELECT slug FROM analyses WHERE id = ?"_s, {id});
    if (!slug) {
        return LibraryResult<QString>::failure(writeFailed());
    }
    if (!slug->isValid()) {
        return LibraryResult<QString>::failure(notFound(id));
    }
    return LibraryResult<QString>::success(slug->toString());
}

LibraryStatus AnalysisLibrary::saveProgress(qint64 id, const RunText& text, TextWrite how)
{
    const LibraryResult<QString> saved = write<QString>([&](LibraryConnection& connection) {
        LibraryResult<QString> slug = slugOf(id);
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (slug.ok()
            && (!m_texts.write(id, text, how)
                || !connection.run(
                    u"UPDATE analyses SET saved_at = ?, beat_at = coalesce(?, beat_at) WHERE id = ?"_s,
                    {now, m_marks.isHere(id) ? QVariant(now) : QVariant(), id}))) {
            return LibraryResult<QString>::failure(writeFailed());
        }
        return slug;
    });
    if (!saved.ok()) {
        return LibraryStatus::failure(saved.error());
    }
    emit analysisSaved(saved.value(), id);
    return LibraryStatus::success({});
}

LibraryStatus AnalysisLibrary::finishRun(qint64 id, const RunEnd& end, TextWrite how)
{
    if (end.outcome == RunOutcome::Running) {
        return LibraryStatus::failure(invalid(tr("分析尚未结束，不能记为已结束。")));
    }
    const LibraryResult<QString> finished = write<QString>([&](LibraryConnection& connection) {
        LibraryResult<QString> slug = slugOf(id);
        if (slug.ok()
            && (!m_texts.write(id, end.text, how) || !m_texts.join(id)
                || !connection.run(
                    u"UPDATE analyses SET outcome = ?, saved_at = ?, beat_at = NULL WHERE id = ?"_s,
                    {outcomeText(end.outcome), QDateTime::currentMSecsSinceEpoch(), id})
                || !connection.run(
                    u"UPDATE analysis_runs SET failure = ?, statistics = ? WHERE analysis_id = ?"_s,
                    {end.failure, jsonText(end.statistics), id}))) {
            return LibraryResult<QString>::failure(writeFailed());
        }
        return slug;
    });
    if (!finished.ok()) {
        return LibraryStatus::failure(finished.error());
    }
    emit analysisFinished(finished.value(), id);
    return LibraryStatus::success({});
}

LibraryResult<QList<AnalysisVersion>> AnalysisLibrary::versions(const QString& slug)
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return LibraryResult<QList<AnalysisVersion>>::failure(*error);
    }
    return m_reader.versions(slug);
}

template<class T>
LibraryResult<T> AnalysisLibrary::found(const LibraryResult<std::optional<T>>& read, qint64 id)
{
    if (!read.ok()) {
        return LibraryResult<T>::failure(read.error());
    }
    return read.value() ? LibraryResult<T>::success(*read.value()) : LibraryResult<T>::failure(notFound(id));
}

LibraryResult<AnalysisVersion> AnalysisLibrary::version(qint64 id)
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return LibraryResult<AnalysisVersion>::failure(*error);
    }
    return found(m_reader.version(id), id);
}

LibraryResult<SavedAnalysis> AnalysisLibrary::analysis(qint64 id)
{
    using Result = LibraryResult<SavedAnalysis>;
    if (std::optional<LibraryError> error = ensureOpen()) {
        return Result::failure(*error);
    }
    return found(m_reader.analysis(u"WHERE a.id = ?"_s, id), id);
}

LibraryResult<std::optional<SavedAnalysis>> AnalysisLibrary::latestAnalysis(const QString& slug)
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return LibraryResult<std::optional<SavedAnalysis>>::failure(*error);
    }
    return m_reader.analysis(u"WHERE a.slug = ? ORDER BY a.created_at DESC, a.id DESC LIMIT 1"_s, slug);
}

LibraryResult<SavedAnalysis> AnalysisLibrary::removeAnalysis(qint64 id)
{
    using Result = LibraryResult<SavedAnalysis>;
    Result removed = write<SavedAnalysis>([&](LibraryConnection& connection) {
        Result loaded = found(m_reader.analysis(u"WHERE a.id = ?"_s, id), id);
        if (!loaded.ok()) {
            return loaded;
        }
        const std::optional<QVariant> snapshot
            = connection.single(u"SELECT snapshot_id FROM analyses WHERE id = ?"_s, {id});
        if (!snapshot || !connection.run(u"DELETE FROM analyses WHERE id = ?"_s, {id})
            || !m_records.dropIfUnused(snapshot->toLongLong())) {
            return Result::failure(writeFailed());
        }
        return loaded;
    });
    if (removed.ok()) {
        emit analysisRemoved(removed.value().version.slug, id);
    }
    return removed;
}

LibraryResult<qint64> AnalysisLibrary::restoreAnalysis(const SavedAnalysis& analysis)
{
    using Result = LibraryResult<qint64>;
    const AnalysisVersion& version = analysis.version;
    if (version.id <= 0 || version.slug.isEmpty() || version.slug != analysis.record.slug) {
        return Result::failure(invalid(tr("这份分析的资料不完整，无法恢复。")));
    }
    Result restored = write<qint64>([&](LibraryConnection& connection) {
        const std::optional<QVariant> present
            = connection.single(u"SELECT 1 FROM analyses WHERE id = ?"_s, {version.id});
        if (!present) {
            return Result::failure(writeFailed());
        }
        if (present->isValid()) {
            return Result::failure(invalid(tr("这份分析已在资料库中。")));
        }
        // The startup keeps its latest record; the analysis gets back the one it was made with.
        const std::optional<qint64> snapshot = m_records.store(analysis.record);
        if (!snapshot
            || !connection.run(u"INSERT INTO startups (slug, snapshot_id, search_key) VALUES (?, ?, ?) "
                               u"ON CONFLICT (slug) DO NOTHING"_s,
                {version.slug, *snapshot, searchKey(analysis.record)})
            || !connection.run(u"INSERT INTO analyses (id, slug, snapshot_id, outcome, created_at, saved_at) "
                               u"VALUES (?, ?, ?, ?, ?, ?)"_s,
                {version.id, version.slug, *snapshot, outcomeText(version.outcome),
                    timeValue(version.createdAt), timeValue(version.savedAt)})
            || !connection.run(
                u"INSERT INTO analysis_runs (analysis_id, model, language, reasoning, options, "
                u"failure, statistics) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
                {version.id, version.settings.model, version.settings.language, version.settings.reasoning,
                    jsonText(version.settings.options), version.failure, jsonText(version.statistics)})
            || !m_texts.write(
                version.id, RunText {analysis.answer, analysis.reasoning}, TextWrite::Replace)) {
            return Result::failure(writeFailed());
        }
        return Result::success(version.id);
    });
    if (restored.ok()) {
        emit analysisAdded(version.slug, version.id);
    }
    return restored;
}

LibraryStatus AnalysisLibrary::setStarred(const Startup& record, bool starred)
{
    if (record.slug.isEmpty()) {
        return LibraryStatus::failure(invalid(tr("缺少项目的 slug，未能保存。")));
    }
    const LibraryResult<bool> changed = write<bool>([&](LibraryConnection& connection) {
        const std::optional<QVariant> was
            = connection.single(u"SELECT starred FROM startups WHERE slug = ?"_s, {record.slug});
        if (!was) {
            return LibraryResult<bool>::failure(writeFailed());
        }
        const bool changes = was->toBool() != starred;
        // A star keeps the time it was first given.
        if (!m_records.remember(record)
            || (changes
                && !connection.run(u"UPDATE startups SET starred = ?, starred_at = ? WHERE slug = ?"_s,
                    {int(starred), starred ? QVariant(QDateTime::currentMSecsSinceEpoch()) : QVariant(),
                        record.slug}))) {
            return LibraryResult<bool>::failure(writeFailed());
        }
        return LibraryResult<bool>::success(changes);
    });
    if (!changed.ok()) {
        return LibraryStatus::failure(changed.error());
    }
    if (changed.value()) {
        if (m_starred) {
            if (starred) {
                m_starred->insert(record.slug);
            } else {
                m_starred->remove(record.slug);
            }
        }
        emit starredChanged(record.slug, starred);
    }
    return LibraryStatus::success({});
}

LibraryStatus AnalysisLibrary::setNote(const Startup& record, const QString& note)
{
    if (record.slug.isEmpty()) {
        return LibraryStatus::failure(invalid(tr("缺少项目的 slug，未能保存。")));
    }
    const LibraryResult<bool> changed = write<bool>([&](LibraryConnection& connection) {
        const std::optional<QVariant> was
            = connection.single(u"SELECT note FROM startups WHERE slug = ?"_s, {record.slug});
        if (!was) {
            return LibraryResult<bool>::failure(writeFailed());
        }
        const bool changes = was->toString() != note;
        if (!m_records.remember(record)
            || (changes
                && !connection.run(u"UPDATE startups SET note = ?, note_saved_at = ? WHERE slug = ?"_s,
                    {note, QDateTime::currentMSecsSinceEpoch(), record.slug}))) {
            return LibraryResult<bool>::failure(writeFailed());
        }
        return LibraryResult<bool>::success(changes);
    });
    if (!changed.ok()) {
        return LibraryStatus::failure(changed.error());
    }
    if (changed.value()) {
        emit noteChanged(record.slug, note);
    }
    return LibraryStatus::success({});
}

LibraryResult<QList<LibraryEntry>> AnalysisLibrary::loadEntries(
    const QString& where, const QList<QVariant>& values, bool whole)
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return LibraryResult<QList<LibraryEntry>>::failure(*error);
    }
    return m_reader.entries(where, values, whole);
}

bool AnalysisLibrary::isStarred(const QString& slug)
{
    if (!m_starred) {
        if (ensureOpen()) {
            return false;
        }
        m_starred = m_reader.starred();
        if (!m_starred) {
            return false;
        }
    }
    return m_starred->contains(slug);
}

LibraryResult<std::optional<LibraryEntry>> AnalysisLibrary::entry(const QString& slug)
{
    using Result = LibraryResult<std::optional<LibraryEntry>>;
    const LibraryResult<QList<LibraryEntry>> found = loadEntries(u"WHERE st.slug = ?"_s, {slug}, false);
    if (!found.ok()) {
        return Result::failure(found.error());
    }
    if (found.value().isEmpty()) {
        return Result::success(std::nullopt);
    }
    return Result::success(found.value().constFirst());
}

LibraryResult<QList<LibraryEntry>> AnalysisLibrary::entries(const LibraryFilter& filter)
{
    const LibrarySearch::Clause clause = LibrarySearch::where(filter);
    return loadEntries(clause.sql, clause.values, true);
}
