#include "detail/card/InsightCardController.h"

#include "state/AppViewModel.h"

#include <QSignalBlocker>

namespace {

bool failedBeforeText(const AnalysisRun& run)
{
    return run.ending == AnalysisRun::Ending::Failed && run.answer.isEmpty() && run.reasoning.isEmpty();
}

} // namespace

InsightCardController::InsightCardController(const QString& slug, AppViewModel& viewModel, QObject* parent)
    : QObject(parent)
    , m_slug(slug)
    , m_viewModel(viewModel)
    , m_versions(viewModel.library(), slug)
{
    connect(&m_viewModel, &AppViewModel::analysisRunChanged, this, [this](const QString& changedSlug) {
        if (changedSlug == m_slug) {
            update();
        }
    });
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this,
        [this](const QString& changedSlug, bool running) {
            if (changedSlug != m_slug) {
                return;
            }
            // A new run is the one to watch, wherever the card stood.
            if (running) {
                const QSignalBlocker quiet(m_versions);
                m_versions.showNewest();
            }
            update();
        });
    connect(&m_versions, &StartupVersions::changed, this, &InsightCardController::update);
    update();
}

InsightCardController::~InsightCardController() = default;

void InsightCardController::setReasoningChoice(bool open)
{
    m_reasoningChoice = open;
    update();
}

void InsightCardController::update()
{
    using namespace InsightCardState;
    View now;
    now.windowRun = m_viewModel.analysisRun(m_slug);
    now.isWindowRunning = m_viewModel.isAnalysisRunning(m_slug);
    m_sawWindowRun = m_sawWindowRun || now.isWindowRunning;
    // A run that failed before any text is saved nowhere: the card that watched it says so until
    // the next run; one made later offers to generate as before.
    const bool listed = now.windowRun && (m_sawWindowRun || !failedBeforeText(*now.windowRun));
    m_versions.setLiveRun(listed
            ? std::optional(VersionList::LiveRun {now.windowRun->savedId, now.isWindowRunning})
            : std::nullopt);
    StartupVersions::Shown at = m_versions.shown();
    now.versionIndex = at.index;
    now.versionCount = at.items.size();
    if (at.live) {
        now.run = now.windowRun;
        now.isOwnRunning = now.isWindowRunning;
    } else if (at.saved) {
        now.run = std::move(at.saved);
        now.origin = at.status == StartupVersions::Status::Unfinished ? Origin::Unfinished
            : at.status == StartupVersions::Status::Elsewhere         ? Origin::Elsewhere
                                                                      : Origin::Saved;
    }
    const std::optional<AnalysisRun>& run = now.run;
    const bool saved = now.origin != Origin::Window;
    now.answer = run ? shownAnswer(run->answer, run->isRunning() && !saved) : QString();

    State state;
    state.entry = !run ? Entry::Absent : now.answer.isEmpty() ? Entry::Empty : Entry::Text;
    state.hasReasoning = run && !run->reasoning.isEmpty();
    state.isOwnRunning = now.isOwnRunning;
    state.ending = run ? run->ending : std::nullopt;
    state.hasStatistics = run && run->statistics.has_value();
    state.origin = now.origin;
    state.versionCount = static_cast<int>(now.versionCount);
    state.isSaved = run && run->savedId.has_value();
    state.isSaveFailing = run && !saved && !run->saveFailure.isEmpty();
    // Each run starts with the reasoning shown as it comes.
    if (!run || (now.isOwnRunning && state.entry == Entry::Empty && !state.hasReasoning)) {
        m_reasoningChoice.reset();
    }
    state.reasoningChoice = m_reasoningChoice;
    now.show = shown(state);

    const bool runEnded = m_wasOwnRunning && !now.isOwnRunning && run && run->ending;
    m_wasOwnRunning = now.isOwnRunning;
    const bool exportable
        = state.entry == Entry::Text && !now.isOwnRunning && now.origin != Origin::Elsewhere;
    std::optional<AnalysisRun> nowExportable = exportable ? run : std::nullopt;
    const bool exportChanged = nowExportable.has_value() != m_exportable.has_value()
        || (nowExportable
            && (nowExportable->savedId != m_exportable->savedId
                || nowExportable->answer.size() != m_exportable->answer.size()));
    m_exportable = std::move(nowExportable);
    m_view = std::move(now);

    emit changed();
    if (runEnded) {
        emit ended(*m_view.run);
    }
    if (exportChanged) {
        emit exportableAnalysisChanged();
    }
}
