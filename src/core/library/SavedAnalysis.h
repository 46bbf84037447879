#pragma once

#include "service/Startup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// How a run ended. Running is also what a run whose process died before its end (a crash, a kill)
// stays as: its text is kept up to its last save.
enum class RunOutcome {
    Running,
    Finished,
    Stopped, // the user stopped it
    CutAtLimit, // the model stopped at its length limit
    Failed,
};

// What a run was asked with.
struct RunSettings
{
    QString model;
    QString language; // the analysis language
    QString reasoning; // the reasoning setting, as the settings name it
    QJsonObject options; // the model options sent with the request

    friend bool operator==(const RunSettings&, const RunSettings&) = default;
};

// A run as it begins: the record as it was fetched, and how the run was asked.
struct RunStart
{
    Startup record;
    RunSettings settings;
    QDateTime startedAt; // now when left invalid
};

// The texts of a run; a part left out is not written (and keeps what was saved before).
struct RunText
{
    std::optional<QString> answer;
    std::optional<QString> reasoning;
};

// How a run's texts are written: in place of those saved, or after them (what came since the
// last save, so that a save costs the same however long the texts have grown).
enum class TextWrite { Replace, Append };

// How a run ended, with its final texts.
struct RunEnd
{
    RunOutcome outcome = RunOutcome::Finished;
    QString failure; // the failure's text when it failed
    QJsonObject statistics; // whatever the run measured; kept as given
    RunText text;
};

// One saved analysis without its texts: what a list of versions shows.
struct AnalysisVersion
{
    qint64 id = 0;
    QString slug;
    RunSettings settings;
    RunOutcome outcome = RunOutcome::Running;
    QString failure;
    QJsonObject statistics;
    QDateTime createdAt;
    QDateTime savedAt;

    friend bool operator==(const AnalysisVersion&, const AnalysisVersion&) = default;
};

// One saved analysis whole: also what restores it after a delete.
struct SavedAnalysis
{
    AnalysisVersion version;
    Startup record; // the record as it was when the run began
    QString answer;
    QString reasoning;

    friend bool operator==(const SavedAnalysis&, const SavedAnalysis&) = default;
};

Q_DECLARE_METATYPE(RunOutcome)
