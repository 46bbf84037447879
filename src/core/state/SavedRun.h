#pragma once

#include "library/SavedAnalysis.h"
#include "state/AnalysisRun.h"

#include <QJsonObject>

// An analysis run as the library keeps it, and back: what a run was asked with and how it ended
// in the library's terms, and a saved analysis as a run the screens show like any other.
namespace SavedRun {

RunSettings settings(const AnalysisRun& run);
RunStart start(const AnalysisRun& run);
RunOutcome outcome(AnalysisRun::Ending ending);
// What a failed run keeps of its failure: the cause, since the message is the same for all.
QString failure(const AnalysisRun& run);
QJsonObject statistics(const AnalysisRun& run);

// The saved analysis as an ended run. One saved as still running (its process ended before the
// run did) has no ending: the caller knows it is saved and says it is unfinished.
AnalysisRun fromSaved(const SavedAnalysis& saved);

} // namespace SavedRun
