#pragma once

#include <QCoreApplication>
#include <QString>

#include <optional>

class AnalysisQueue;
struct AnalysisRun;

// What the desktop is told when analyses end while their window is in the background.
struct RunNotice
{
    Q_DECLARE_TR_FUNCTIONS(RunNotice)

public:
    // An analysis shorter than this is over before the user has turned away.
    static constexpr qint64 longRunMs = 20000;

    QString title;
    QString body;

    // For one analysis that ended, if it is worth a notice: it ran longer than longRunMs and the
    // user did not stop it.
    static std::optional<RunNotice> forRun(const AnalysisRun& run);
    // For a queue whose round is over, or was cancelled.
    static RunNotice forQueue(const AnalysisQueue& queue);
};
