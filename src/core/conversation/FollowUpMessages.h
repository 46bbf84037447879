#pragma once

#include "analysis/ChatRequest.h"
#include "conversation/FollowUpTurn.h"

#include <QList>
#include <QString>

// The conversation sent for a new question about an analysis: the analysis prompt as the user's
// first message and its answer as the model's, then the turns of the current thread, then the
// question.
namespace FollowUpMessages {

// `threadStart` is the first of `turns` in the current thread: the turns before it stay saved and
// shown but were left out when the user started a new thread from the analysis. A turn without a
// reply is left out too: its question was never answered. Reasoning is never sent.
[[nodiscard]] QList<ChatMessage> build(const QString& prompt, const QString& answer,
    const QList<FollowUpTurn>& turns, qsizetype threadStart, const QString& question);

} // namespace FollowUpMessages
