#include "ProcessMemory.h"

#include <QFile>

namespace ProcessMemory {

std::optional<qint64> peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            bool ok = false;
            const qint64 kilobytes = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? std::optional(kilobytes * 1024) : std::nullopt;
        }
    }
    return std::nullopt;
}

bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ProcessMemory
