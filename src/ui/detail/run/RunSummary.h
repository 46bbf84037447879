#pragma once

#include "state/AnalysisRun.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>

// The words the card and the pane's stop bar say about an analysis run: where it is and for how
// long, how it ended, and how it was made.
class RunSummary final
{
    Q_DECLARE_TR_FUNCTIONS(RunSummary)

public:
    RunSummary() = delete;

    // "12 秒", "1 分 05 秒".
    static QString elapsed(std::chrono::milliseconds time);
    // The phase with the time since the start, e.g. "思考中 · 52 秒".
    static QString progress(AnalysisRun::Phase phase, std::chrono::milliseconds time);
    // A line for the card while nothing has come yet, saying what the wait is for.
    static QString waiting(AnalysisRun::Phase phase);

    // The mark of an answer that is not whole; empty for one that is.
    static QString mark(AnalysisRun::Ending ending, const QString& failureMessage);

    // One quiet line from the final object: the model, the tokens written and how fast, the
    // prompt's tokens, the load time and the total; each only when the server sent it. Empty
    // without statistics.
    static QString statistics(const AnalysisRun& run);
    // A warning when the prompt filled the context, so its start was cut; empty otherwise.
    static QString contextWarning(const AnalysisRun& run);
};
