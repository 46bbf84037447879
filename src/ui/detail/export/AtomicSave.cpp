#include "detail/export/AtomicSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

namespace {

// The longest file name most file systems take, in bytes; saving adds seven for its temporary file.
constexpr qsizetype maxNameBytes = 255;
constexpr qsizetype temporarySuffixBytes = 7;

// What can be told before trying: the platform's error numbers say less on some systems.
std::optional<QString> checkBeforeWriting(const QString& path)
{
    const QFileInfo target(path);
    if (target.fileName().toUtf8().size() + temporarySuffixBytes > maxNameBytes) {
        return AtomicSave::reasonFor(QFileDevice::OpenError, ENAMETOOLONG);
    }
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) {
        return AtomicSave::reasonFor(QFileDevice::OpenError, ENOENT);
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> AtomicSave::write(const QString& path, const QByteArray& bytes)
{
    if (std::optional<QString> reason = checkBeforeWriting(path)) {
        return reason;
    }
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        return reasonFor(file.error(), errno, file.errorString());
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = reasonFor(file.error(), errno, file.errorString());
        file.cancelWriting();
        return reason;
    }
    errno = 0;
    if (!file.commit()) {
        return reasonFor(file.error(), errno, file.errorString());
    }
    return std::nullopt;
}

QString AtomicSave::failureText(const QString& path, const QString& reason)
{
    return tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}

QString AtomicSave::reasonFor(QFileDevice::FileError error, int systemError, const QString& systemText)
{
    switch (systemError) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return tr("磁盘空间不足");
    case EACCES:
    case EPERM:
    case EROFS:
        return tr("没有写入该位置的权限");
    case ENAMETOOLONG:
        return tr("文件名太长");
    case ENOENT:
    case ENOTDIR:
        return tr("文件夹不存在");
    default:
        break;
    }
    switch (error) {
    case QFileDevice::ResourceError:
        return tr("磁盘空间不足");
    case QFileDevice::PermissionsError:
        return tr("没有写入该位置的权限");
    case QFileDevice::RenameError:
        return tr("无法替换已有的文件");
    default:
        break;
    }
    // A cause we have no words for: the system's own, as a detail.
    return systemText.isEmpty() ? tr("写入文件时出错") : tr("写入文件时出错（%1）").arg(systemText);
}
