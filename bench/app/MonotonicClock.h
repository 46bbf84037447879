#pragma once

#include <QtGlobal>

#include <ctime>

// The clock the benchmark and its probe both read: the probe's "painted" time is compared with
// the moment the benchmark started it, across processes.
inline qint64 monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
