#include "state/queue/FinishedAnalyses.h"

#include "library/AnalysisLibrary.h"
#include "state/AppViewModel.h"

#include <algorithm>

namespace FinishedAnalyses {

bool has(const AppViewModel& viewModel, const QString& slug)
{
    if (const std::optional<AnalysisRun> run = viewModel.analysisRun(slug);
        run && run->ending == AnalysisRun::Ending::Finished) {
        return true;
    }
    AnalysisLibrary* library = viewModel.library();
    if (!library) {
        return false;
    }
    const LibraryResult<QList<AnalysisVersion>> versions = library->versions(slug);
    return versions.ok() && std::ranges::any_of(versions.value(), [](const AnalysisVersion& version) {
        return version.outcome == RunOutcome::Finished;
    });
}

} // namespace FinishedAnalyses
