#include "library/AnalysisLibrary.h"

#include "library/LibraryConnection.h"
#include "library/LibrarySchema.h"
#include "library/StartupSnapshot.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace {

// Long enough to wait out another process's transaction (a few milliseconds), short enough that a
// process holding the file for longer never freezes this one's window.
constexpr int busyTimeoutMs = 250;

// Up to this size the whole file is checked on open (about 1.3 ms per MB here); above it, only
// the tables that index the library, which stay small whatever the texts weigh.
constexpr qint64 fullCheckLimit = qint64(8) * 1024 * 1024;

// SQLite's primary result codes, as far as they decide what a failure means to the caller.
enum SqliteCode {
    SqliteError = 1,
    SqlitePerm = 3,
    SqliteBusy = 5,
    SqliteLocked = 6,
    SqliteReadOnly = 8,
    SqliteIoErr = 10,
    SqliteCorrupt = 11,
    SqliteFull = 13,
    SqliteCantOpen = 14,
    SqliteNotADb = 26,
};

int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

enum class TextPart { Answer = 0, Reasoning = 1 };

QString outcomeText(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Running:
        return u"running"_s;
    case RunOutcome::Finished:
        return u"finished"_s;
    case RunOutcome::Stopped:
        return u"stopped"_s;
    case RunOutcome::CutAtLimit:
        return u"length"_s;
    case RunOutcome::Failed:
        return u"failed"_s;
    }
    return u"failed"_s;
}

RunOutcome outcomeFrom(const QString& text)
{
    for (const RunOutcome outcome : {RunOutcome::Running, RunOutcome::Finished, RunOutcome::Stopped,
             RunOutcome::CutAtLimit, RunOutcome::Failed}) {
        if (text == outcomeText(outcome)) {
            return outcome;
        }
    }
    return RunOutcome::Failed; // an end a newer version knows: at least not a clean finish
}

QVariant timeValue(const QDateTime& time)
{
    return time.isValid() ? QVariant(time.toMSecsSinceEpoch()) : QVariant();
}

QDateTime timeFrom(const QVariant& value)
{
    return value.isNull() ? QDateTime() : QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

QString jsonText(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject jsonObject(const QVariant& text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QString searchKey(const Startup& record)
{
    return QString(record.name + u'\n' + record.slug).toCaseFolded();
}

// Columns 0 to 10 of every query that reads versions.
QString versionColumns()
{
    return u"a.id, a.slug, r.model, r.language, r.reasoning, r.options, a.outcome, r.failure, r.statistics, "
           u"a.created_at, a.saved_at"_s;
}

AnalysisVersion versionFrom(const QSqlQuery& query)
{
    AnalysisVersion version;
    version.id = query.value(0).toLongLong();
    version.slug = query.value(1).toString();
    version.settings.model = query.value(2).toString();
    version.settings.language = query.value(3).toString();
    version.settings.reasoning = query.value(4).toString();
    version.settings.options = jsonObject(query.value(5));
    version.outcome = outcomeFrom(query.value(6).toString());
    version.failure = query.value(7).toString();
    version.statistics = jsonObject(query.value(8));
    version.createdAt = timeFrom(query.value(9));
    version.savedAt = timeFrom(query.value(10));
    return version;
}

} // namespace

AnalysisLibrary::AnalysisLibrary(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
{ }

AnalysisLibrary::~AnalysisLibrary() = default;

QString AnalysisLibrary::fileName()
{
    return u"library.sqlite3"_s;
}

QString AnalysisLibrary::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool AnalysisLibrary::isOpen() const
{
    return m_connection != nullptr && !m_reopen;
}

LibraryResult<LibraryOpening> AnalysisLibrary::open()
{
    if (m_reopen) {
        m_connection.reset();
        m_reopen = false;
    }
    if (m_connection) {
        return LibraryResult<LibraryOpening>::success(m_opening);
    }
    m_records.clear(); // the file may be another one now
    m_starred.reset();
    if (!QDir().mkpath(m_folder)) {
        return LibraryResult<LibraryOpening>::failure(notWritable(QString()));
    }

    LibraryOpening opening;
    if (QFileInfo::exists(filePath())) {
        auto inspected = connect(true);
        if (!inspected.ok()) {
            return LibraryResult<LibraryOpening>::failure(inspected.error());
        }
        LibraryError error;
        switch (inspect(*inspected.value(), error)) {
        case Inspection::Current:
            break;
        case Inspection::Newer:
            m_connection = std::move(inspected.value());
            m_readOnly = true;
            m_opening = LibraryOpening {LibraryOpening::State::ReadOnly,
                tr("资料库由更新版本的 Quarnel 写入：本版本只读取它，不会保存任何更改。"), QString()};
            emit opened(m_opening);
            return LibraryResult<LibraryOpening>::success(m_opening);
        case Inspection::Unusable: {
            inspected.value().reset();
            const LibraryStatus moved = moveAside(opening);
            if (!moved.ok()) {
                return LibraryResult<LibraryOpening>::failure(moved.error());
            }
            break;
        }
        case Inspection::Failed:
            return LibraryResult<LibraryOpening>::failure(error);
        }
    }

    // SQLite gives the files beside the library the library's mode when it makes them. Made while
    // the library could not be written, they would keep it unwritable for this process after it
    // became writable again: they get its mode back (this fails, harmlessly, unless they are ours).
    if (QFileInfo(filePath()).isWritable()) {
        for (const QString& suffix : {u"-wal"_s, u"-shm"_s}) {
            const QFileInfo beside(filePath() + suffix);
            if (beside.exists() && !beside.isWritable()) {
                QFile::setPermissions(beside.filePath(), QFileInfo(filePath()).permissions());
            }
        }
    }

    auto writable = connect(false);
    if (!writable.ok()) {
        return LibraryResult<LibraryOpening>::failure(writable.error());
    }
    const LibraryStatus prepared = prepareForWriting(*writable.value());
    if (!prepared.ok()) {
        return LibraryResult<LibraryOpening>::failure(prepared.error());
    }
    m_connection = std::move(writable.value());
    m_readOnly = false;
    m_opening = opening;
    emit opened(m_opening);
    return LibraryResult<LibraryOpening>::success(m_opening);
}

LibraryResult<std::unique_ptr<LibraryConnection>> AnalysisLibrary::connect(bool readOnly)
{
    using Result = LibraryResult<std::unique_ptr<LibraryConnection>>;
    const QString name
        = u"quarnel-library-%1-%2"_s.arg(reinterpret_cast<quintptr>(this), 0, 16).arg(++m_connectionCount);
    auto connection = std::make_unique<LibraryConnection>(name);
    QSqlDatabase& database = connection->database();
    database.setDatabaseName(filePath());
    database.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs)
        + (readOnly ? u";QSQLITE_OPEN_READONLY"_s : QString()));
    if (!database.open()) {
        const QSqlError error = database.lastError();
        if (!database.isValid() || !database.driver()) {
            return Result::failure(LibraryError {LibraryError::Kind::Unavailable,
                tr("无法打开资料库：缺少 SQLite 数据库驱动（QSQLITE）。"), error.text()});
        }
        const LibraryError mapped = errorOf(error);
        if (mapped.kind == LibraryError::Kind::NotWritable) {
            return Result::failure(notWritable(error.text()));
        }
        return Result::failure(mapped);
    }
    return Result::success(std::move(connection));
}

AnalysisLibrary::Inspection AnalysisLibrary::inspect(LibraryConnection& connection, LibraryError& error)
{
    // What a failed read means: a file that is not a database, is damaged or lacks a table a library
    // has is unusable; any other failure (busy, unreadable, out of memory, ...) leaves it where it
    // is, unavailable for now.
    const auto failed = [&]() {
        const int code = primaryCode(connection.lastError());
        if (code == SqliteCorrupt || code == SqliteNotADb || code == SqliteError) {
            return Inspection::Unusable;
        }
        error = errorOf(connection.lastError());
        if (error.kind != LibraryError::Kind::Busy) {
            error = LibraryError {LibraryError::Kind::Unavailable,
                tr("无法读取资料库文件 %1。").arg(QDir::toNativeSeparators(filePath())),
                connection.lastError().text()};
        }
        return Inspection::Failed;
    };

    // Both live in the file's header: readable even when the schema is not.
    const std::optional<QVariant> applicationId = connection.single(u"PRAGMA application_id"_s);
    if (!applicationId) {
        return failed();
    }
    const std::optional<QVariant> version = connection.single(u"PRAGMA user_version"_s);
    if (!version) {
        return failed();
    }
    const bool ours = applicationId->toInt() == LibrarySchema::applicationId;
    if (ours && version->toInt() > LibrarySchema::currentVersion) {
        if (!connection.single(u"SELECT count(*) FROM sqlite_schema"_s)) {
            error = LibraryError {LibraryError::Kind::Unavailable,
                tr("资料库由更新版本的 Quarnel 写入，本版本无法读取它。文件保持原样。"),
                connection.lastError().text()};
            return Inspection::Failed;
        }
        return Inspection::Newer;
    }
    if (!ours) {
        // Only a new, empty file may be taken over.
        const std::optional<QVariant> tables = connection.single(u"SELECT count(*) FROM sqlite_schema"_s);
        if (!tables) {
            return failed();
        }
        if (applicationId->toInt() != 0 || version->toInt() != 0 || tables->toInt() != 0) {
            return Inspection::Unusable;
        }
    }

    const qint64 size = QFileInfo(filePath()).size() + QFileInfo(filePath() + u"-wal"_s).size();
    QList<QString> checks;
    if (size <= fullCheckLimit || version->toInt() == 0) {
        checks.append(u"PRAGMA quick_check"_s);
    } else {
        for (const QString& table : LibrarySchema::indexTables()) {
            checks.append(u"PRAGMA quick_check(%1)"_s.arg(table));
        }
    }
    for (const QString& check : checks) {
        const std::optional<QVariant> result = connection.single(check);
        if (!result) {
            return failed();
        }
        if (result->toString() != u"ok"_s) {
            return Inspection::Unusable;
        }
    }
    return Inspection::Current;
}

LibraryStatus AnalysisLibrary::moveAside(LibraryOpening& opening)
{
    const QDir folder(m_folder);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString target;
    for (int attempt = 1;; ++attempt) {
        target = folder.filePath(
            u"library-damaged-%1%2.sqlite3"_s.arg(stamp, attempt == 1 ? QString() : u"-%1"_s.arg(attempt)));
        if (!QFileInfo::exists(target) && !QFileInfo::exists(target + u"-wal"_s)
            && !QFileInfo::exists(target + u"-shm"_s)) {
            break;
        }
    }

    // The write-ahead log holds committed changes that belong to that file; left behind, it would
    // be read into the new one. The shared-memory index goes with them.
    QList<QString> moved;
    for (const QString& suffix : {QString(), u"-wal"_s, u"-shm"_s}) {
        const QString from = filePath() + suffix;
        if (!QFileInfo::exists(from)) {
            continue;
        }
        if (!QFile::rename(from, target + suffix)) {
            for (const QString& back : std::as_const(moved)) {
                QFile::rename(target + back, filePath() + back);
            }
            return LibraryStatus::failure(LibraryError {LibraryError::Kind::Unavailable,
                tr("资料库文件 %1 无法使用，也无法移到一旁；它保持原样，本次不会保存分析。")
                    .arg(QDir::toNativeSeparators(filePath())),
                QString()});
        }
        moved.append(suffix);
    }
    opening.state = LibraryOpening::State::Replaced;
    opening.movedTo = target;
    opening.notice
        = tr("资料库文件无法使用（已损坏，或不是 Quarnel 的资料库），已原样移至 %1，并新建了一个资料库。")
              .arg(QDir::toNativeSeparators(target));
    return LibraryStatus::success({});
}

LibraryStatus AnalysisLibrary::prepareForWriting(LibraryConnection& connection)
{
    // The journal mode is kept in the file; the other settings hold for this connection. Without
    // a full sync on each commit, a power cut may lose the last commits but never damages the file.
    if (!connection.run(u"PRAGMA journal_mode = WAL"_s) || !connection.run(u"PRAGMA synchronous = NORMAL"_s)
        || !connection.run(u"PRAGMA foreign_keys = ON"_s)) {
        return LibraryStatus::failure(errorOf(connection.lastError()));
    }
    for (int next = 1; next <= LibrarySchema::currentVersion; ++next) {
        const std::optional<QVariant> version = connection.single(u"PRAGMA user_version"_s);
        if (!version) {
            return LibraryStatus::failure(errorOf(connection.lastError()));
        }
        if (version->toInt() >= next) {
            continue;
        }
        WriteTransaction transaction(connection);
        if (!transaction.begun()) {
            return LibraryStatus::failure(errorOf(connection.lastError()));
        }
        // Another process may have taken the file to this version while this one waited.
        const std::optional<QVariant> current = connection.single(u"PRAGMA user_version"_s);
        if (!current) {
            return LibraryStatus::failure(errorOf(connection.lastError()));
        }
        if (current->toInt() >= next) {
            continue;
        }
        QList<QString> statements = LibrarySchema::migrationTo(next);
        if (next == 1) {
            statements.append(u"PRAGMA application_id = %1"_s.arg(LibrarySchema::applicationId));
        }
        statements.append(u"PRAGMA user_version = %1"_s.arg(next));
        for (const QString& statement : std::as_const(statements)) {
            if (!connection.run(statement)) {
                return LibraryStatus::failure(errorOf(connection.lastError()));
            }
        }
        if (!transaction.commit()) {
            return LibraryStatus::failure(errorOf(connection.lastError()));
        }
    }
    return LibraryStatus::success({});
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
    if (m_readOnly) {
        return LibraryError {LibraryError::Kind::ReadOnly,
            tr("资料库由更新版本的 Quarnel 写入，本版本只能读取它：更改未保存。"), QString()};
    }
    return std::nullopt;
}

LibraryError AnalysisLibrary::notWritable(const QString& detail) const
{
    return LibraryError {LibraryError::Kind::NotWritable,
        tr("资料库文件夹 %1 无法写入，未能保存。").arg(QDir::toNativeSeparators(m_folder)), detail};
}

LibraryError AnalysisLibrary::errorOf(const QSqlError& error) const
{
    const QString detail = error.text() + u" ("_s + error.nativeErrorCode() + u')';
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return LibraryError {LibraryError::Kind::Busy,
            tr("资料库正被另一个 Quarnel 进程使用，未能保存，稍后会再试。"), detail};
    case SqliteFull:
        return LibraryError {LibraryError::Kind::DiskFull, tr("磁盘已满，未能保存到资料库。"), detail};
    case SqliteReadOnly:
    case SqlitePerm:
    case SqliteCantOpen:
        return notWritable(detail);
    case SqliteIoErr:
        return LibraryError {LibraryError::Kind::Failed, tr("读写资料库文件时出错，未能保存。"), detail};
    case SqliteCorrupt:
    case SqliteNotADb:
        return LibraryError {
            LibraryError::Kind::Damaged, tr("资料库文件的这一部分已损坏，无法读取。"), detail};
    default:
        return LibraryError {LibraryError::Kind::Failed, tr("资料库出错：%1").arg(detail), detail};
    }
}

LibraryError AnalysisLibrary::readFailed()
{
    return errorOf(m_connection->lastError());
}

LibraryError AnalysisLibrary::writeFailed()
{
    LibraryError error = errorOf(m_connection->lastError());
    // A connection SQLite opened read-only (the file was not writable then) stays so: the next
    // call opens the file again, which is how saving resumes once the file can be written.
    const int code = primaryCode(m_connection->lastError());
    if (code == SqliteReadOnly || code == SqlitePerm || code == SqliteCantOpen || code == SqliteIoErr) {
        m_reopen = true;
    }
    return error;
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

std::optional<qint64> AnalysisLibrary::storeSnapshot(const Startup& record)
{
    const QByteArray json = StartupSnapshot::toJson(record);
    const QByteArray digest = QCryptographicHash::hash(json, QCryptographicHash::Sha256);
    const std::optional<QVariant> found
        = m_connection->single(u"SELECT id FROM snapshots WHERE digest = ?"_s, {digest});
    if (!found) {
        return std::nullopt;
    }
    if (found->isValid()) {
        return found->toLongLong();
    }
    QSqlQuery* inserted = m_connection->exec(
        u"INSERT INTO snapshots (digest, record) VALUES (?, ?)"_s, {digest, QString::fromUtf8(json)});
    if (!inserted) {
        return std::nullopt;
    }
    return inserted->lastInsertId().toLongLong();
}

std::optional<qint64> AnalysisLibrary::rememberStartup(const Startup& record)
{
    const std::optional<qint64> snapshot = storeSnapshot(record);
    if (!snapshot) {
        return std::nullopt;
    }
    const std::optional<QVariant> previous
        = m_connection->single(u"SELECT snapshot_id FROM startups WHERE slug = ?"_s, {record.slug});
    if (!previous) {
        return std::nullopt;
    }
    if (!previous->isValid()) {
        if (!m_connection->run(u"INSERT INTO startups (slug, snapshot_id, search_key) VALUES (?, ?, ?)"_s,
                {record.slug, *snapshot, searchKey(record)})) {
            return std::nullopt;
        }
        return snapshot;
    }
    if (previous->toLongLong() != *snapshot) {
        if (!m_connection->run(u"UPDATE startups SET snapshot_id = ?, search_key = ? WHERE slug = ?"_s,
                {*snapshot, searchKey(record), record.slug})
            || !dropSnapshotIfUnused(previous->toLongLong())) {
            return std::nullopt;
        }
    }
    return snapshot;
}

bool AnalysisLibrary::dropSnapshotIfUnused(qint64 snapshotId)
{
    return m_connection->run(u"DELETE FROM snapshots WHERE id = ? "
                             u"AND NOT EXISTS (SELECT 1 FROM analyses WHERE snapshot_id = ?) "
                             u"AND NOT EXISTS (SELECT 1 FROM startups WHERE snapshot_id = ?)"_s,
        {snapshotId, snapshotId, snapshotId});
}

bool AnalysisLibrary::writeTexts(qint64 id, const RunText& text)
{
    const QString upsert = u"INSERT INTO analysis_texts (analysis_id, part, body) VALUES (?, ?, ?) "
                           u"ON CONFLICT (analysis_id, part) DO UPDATE SET body = excluded.body"_s;
    if (text.answer && !m_connection->run(upsert, {id, int(TextPart::Answer), *text.answer})) {
        return false;
    }
    return !text.reasoning || m_connection->run(upsert, {id, int(TextPart::Reasoning), *text.reasoning});
}

LibraryResult<qint64> AnalysisLibrary::beginRun(const RunStart& run)
{
    using Result = LibraryResult<qint64>;
    if (run.record.slug.isEmpty()) {
        return Result::failure(invalid(tr("分析缺少项目的 slug，未能保存。")));
    }
    if (std::optional<LibraryError> error = ensureWritable()) {
        return Result::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return Result::failure(writeFailed());
    }
    const std::optional<qint64> snapshot = rememberStartup(run.record);
    if (!snapshot) {
        return Result::failure(writeFailed());
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime created = run.startedAt.isValid() ? run.startedAt : now;
    QSqlQuery* inserted = m_connection->exec(
        u"INSERT INTO analyses (slug, snapshot_id, outcome, created_at, saved_at) VALUES (?, ?, ?, ?, ?)"_s,
        {run.record.slug, *snapshot, outcomeText(RunOutcome::Running), timeValue(created), timeValue(now)});
    if (!inserted) {
        return Result::failure(writeFailed());
    }
    const qint64 id = inserted->lastInsertId().toLongLong();
    if (!m_connection->run(u"INSERT INTO analysis_runs (analysis_id, model, language, reasoning, options) "
                           u"VALUES (?, ?, ?, ?, ?)"_s,
            {id, run.settings.model, run.settings.language, run.settings.reasoning,
                jsonText(run.settings.options)})
        || !writeTexts(id, RunText {QString(), QString()}) || !transaction.commit()) {
        return Result::failure(writeFailed());
    }
    emit analysisAdded(run.record.slug, id);
    return Result::success(id);
}

LibraryResult<QString> AnalysisLibrary::slugOf(qint64 id)
{
    const std::optional<QVariant> slug
        = m_connection->single(u"SELECT slug FROM analyses WHERE id = ?"_s, {id});
    if (!slug) {
        return LibraryResult<QString>::failure(writeFailed());
    }
    if (!slug->isValid()) {
        return LibraryResult<QString>::failure(notFound(id));
    }
    return LibraryResult<QString>::success(slug->toString());
}

LibraryStatus AnalysisLibrary::saveProgress(qint64 id, const RunText& text)
{
    if (std::optional<LibraryError> error = ensureWritable()) {
        return LibraryStatus::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return LibraryStatus::failure(writeFailed());
    }
    const LibraryResult<QString> slug = slugOf(id);
    if (!slug.ok()) {
        return LibraryStatus::failure(slug.error());
    }
    if (!writeTexts(id, text)
        || !m_connection->run(
            u"UPDATE analyses SET saved_at = ? WHERE id = ?"_s, {QDateTime::currentMSecsSinceEpoch(), id})
        || !transaction.commit()) {
        return LibraryStatus::failure(writeFailed());
    }
    emit analysisSaved(slug.value(), id);
    return LibraryStatus::success({});
}

LibraryStatus AnalysisLibrary::finishRun(qint64 id, const RunEnd& end)
{
    if (end.outcome == RunOutcome::Running) {
        return LibraryStatus::failure(invalid(tr("分析尚未结束，不能记为已结束。")));
    }
    if (std::optional<LibraryError> error = ensureWritable()) {
        return LibraryStatus::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return LibraryStatus::failure(writeFailed());
    }
    const LibraryResult<QString> slug = slugOf(id);
    if (!slug.ok()) {
        return LibraryStatus::failure(slug.error());
    }
    if (!writeTexts(id, end.text)
        || !m_connection->run(u"UPDATE analyses SET outcome = ?, saved_at = ? WHERE id = ?"_s,
            {outcomeText(end.outcome), QDateTime::currentMSecsSinceEpoch(), id})
        || !m_connection->run(u"UPDATE analysis_runs SET failure = ?, statistics = ? WHERE analysis_id = ?"_s,
            {end.failure, jsonText(end.statistics), id})
        || !transaction.commit()) {
        return LibraryStatus::failure(writeFailed());
    }
    emit analysisFinished(slug.value(), id);
    return LibraryStatus::success({});
}

LibraryResult<QList<AnalysisVersion>> AnalysisLibrary::versions(const QString& slug)
{
    using Result = LibraryResult<QList<AnalysisVersion>>;
    if (std::optional<LibraryError> error = ensureOpen()) {
        return Result::failure(*error);
    }
    QSqlQuery* query = m_connection->exec(u"SELECT "_s + versionColumns()
            + u" FROM analyses a JOIN analysis_runs r ON r.analysis_id = a.id WHERE a.slug = ? "
              u"ORDER BY a.created_at DESC, a.id DESC"_s,
        {slug});
    if (!query) {
        return Result::failure(readFailed());
    }
    const FinishQuery finish(*query);
    QList<AnalysisVersion> versions;
    while (query->next()) {
        versions.append(versionFrom(*query));
    }
    if (query->lastError().isValid()) {
        m_connection->setLastError(query->lastError());
        return Result::failure(readFailed());
    }
    return Result::success(versions);
}

LibraryResult<std::optional<SavedAnalysis>> AnalysisLibrary::loadAnalysis(
    const QString& where, const QVariant& key)
{
    using Result = LibraryResult<std::optional<SavedAnalysis>>;
    QSqlQuery* query = m_connection->exec(u"SELECT "_s + versionColumns()
            + u", a.snapshot_id, answer.body, reasoning.body FROM analyses a "
              u"JOIN analysis_runs r ON r.analysis_id = a.id "
              u"LEFT JOIN analysis_texts answer ON answer.analysis_id = a.id AND answer.part = 0 "
              u"LEFT JOIN analysis_texts reasoning ON reasoning.analysis_id = a.id AND reasoning.part = 1 "_s
            + where,
        {key});
    if (!query) {
        return Result::failure(readFailed());
    }
    const FinishQuery finish(*query);
    if (!query->next()) {
        if (query->lastError().isValid()) {
            m_connection->setLastError(query->lastError());
            return Result::failure(readFailed());
        }
        return Result::success(std::nullopt);
    }
    LibraryError error;
    const Startup* record = recordOf(query->value(11).toLongLong(), error);
    if (!record) {
        return Result::failure(error);
    }
    return Result::success(SavedAnalysis {
        versionFrom(*query), *record, query->value(12).toString(), query->value(13).toString()});
}

// Records never change once stored and their ids are never reused, so a decoded one stays right
// for as long as this file is open. The record returned lives until the next call.
const Startup* AnalysisLibrary::recordOf(qint64 snapshotId, LibraryError& error)
{
    if (const Startup* known = m_records.object(snapshotId)) {
        return known;
    }
    const std::optional<QVariant> json
        = m_connection->single(u"SELECT record FROM snapshots WHERE id = ?"_s, {snapshotId});
    if (!json) {
        error = readFailed();
        return nullptr;
    }
    DecodeResult<Startup> record = StartupSnapshot::fromJson(json->toString().toUtf8());
    if (!record.ok()) {
        error = LibraryError {
            LibraryError::Kind::Damaged, tr("保存的项目资料无法读取。"), record.error().toString()};
        return nullptr;
    }
    m_records.insert(snapshotId, new Startup(record.value()));
    return m_records.object(snapshotId);
}

LibraryResult<SavedAnalysis> AnalysisLibrary::analysis(qint64 id)
{
    using Result = LibraryResult<SavedAnalysis>;
    if (std::optional<LibraryError> error = ensureOpen()) {
        return Result::failure(*error);
    }
    const LibraryResult<std::optional<SavedAnalysis>> loaded = loadAnalysis(u"WHERE a.id = ?"_s, id);
    if (!loaded.ok()) {
        return Result::failure(loaded.error());
    }
    if (!loaded.value()) {
        return Result::failure(notFound(id));
    }
    return Result::success(*loaded.value());
}

LibraryResult<std::optional<SavedAnalysis>> AnalysisLibrary::latestAnalysis(const QString& slug)
{
    if (std::optional<LibraryError> error = ensureOpen()) {
        return LibraryResult<std::optional<SavedAnalysis>>::failure(*error);
    }
    return loadAnalysis(u"WHERE a.slug = ? ORDER BY a.created_at DESC, a.id DESC LIMIT 1"_s, slug);
}

LibraryResult<SavedAnalysis> AnalysisLibrary::removeAnalysis(qint64 id)
{
    using Result = LibraryResult<SavedAnalysis>;
    if (std::optional<LibraryError> error = ensureWritable()) {
        return Result::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return Result::failure(writeFailed());
    }
    const LibraryResult<std::optional<SavedAnalysis>> loaded = loadAnalysis(u"WHERE a.id = ?"_s, id);
    if (!loaded.ok()) {
        return Result::failure(loaded.error());
    }
    if (!loaded.value()) {
        return Result::failure(notFound(id));
    }
    const std::optional<QVariant> snapshot
        = m_connection->single(u"SELECT snapshot_id FROM analyses WHERE id = ?"_s, {id});
    if (!snapshot || !m_connection->run(u"DELETE FROM analyses WHERE id = ?"_s, {id})
        || !dropSnapshotIfUnused(snapshot->toLongLong()) || !transaction.commit()) {
        return Result::failure(writeFailed());
    }
    const SavedAnalysis& removed = *loaded.value();
    emit analysisRemoved(removed.version.slug, id);
    return Result::success(removed);
}

LibraryResult<qint64> AnalysisLibrary::restoreAnalysis(const SavedAnalysis& analysis)
{
    using Result = LibraryResult<qint64>;
    const AnalysisVersion& version = analysis.version;
    if (version.id <= 0 || version.slug.isEmpty() || version.slug != analysis.record.slug) {
        return Result::failure(invalid(tr("这份分析的资料不完整，无法恢复。")));
    }
    if (std::optional<LibraryError> error = ensureWritable()) {
        return Result::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return Result::failure(writeFailed());
    }
    const std::optional<QVariant> present
        = m_connection->single(u"SELECT 1 FROM analyses WHERE id = ?"_s, {version.id});
    if (!present) {
        return Result::failure(writeFailed());
    }
    if (present->isValid()) {
        return Result::failure(invalid(tr("这份分析已在资料库中。")));
    }
    // The startup keeps its latest record; the analysis gets back the one it was made with.
    const std::optional<qint64> snapshot = storeSnapshot(analysis.record);
    if (!snapshot
        || !m_connection->run(u"INSERT INTO startups (slug, snapshot_id, search_key) VALUES (?, ?, ?) "
                              u"ON CONFLICT (slug) DO NOTHING"_s,
            {version.slug, *snapshot, searchKey(analysis.record)})
        || !m_connection->run(u"INSERT INTO analyses (id, slug, snapshot_id, outcome, created_at, saved_at) "
                              u"VALUES (?, ?, ?, ?, ?, ?)"_s,
            {version.id, version.slug, *snapshot, outcomeText(version.outcome), timeValue(version.createdAt),
                timeValue(version.savedAt)})
        || !m_connection->run(u"INSERT INTO analysis_runs (analysis_id, model, language, reasoning, options, "
                              u"failure, statistics) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
            {version.id, version.settings.model, version.settings.language, version.settings.reasoning,
                jsonText(version.settings.options), version.failure, jsonText(version.statistics)})
        || !writeTexts(version.id, RunText {analysis.answer, analysis.reasoning}) || !transaction.commit()) {
        return Result::failure(writeFailed());
    }
    emit analysisAdded(version.slug, version.id);
    return Result::success(version.id);
}

LibraryStatus AnalysisLibrary::setStarred(const Startup& record, bool starred)
{
    if (record.slug.isEmpty()) {
        return LibraryStatus::failure(invalid(tr("缺少项目的 slug，未能保存。")));
    }
    if (std::optional<LibraryError> error = ensureWritable()) {
        return LibraryStatus::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return LibraryStatus::failure(writeFailed());
    }
    const std::optional<QVariant> was
        = m_connection->single(u"SELECT starred FROM startups WHERE slug = ?"_s, {record.slug});
    if (!was) {
        return LibraryStatus::failure(writeFailed());
    }
    const bool changed = was->toBool() != starred;
    // A star keeps the time it was first given.
    if (!rememberStartup(record)
        || (changed
            && !m_connection->run(u"UPDATE startups SET starred = ?, starred_at = ? WHERE slug = ?"_s,
                {int(starred), starred ? QVariant(QDateTime::currentMSecsSinceEpoch()) : QVariant(),
                    record.slug}))
        || !transaction.commit()) {
        return LibraryStatus::failure(writeFailed());
    }
    if (changed) {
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
    if (std::optional<LibraryError> error = ensureWritable()) {
        return LibraryStatus::failure(*error);
    }
    WriteTransaction transaction(*m_connection);
    if (!transaction.begun()) {
        return LibraryStatus::failure(writeFailed());
    }
    const std::optional<QVariant> was
        = m_connection->single(u"SELECT note FROM startups WHERE slug = ?"_s, {record.slug});
    if (!was) {
        return LibraryStatus::failure(writeFailed());
    }
    const bool changed = was->toString() != note;
    if (!rememberStartup(record)
        || (changed
            && !m_connection->run(u"UPDATE startups SET note = ?, note_saved_at = ? WHERE slug = ?"_s,
                {note, QDateTime::currentMSecsSinceEpoch(), record.slug}))
        || !transaction.commit()) {
        return LibraryStatus::failure(writeFailed());
    }
    if (changed) {
        emit noteChanged(record.slug, note);
    }
    return LibraryStatus::success({});
}

LibraryResult<QList<LibraryEntry>> AnalysisLibrary::loadEntries(
    const QString& where, const QList<QVariant>& values, bool whole)
{
    using Result = LibraryResult<QList<LibraryEntry>>;
    if (std::optional<LibraryError> error = ensureOpen()) {
        return Result::failure(*error);
    }
    // The records are read one by one, mostly from memory, after the rows are sorted without them.
    QSqlQuery* query = m_connection->exec(
        u"SELECT st.slug, st.snapshot_id, st.starred, st.note, st.note_saved_at, coalesce(a.versions, 0), "
        u"a.latest FROM startups st LEFT JOIN (SELECT slug, count(*) AS versions, max(created_at) AS latest "
        u"FROM analyses GROUP BY slug) a ON a.slug = st.slug "_s
            + where,
        values);
    if (!query) {
        return Result::failure(readFailed());
    }
    const FinishQuery finish(*query);
    // Room for every startup at once: grown step by step, a list this size spends more time in fresh
    // memory than in the file.
    QList<LibraryEntry> entries;
    if (whole) {
        entries.reserve(m_connection->single(u"SELECT count(*) FROM startups"_s).value_or(0).toLongLong());
    }
    while (query->next()) {
        LibraryEntry entry;
        LibraryError unreadable;
        if (const Startup* record = recordOf(query->value(1).toLongLong(), unreadable)) {
            entry.record = *record;
        } else {
            // Still listed, so its star, note and analyses stay within reach.
            entry.record.slug = query->value(0).toString();
            entry.record.name = entry.record.slug;
        }
        entry.starred = query->value(2).toBool();
        entry.note = query->value(3).toString();
        entry.noteSavedAt = timeFrom(query->value(4));
        entry.versionCount = query->value(5).toInt();
        entry.latestAt = timeFrom(query->value(6));
        entries.append(std::move(entry));
    }
    if (query->lastError().isValid()) {
        m_connection->setLastError(query->lastError());
        return Result::failure(readFailed());
    }
    return Result::success(entries);
}

bool AnalysisLibrary::isStarred(const QString& slug)
{
    if (!m_starred) {
        if (ensureOpen()) {
            return false;
        }
        QSqlQuery* query = m_connection->exec(u"SELECT slug FROM startups WHERE starred <> 0"_s);
        if (!query) {
            return false;
        }
        const FinishQuery finish(*query);
        QSet<QString> starred;
        while (query->next()) {
            starred.insert(query->value(0).toString());
        }
        if (query->lastError().isValid()) {
            return false;
        }
        m_starred = std::move(starred);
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

LibraryResult<QList<LibraryEntry>> AnalysisLibrary::entries(const QString& search)
{
    return loadEntries(u"WHERE (a.versions > 0 OR st.starred <> 0 OR st.note <> '') "
                       u"AND instr(st.search_key, ?) > 0 "
                       u"ORDER BY coalesce(a.latest, st.starred_at, st.note_saved_at) DESC, st.slug"_s,
        {search.trimmed().toCaseFolded()}, true);
}
