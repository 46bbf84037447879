/*
 * Rebuilds the card's whole View on every update(). An update runs when the view model reports a
 * change to this slug's run or to its running flag, and when the version list changes. update()
 * reads the window's run, tells StartupVersions whether to list it as the live entry, takes the
 * version shown, works out its answer and text source, feeds a State to InsightCardState::shown,
 * and stores the runs without their texts. It then compares the new view with the last one to emit
 * textsGrew or changed. After that it may emit ended, once per end it watched, and
 * exportableAnalysisChanged.
 */
#include "detail/card/InsightCardController.h"

#include "state/AppViewModel.h"

#include <QSignalBlocker>

namespace {

bool failedBeforeText(const AnalysisRun& run)
{
    // Only a failed run with neither answer nor reasoning; a run that failed after some text stays
    // listed like any other.
    return run.ending == AnalysisRun::Ending::Failed && run.answer.isEmpty() && run.reasoning.isEmpty();
}

// What the controller keeps of a run between updates.
std::optional<AnalysisRun> withoutTexts(std::optional<AnalysisRun> run)
{
    // Taken by value, so callers can move a run in. Stripped runs keep View's copies and
    // comparisons cheap while the answer grows.
    if (run) {
        run->answer = QString();
        run->reasoning = QString();
    }
    return run;
}

// What the card shows of a run besides its texts.
bool sameBesidesTexts(const std::optional<AnalysisRun>& a, const std::optional<AnalysisRun>& b)
{
    // Two empty optionals are the same; one empty and one set differ.
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    // The answer and reasoning are not compared; a change in any field listed here, such as the
    // phase, makes the update a full change.
    return a->startedAt == b->startedAt && a->phase == b->phase && a->ending == b->ending
        && a->statistics == b->statistics && a->savedId == b->savedId && a->saveFailure == b->saveFailure
        && a->failureMessage == b->failureMessage && a->failureCause == b->failureCause
        && a->model == b->model && a->language == b->language;
}

bool sameBesidesTexts(const InsightCardController::View& a, const InsightCardController::View& b)
{
    // show is compared whole, so a flag such as isStreaming turning off at the end of a stream
    // gives changed, not textsGrew. A new textSource also forces changed.
    return a.show == b.show && a.textSource == b.textSource && a.origin == b.origin
        && a.isOwnRunning == b.isOwnRunning && a.versionIndex == b.versionIndex
        && a.versionCount == b.versionCount && a.isWindowRunning == b.isWindowRunning
        && sameBesidesTexts(a.run, b.run) && sameBesidesTexts(a.windowRun, b.windowRun);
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
                // The blocker keeps StartupVersions::changed from running update a second time;
                // the call below covers it.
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

QString InsightCardController::answer() const
{
    const std::optional<AnalysisRun> run = shownRun();
    // A version not from the window never gets the running form of shownAnswer, so its trailing
    // bare heading is trimmed.
    const bool saved = m_view.origin != InsightCardState::Origin::Window;
    return run ? InsightCardState::shownAnswer(run->answer, run->isRunning() && !saved) : QString();
}

QString InsightCardController::reasoning() const
{
    const std::optional<AnalysisRun> run = shownRun();
    return run ? run->reasoning : QString();
}

std::optional<AnalysisRun> InsightCardController::shownRun() const
{
    if (!m_view.run) {
        return std::nullopt;
    }
    // m_view.run only tells whether anything is shown. The window's run is read from the view
    // model each time, so its texts are current.
    return m_view.origin == InsightCardState::Origin::Window ? m_viewModel.analysisRun(m_slug) : m_saved;
}

void InsightCardController::update()
{
    using namespace InsightCardState;
    View now;
    std::optional<AnalysisRun> windowRun = m_viewModel.analysisRun(m_slug);
    now.isWindowRunning = m_viewModel.isAnalysisRunning(m_slug);
    // Once true it stays true for this controller.
    m_sawWindowRun = m_sawWindowRun || now.isWindowRunning;
    // A run that failed before any text is saved nowhere: the card that watched it says so until
    // the next run; one made later offers to generate as before.
    const bool listed = windowRun && (m_sawWindowRun || !failedBeforeText(*windowRun));
    m_versions.setLiveRun(listed
            ? std::optional(VersionList::LiveRun {windowRun->savedId, now.isWindowRunning})
            : std::nullopt);
    StartupVersions::Shown at = m_versions.shown();
    now.versionIndex = at.index;
    now.versionCount = at.items.size();
    // The texts are read from here for this update only; afterwards from the run (answer()).
    std::optional<AnalysisRun> run;
    // If the version shown is neither live nor saved, run stays empty and the entry below becomes
    // Absent.
    if (at.live) {
        run = windowRun;
        now.isOwnRunning = now.isWindowRunning;
    } else if (at.saved) {
        run = std::move(at.saved);
        now.origin = at.status == StartupVersions::Status::Unfinished ? Origin::Unfinished
            : at.status == StartupVersions::Status::Elsewhere         ? Origin::Elsewhere
                                                                      : Origin::Saved;
    }
    const bool saved = now.origin != Origin::Window;
    // The answer is measured as shown, so the lengths below follow what the view actually holds.
    const QString answer = run ? shownAnswer(run->answer, run->isRunning() && !saved) : QString();

    // The window's run grows its texts at their end while it is the same run; anything else is
    // shown anew.
    const TextOrigin origin = run && !saved
        ? TextOrigin {true, run->startedAt, answer.size(), run->reasoning.size()}
        : TextOrigin {};
    // For example, the same run at 120 and 40 characters, then 150 and 40, keeps its source and
    // the view appends 30. If the run ends and shownAnswer drops a trailing "## " (150 to 146),
    // the source moves and the page is set anew. Any saved version, or any step back to the live
    // run, also moves it.
    if (!origin.live || !m_textOrigin.live || origin.startedAt != m_textOrigin.startedAt
        || origin.answerLength < m_textOrigin.answerLength
        || origin.reasoningLength < m_textOrigin.reasoningLength) {
        ++m_textSource;
    }
    m_textOrigin = origin;
    now.textSource = m_textSource;

    State state;
    // An answer that shownAnswer trims to nothing, such as a lone "## " after the end, counts as
    // Empty.
    state.entry = !run ? Entry::Absent : answer.isEmpty() ? Entry::Empty : Entry::Text;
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

    // The card must have shown the live, streaming run at the previous update. A run that ends
    // while the reader is on a saved version is not told.
    const bool runEnded = m_wasOwnRunning && !now.isOwnRunning && run && run->ending;
    m_wasOwnRunning = now.isOwnRunning;
    // The same rule as shown() uses for the copy and export buttons.
    const bool exportable
        = state.entry == Entry::Text && !now.isOwnRunning && now.origin != Origin::Elsewhere;
    std::optional<AnalysisRun> nowExportable = exportable ? run : std::nullopt;
    // A change is seen through presence, savedId or the answer's length; a new answer of the same
    // length under the same id goes unnoticed.
    const bool exportChanged = nowExportable.has_value() != m_exportable.has_value()
        || (nowExportable
            && (nowExportable->savedId != m_exportable->savedId
                || nowExportable->answer.size() != m_exportable->answer.size()));
    m_exportable = std::move(nowExportable);
    // The full texts of a saved version are kept here, because shownRun() reads saved texts from
    // this copy.
    m_saved = saved ? run : std::nullopt;
    now.run = withoutTexts(run);
    now.windowRun = withoutTexts(std::move(windowRun));
    // The first update always emits changed, because there is no earlier view to compare with.
    const bool textsOnly = m_updated && sameBesidesTexts(now, m_view);
    m_updated = true;
    m_view = std::move(now);

    // Every signal goes out after m_view is stored, so slots that call view(), answer() or
    // exportableAnalysis() see this update.
    if (textsOnly) {
        emit textsGrew();
    } else {
        emit changed();
    }
    if (runEnded) {
        emit ended(*run);
    }
    if (exportChanged) {
        emit exportableAnalysisChanged();
    }
}
