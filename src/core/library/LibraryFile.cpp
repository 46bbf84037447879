#include "library/LibraryFile.h"

#include "library/LibraryConnection.h"
#include "library/LibrarySchema.h"
#include "library/SqliteErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Long enough to wait out another process's transaction (a few milliseconds), short enough that a
// process holding the file for longer never freezes this one's window.
constexpr int busyTimeoutMs = 250;

// Up to this size the whole file is checked on open (about 1.3 ms per MB here); above it, only
// the tables that index the library, which stay small whatever the texts weigh.
constexpr qint64 fullCheckLimit = qint64(8) * 1024 * 1024;

} // namespace

LibraryFile::LibraryFile(const QString& folder)
    : m_folder(folder)
{ }

LibraryFile::~LibraryFile() = default;

QString LibraryFile::fileName()
{
    return u"library.sqlite3"_s;
}

QString LibraryFile::filePath() const
{
    return QDir(m_folder).filePath(fileName());
}

bool LibraryFile::isOpen() const
{
    return m_connection != nullptr && !m_reopen;
}

LibraryResult<LibraryOpening> LibraryFile::open()
{
    if (m_reopen) {
        m_connection.reset();
        m_reopen = false;
    }
    if (m_connection) {
        return LibraryResult<LibraryOpening>::success(m_opening);
    }
    if (!QDir().mkpath(m_folder)) {
        return LibraryResult<LibraryOpening>::failure(SqliteErrors::notWritable(m_folder, QString()));
    }

    LibraryOpening opening;
    if (QFileInfo::exists(filePath())) {
        const bool unwritable = !canWrite();
        auto inspected = connect(Access::ReadOnly);
        if (!inspected.ok()) {
            return LibraryResult<LibraryOpening>::failure(inspected.error());
        }
        LibraryError error;
        int version = 0;
        Inspection inspection = inspect(*inspected.value(), error, version);
        if (inspection == Inspection::Failed && unwritable) {
            // Without the files of its write-ahead log, and no right to make them, SQLite reads the
            // file only as one that nobody writes: true enough while nobody can.
            inspected = connect(Access::Immutable);
            if (!inspected.ok()) {
                return LibraryResult<LibraryOpening>::failure(error);
            }
            inspection = inspect(*inspected.value(), error, version);
        }
        switch (inspection) {
        case Inspection::Current:
            if (unwritable) {
                m_connection = std::move(inspected.value());
                return openUnwritable(version);
            }
            break;
        case Inspection::Newer:
            m_connection = std::move(inspected.value());
            m_readOnly = true;
            m_unwritable = false;
            m_version = version;
            m_opening = LibraryOpening {LibraryOpening::State::ReadOnly,
                tr("资料库由更新版本的 Quarnel 写入：本版本只读取它，不会保存任何更改。"), QString()};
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

    auto writable = connect(Access::ReadWrite);
    if (!writable.ok()) {
        return LibraryResult<LibraryOpening>::failure(writable.error());
    }
    const LibraryStatus prepared = prepareForWriting(*writable.value());
    if (!prepared.ok()) {
        return LibraryResult<LibraryOpening>::failure(prepared.error());
    }
    m_connection = std::move(writable.value());
    m_readOnly = false;
    m_unwritable = false;
    m_version = LibrarySchema::currentVersion;
    m_opening = opening;
    return LibraryResult<LibraryOpening>::success(m_opening);
}

LibraryResult<LibraryOpening> LibraryFile::openUnwritable(int version)
{
    if (version == 0) {
        // Not a library yet, and it cannot become one.
        m_connection.reset();
        return LibraryResult<LibraryOpening>::failure(SqliteErrors::notWritable(m_folder, QString()));
    }
    m_readOnly = true;
    m_unwritable = true;
    m_version = version;
    m_opening = LibraryOpening {LibraryOpening::State::Unwritable,
        tr("资料库文件 %1 或其所在的文件夹无法写入："
           "本次只读取资料库，新的分析和更改不会被保存；能写入后会自动恢复保存。")
            .arg(QDir::toNativeSeparators(filePath())),
        QString()};
    return LibraryResult<LibraryOpening>::success(m_opening);
}

bool LibraryFile::canWrite() const
{
    return QFileInfo(m_folder).isWritable() && QFileInfo(filePath()).isWritable();
}

bool LibraryFile::writableAgain()
{
    if (!m_connection || !m_unwritable || !canWrite()) {
        return false;
    }
    m_reopen = true;
    return true;
}

LibraryError LibraryFile::readOnlyError() const
{
    if (m_unwritable) {
        return SqliteErrors::notWritable(m_folder, QString());
    }
    return LibraryError {LibraryError::Kind::ReadOnly,
        tr("资料库由更新版本的 Quarnel 写入，本版本只能读取它：更改未保存。"), QString()};
}

LibraryResult<std::unique_ptr<LibraryConnection>> LibraryFile::connect(Access access)
{
    using Result = LibraryResult<std::unique_ptr<LibraryConnection>>;
    const QString name
        = u"quarnel-library-%1-%2"_s.arg(reinterpret_cast<quintptr>(this), 0, 16).arg(++m_connectionCount);
    auto connection = std::make_unique<LibraryConnection>(name);
    QSqlDatabase& database = connection->database();
    QString options = u"QSQLITE_BUSY_TIMEOUT=%1"_s.arg(busyTimeoutMs);
    if (access == Access::Immutable) {
        QUrl uri = QUrl::fromLocalFile(filePath());
        uri.setQuery(u"mode=ro&immutable=1"_s);
        database.setDatabaseName(uri.toString(QUrl::FullyEncoded));
        options += u";QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"_s;
    } else {
        database.setDatabaseName(filePath());
        if (access == Access::ReadOnly) {
            options += u";QSQLITE_OPEN_READONLY"_s;
        }
    }
    database.setConnectOptions(options);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        if (!database.isValid() || !database.driver()) {
            return Result::failure(LibraryError {LibraryError::Kind::Unavailable,
                tr("无法打开资料库：缺少 SQLite 数据库驱动（QSQLITE）。"), error.text()});
        }
        const LibraryError mapped = SqliteErrors::of(error, m_folder);
        if (mapped.kind == LibraryError::Kind::NotWritable) {
            return Result::failure(SqliteErrors::notWritable(m_folder, error.text()));
        }
        return Result::failure(mapped);
    }
    return Result::success(std::move(connection));
}

LibraryFile::Inspection LibraryFile::inspect(LibraryConnection& connection, LibraryError& error, int& version)
{
    // What a failed read means: a file that is not a database, is damaged or lacks a table a library
    // has is unusable; any other failure (busy, unreadable, out of memory, ...) leaves it where it
    // is, unavailable for now.
    const auto failed = [&]() {
        if (SqliteErrors::meansUnusableFile(connection.lastError())) {
            return Inspection::Unusable;
        }
        error = errorOf(connection);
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
    const std::optional<QVariant> userVersion = connection.single(u"PRAGMA user_version"_s);
    if (!userVersion) {
        return failed();
    }
    version = userVersion->toInt();
    const bool ours = applicationId->toInt() == LibrarySchema::applicationId;
    if (ours && version > LibrarySchema::currentVersion) {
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
        if (applicationId->toInt() != 0 || version != 0 || tables->toInt() != 0) {
            return Inspection::Unusable;
        }
    }

    const qint64 size = QFileInfo(filePath()).size() + QFileInfo(filePath() + u"-wal"_s).size();
    QList<QString> checks;
    if (size <= fullCheckLimit || version == 0) {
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

LibraryStatus LibraryFile::moveAside(LibraryOpening& opening)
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

LibraryStatus LibraryFile::prepareForWriting(LibraryConnection& connection)
{
    // The journal mode is kept in the file; the other settings hold for this connection. Without
    // a full sync on each commit, a power cut may lose the last commits but never damages the file.
    if (!connection.run(u"PRAGMA journal_mode = WAL"_s) || !connection.run(u"PRAGMA synchronous = NORMAL"_s)
        || !connection.run(u"PRAGMA foreign_keys = ON"_s)) {
        return LibraryStatus::failure(errorOf(connection));
    }
    for (int next = 1; next <= LibrarySchema::currentVersion; ++next) {
        const std::optional<QVariant> version = connection.single(u"PRAGMA user_version"_s);
        if (!version) {
            return LibraryStatus::failure(errorOf(connection));
        }
        if (version->toInt() >= next) {
            continue;
        }
        WriteTransaction transaction(connection);
        if (!transaction.begun()) {
            return LibraryStatus::failure(errorOf(connection));
        }
        // Another process may have taken the file to this version while this one waited.
        const std::optional<QVariant> current = connection.single(u"PRAGMA user_version"_s);
        if (!current) {
            return LibraryStatus::failure(errorOf(connection));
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
                return LibraryStatus::failure(errorOf(connection));
            }
        }
        if (!transaction.commit()) {
            return LibraryStatus::failure(errorOf(connection));
        }
    }
    return LibraryStatus::success({});
}

LibraryError LibraryFile::errorOf(const LibraryConnection& connection) const
{
    return SqliteErrors::of(connection.lastError(), m_folder);
}

LibraryError LibraryFile::readFailed() const
{
    return errorOf(*m_connection);
}

LibraryError LibraryFile::writeFailed()
{
    // A connection SQLite opened read-only (the file was not writable then) stays so: the next
    // call opens the file again, which is how saving resumes once the file can be written.
    if (SqliteErrors::leavesConnectionStale(m_connection->lastError())) {
        m_reopen = true;
    }
    return errorOf(*m_connection);
}
