#include "library/SqliteErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace SqliteErrors {

namespace {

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

// The extended codes carry the primary one in their low byte.
int primaryCode(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1;
}

} // namespace

LibraryError of(const QSqlError& error, const QString& folder)
{
    const QString detail = error.text() + u" ("_s + error.nativeErrorCode() + u')';
    switch (primaryCode(error)) {
    case SqliteBusy:
    case SqliteLocked:
        return LibraryError {LibraryError::Kind::Busy,
            QCoreApplication::translate(
                "SqliteErrors", "资料库正被另一个 Quarnel 进程使用，未能保存，稍后会再试。"),
            detail};
    case SqliteFull:
        return LibraryError {LibraryError::Kind::DiskFull,
            QCoreApplication::translate("SqliteErrors", "磁盘已满，未能保存到资料库。"), detail};
    case SqliteReadOnly:
    case SqlitePerm:
    case SqliteCantOpen:
        return notWritable(folder, detail);
    case SqliteIoErr:
        return LibraryError {LibraryError::Kind::Failed,
            QCoreApplication::translate("SqliteErrors", "读写资料库文件时出错，未能保存。"), detail};
    case SqliteCorrupt:
    case SqliteNotADb:
        return LibraryError {LibraryError::Kind::Damaged,
            QCoreApplication::translate("SqliteErrors", "资料库文件的这一部分已损坏，无法读取。"), detail};
    default:
        return LibraryError {LibraryError::Kind::Failed,
            QCoreApplication::translate("SqliteErrors", "资料库出错：%1").arg(detail), detail};
    }
}

LibraryError notWritable(const QString& folder, const QString& detail)
{
    return LibraryError {LibraryError::Kind::NotWritable,
        QCoreApplication::translate("SqliteErrors", "资料库文件夹 %1 无法写入，未能保存。")
            .arg(QDir::toNativeSeparators(folder)),
        detail};
}

bool leavesConnectionStale(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == SqliteReadOnly || code == SqlitePerm || code == SqliteCantOpen || code == SqliteIoErr;
}

bool meansUnusableFile(const QSqlError& error)
{
    const int code = primaryCode(error);
    return code == SqliteCorrupt || code == SqliteNotADb || code == SqliteError;
}

} // namespace SqliteErrors
