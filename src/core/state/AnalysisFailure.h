#pragma once

#include "analysis/StreamError.h"

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <chrono>

// What the analysis card says when a run fails: the fixed message, and a short line on the cause.
class AnalysisFailure final
{
    Q_DECLARE_TR_FUNCTIONS(AnalysisFailure)

public:
    AnalysisFailure() = delete;

    static QString message();

    // One line, in the interface's language, naming what went wrong as far as it is known. The
    // server's own words are quoted as plain text, shortened, without control characters.
    static QString cause(const StreamError& error, const QUrl& server, std::chrono::milliseconds idleTimeout);
};
