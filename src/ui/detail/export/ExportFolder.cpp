/*
 * Picks where an export's file dialog opens: the last-used folder, else the documents folder,
 * whichever is an existing directory first, else the home folder.
 */
#include "detail/export/ExportFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ExportFolder {

QString start(const QString& lastUsed)
{
    for (const QString& folder :
        {lastUsed, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::homePath();
}

} // namespace ExportFolder
