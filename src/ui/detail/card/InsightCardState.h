#pragma once

#include "state/AnalysisRun.h"

#include <QString>

#include <optional>

// What the analysis card shows, as a function of its startup's analysis. The card shows its own
// run only: another startup's run, in this window's queue or not, changes nothing here.
//
//   answer   own run  header left   header right  body
//   no run   -        -             -             generate button
//   empty    yes      thinking row  stop          progress row (nothing came yet)
//   text     yes      thinking row  stop          web view, streaming
//   text     no       copy button   regenerate    web view
//   empty    no       -             regenerate    what came besides (reasoning, marks)
//
// Around the answer: the reasoning above it (open while no answer has come, unless the user chose),
// and under it, once the run ended, a mark for an answer that is not whole (stopped, cut at the
// length limit, failed, with the cause) and the line of statistics; a note when nothing came. A
// failure before any answer offers to try again and to open the settings.
//
// What the card shows may also be a saved analysis: the startup's latest when this window has not
// run one, or an older version the user stepped back to. It shows as an ended run of the window
// does (never with the caret); one saved as still running is unfinished (its process ended before
// it did), or still being written by another window. Once an answer is shown and not streaming,
// the version bar steps through the saved versions and can delete the one shown; the export button
// goes with the copy button; while this window's run cannot be saved, a line says so.
namespace InsightCardState {

enum class Entry { Absent, Empty, Text };

// Where what the card shows comes from.
enum class Origin {
    Window, // this window's run, or nothing
    Saved, // a saved analysis that ended
    Unfinished, // saved as running by a process that ended before the run did
    Elsewhere, // saved as running, still being written by another window
};

struct State
{
    Entry entry = Entry::Absent; // the answer; absent: no run
    bool hasReasoning = false;
    bool isOwnRunning = false; // the analysis shown is this window's run of the startup, and it streams
    std::optional<AnalysisRun::Ending> ending; // how this startup's run ended
    bool hasStatistics = false;
    std::optional<bool> reasoningChoice; // the user opened (true) or closed (false) the reasoning
    Origin origin = Origin::Window;
    int versionCount = 0; // what the card can step through, this window's unsaved run included
    bool isSaved = false; // what is shown is in the library
    bool isSaveFailing = false; // this window's run could not be saved the last time it was tried
};

enum class Body { GenerateButton, Progress, Content };
enum class Mark { None, Stopped, CutAtLength, Failed, Unfinished, Elsewhere };

struct Shown
{
    bool header = false;
    bool thinkingRow = false;
    bool copyButton = false;
    bool exportButton = false;
    bool regenerateButton = false;
    bool stopButton = false;
    Body body = Body::GenerateButton;
    bool reasoning = false;
    bool reasoningOpen = false;
    bool webView = false;
    bool isStreaming = false; // the web view's caret
    bool emptyNote = false; // the run ended without an answer
    Mark mark = Mark::None;
    bool failureActions = false; // try again, open the settings: it failed before any answer
    bool statistics = false;
    bool versionBar = false;
    bool deleteButton = false;
    bool notSavedLine = false;

    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(const State& state);

// The answer as the card shows it. Once the run has ended, a last line that is only a heading's
// marks ("## ") is left out: it would render as an empty heading with its rule.
QString shownAnswer(const QString& answer, bool isRunning);

} // namespace InsightCardState
