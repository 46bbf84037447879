#pragma once

#include "analysis/StreamError.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>

struct AnalysisRun;

// What the analysis card says when a run fails: a headline, and a short line on the cause.
class AnalysisFailure final
{
    Q_DECLARE_TR_FUNCTIONS(AnalysisFailure)

public:
    AnalysisFailure() = delete;

    // The headline of a run that failed before anything of it came.
    static QString message();
    // The headline of a run that failed once some of its answer or reasoning had come: what came
    // is kept, and is not whole.
    static QString midwayMessage();

    // In the interface's language, what went wrong as far as it is known. Before anything came it
    // names the server and the model the run used, and what to do; once text came, only what cut
    // it short. The server's own words are quoted as plain text, shortened, without control
    // characters.
    static QString cause(
        const StreamError& error, const AnalysisRun& run, std::chrono::milliseconds idleTimeout);
    // The same for a follow-up question, whose request goes to the chat endpoint: a server too old
    // to have one answers 404 without naming the model.
    static QString chatCause(
        const StreamError& error, const AnalysisRun& run, std::chrono::milliseconds idleTimeout);
};
