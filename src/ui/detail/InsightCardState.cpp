#include "detail/InsightCardState.h"

namespace InsightCardState {

Shown shown(const State& state)
{
    const bool hasText = state.entry == Entry::Text;
    Shown result;
    result.thinkingRow = state.isLoading;
    result.copyButton = !state.isLoading && hasText;
    result.stopButton = state.isOwnRunning;
    result.regenerateButton = !state.isOwnRunning && !state.isLoading && hasText;
    result.header = state.isLoading || hasText || state.isOwnRunning;
    if (state.entry == Entry::Absent) {
        result.body = Body::GenerateButton;
    } else if (state.entry == Entry::Empty && state.isLoading) {
        result.body = Body::Connecting;
    } else {
        result.body = Body::WebView;
        result.isStreaming = state.isLoading;
    }
    return result;
}

} // namespace InsightCardState
