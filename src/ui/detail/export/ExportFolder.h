#pragma once

#include <QString>

// Where an export's file dialog opens. A file dialog given a folder that is not there opens in the
// process's working folder, which means nothing to the user: the last folder used while it is
// still there, else the documents folder, else the home folder.
namespace ExportFolder {

QString start(const QString& lastUsed);

} // namespace ExportFolder
