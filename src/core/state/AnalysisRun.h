#pragma once

#include "analysis/GenerateRequest.h"
#include "analysis/GenerateStatistics.h"
#include "service/Startup.h"
#include "settings/AppSettings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QUrl>

#include <optional>

// One analysis of one startup: what was asked, what the model wrote (the answer, and apart from
// it the reasoning that came before), how far it has got and how it ended.
struct AnalysisRun
{
    // Where a running analysis is.
    enum class Phase {
        Connecting, // reaching the server (and asking it what the model can do)
        LoadingModel, // the request is sent and no line has come: the server loads the model
        Reasoning, // reasoning arrives, no answer yet
        Writing, // the answer arrives
    };

    // How it ended.
    enum class Ending {
        Finished, // the server ended the answer
        CutAtLength, // the server ended it at the length limit ("done_reason": "length")
        Stopped, // the user stopped it
        Failed, // an error ended it
    };

    // What was asked.
    Startup record; // the startup as it was when the run began
    QUrl server;
    QString model;
    QString language; // of the prompt, "zh" or "en"
    AppSettings::Thinking thinking = AppSettings::Thinking::Auto; // the setting when it started
    GenerateOptions options; // what the request carried: think, num_ctx, temperature

    // What came.
    QString answer;
    QString reasoning; // never part of the answer
    std::optional<GenerateStatistics> statistics; // from the final object, if the server sent one

    Phase phase = Phase::Connecting;
    std::optional<Ending> ending; // absent while it runs
    QString failureMessage; // Failed: the fixed message
    QString failureCause; // Failed: one short line on what went wrong, empty when not known

    QDateTime startedAt; // UTC
    QDateTime endedAt; // UTC, once it ended
    QElapsedTimer clock; // started with the run

    // Where it is kept: its analysis in the library once saved there, and while saving fails, the
    // words that say so (what came stays here all the same).
    std::optional<qint64> savedId;
    QString saveFailure;

    bool isRunning() const { return !ending.has_value(); }
};
