#include "detail/export/AtomicSave.h"

#include <QDir>
#include <QSaveFile>

std::optional<QString> AtomicSave::write(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

QString AtomicSave::failureText(const QString& path, const QString& reason)
{
    return tr("无法写入 %1：%2").arg(QDir::toNativeSeparators(path), reason);
}
