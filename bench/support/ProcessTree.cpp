#include "ProcessTree.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks: the state is the
// first of them.
QList<QByteArray> statFields(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ');
}

} // namespace

namespace ProcessTree {

QList<qint64> members(qint64 root)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric) {
            continue;
        }
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 1) {
            children[fields[1].toLongLong()].append(pid);
        }
    }
    QList<qint64> tree {root};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        tree.append(children.value(tree[i]));
    }
    return tree;
}

QList<std::chrono::nanoseconds> cpuTimes(const QList<qint64>& pids)
{
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    QList<std::chrono::nanoseconds> times;
    for (const qint64 pid : pids) {
        // utime and stime are the 14th and 15th fields, the 12th and 13th after the name.
        const QList<QByteArray> fields = statFields(pid);
        const qint64 ticks = fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : 0;
        times.append(std::chrono::nanoseconds(ticks * 1000000000 / ticksPerSecond));
    }
    return times;
}

} // namespace ProcessTree
