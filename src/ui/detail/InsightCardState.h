#pragma once

// What the analysis card shows, as a function of its startup's analysis and the window's
// loading flag:
//
//   entry      loading   header left      header right    body
//   absent     no        -                -               generate button
//   absent     yes       thinking row     -               generate button
//   empty      yes       thinking row     -               connecting row
//   empty      no        -                -               web view, empty
//   text       yes       thinking row     -               web view, streaming
//   text       no        copy button      regenerate      web view
//
// While the startup's own analysis streams, the header's right slot holds a stop button instead.
namespace InsightCardState {

enum class Entry { Absent, Empty, Text };

struct State
{
    Entry entry = Entry::Absent;
    bool isLoading = false; // any analysis of the window streams
    bool isOwnRunning = false; // this startup's analysis streams
};

enum class Body { GenerateButton, Connecting, WebView };

struct Shown
{
    bool header = false;
    bool thinkingRow = false;
    bool copyButton = false;
    bool regenerateButton = false;
    bool stopButton = false;
    Body body = Body::GenerateButton;
    bool isStreaming = false; // the web view's caret

    friend bool operator==(const Shown&, const Shown&) = default;
};

Shown shown(const State& state);

} // namespace InsightCardState
