#pragma once

#include <QList>

#include <chrono>

// A process and its descendants, as /proc shows them (Linux).
namespace ProcessTree {

// `root` first, then its descendants.
QList<qint64> members(qint64 root);

// The processor time (user and system) each of `pids` has used so far, in the same order; zero for
// one that has gone.
QList<std::chrono::nanoseconds> cpuTimes(const QList<qint64>& pids);

} // namespace ProcessTree
