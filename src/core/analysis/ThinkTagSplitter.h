#pragma once

#include <QString>

// Takes the reasoning out of an answer that begins with "<think>…</think>", the way some models
// and older servers write it inline. Only a block at the very start counts (blanks before it
// allowed); the blanks after it are dropped. The text arrives in pieces that may cut a tag
// anywhere: what cannot be told yet is held back until the next piece or finish().
class ThinkTagSplitter final
{
public:
    struct Split
    {
        QString answer;
        QString reasoning;
    };

    [[nodiscard]] Split feed(const QString& piece);
    // The end of the answer: whatever was held back, as what it was taken for.
    [[nodiscard]] Split finish();

private:
    enum class State {
        Start, // nothing but blanks so far, or the start of an opening tag
        Reasoning, // inside the block
        AfterReasoning, // the block closed; blanks until the answer
        Answer, // everything is answer from here on
    };

    State m_state = State::Start;
    QString m_held;
};
