/*
 * Turns a State into the flags of Shown in one pass. The header's parts come first. The body
 * follows: no run gives the generate button, an own run with nothing yet gives the progress row,
 * and anything else gives Content with its reasoning, web view, version bar and marks. shownAnswer
 * leaves out a trailing bare heading, but only once the run has ended.
 */
#include "detail/card/InsightCardState.h"

#include <algorithm>

namespace InsightCardState {

Shown shown(const State& state)
{
    const bool hasRun = state.entry != Entry::Absent;
    const bool hasText = state.entry == Entry::Text;
    const bool saved = state.origin != Origin::Window;
    // A run still streaming as the card's own gets no end mark, even if an ending is already set.
    const bool ended = hasRun && !state.isOwnRunning && state.ending.has_value();
    Shown result;
    result.thinkingRow = state.isOwnRunning;
    // An Elsewhere version is still being written, so it offers no copy or export.
    result.copyButton = !state.isOwnRunning && hasText && state.origin != Origin::Elsewhere;
    result.exportButton = result.copyButton;
    result.stopButton = state.isOwnRunning;
    result.regenerateButton = !state.isOwnRunning && hasRun;
    result.header = result.thinkingRow || result.copyButton || result.regenerateButton || result.stopButton;
    result.notSavedLine = hasRun && !saved && state.isSaveFailing;

    if (!hasRun) {
        result.body = Body::GenerateButton;
        return result;
    }
    if (state.isOwnRunning && !hasText && !state.hasReasoning) {
        result.body = Body::Progress;
        return result;
    }
    result.body = Body::Content;
    result.reasoning = state.hasReasoning;
    // With no choice made, the reasoning is open until answer text comes. For example, reasoning
    // alone gives open; once the answer starts, it closes. A choice by the reader overrides both.
    result.reasoningOpen = state.hasReasoning && state.reasoningChoice.value_or(!hasText);
    result.webView = hasText;
    result.isStreaming = hasText && state.isOwnRunning && !saved;
    // The window's unsaved run alone has a versionCount of 1 and isSaved false, so it gets no bar.
    result.versionBar = !state.isOwnRunning && (state.versionCount > 1 || state.isSaved);
    result.deleteButton = result.versionBar && state.isSaved && state.origin != Origin::Elsewhere;
    // The Unfinished and Elsewhere marks win over any ending mark, and bring neither the empty
    // note nor the failure actions.
    if (state.origin == Origin::Unfinished || state.origin == Origin::Elsewhere) {
        result.mark = state.origin == Origin::Unfinished ? Mark::Unfinished : Mark::Elsewhere;
        result.statistics = state.hasStatistics;
    } else if (ended) {
        using Ending = AnalysisRun::Ending;
        const Ending ending = *state.ending;
        result.mark = ending == Ending::Stopped ? Mark::Stopped
            : ending == Ending::CutAtLength     ? Mark::CutAtLength
            : ending == Ending::Failed          ? Mark::Failed
                                                : Mark::None;
        // A stopped run with no text gets no empty note, only its Stopped mark.
        result.emptyNote = !hasText && (ending == Ending::Finished || ending == Ending::CutAtLength);
        result.failureActions = !hasText && ending == Ending::Failed;
        result.statistics = state.hasStatistics;
    }
    return result;
}

QString shownAnswer(const QString& answer, bool isRunning)
{
    if (isRunning) {
        return answer;
    }
    QStringView text(answer);
    // For example, "Intro\n\n## \n" chops to "Intro\n\n##". The last newline is at 6, so the last
    // line starts at 7 and reads "##", and the answer becomes "Intro\n\n".
    while (!text.isEmpty() && text.back().isSpace()) {
        text.chop(1);
    }
    // With no newline, lastIndexOf returns -1, so lineStart is 0 and the whole text is checked as
    // one line. The limit of six matches Markdown's heading levels; seven marks are kept.
    const qsizetype lineStart = text.lastIndexOf(u'\n') + 1;
    const QStringView lastLine = text.sliced(lineStart).trimmed();
    const bool bareHeading = !lastLine.isEmpty() && lastLine.size() <= 6
        && std::all_of(lastLine.begin(), lastLine.end(), [](QChar c) { return c == u'#'; });
    return bareHeading ? text.first(lineStart).toString() : answer;
}

} // namespace InsightCardState
