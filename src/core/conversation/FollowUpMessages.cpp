#include "conversation/FollowUpMessages.h"

#include <algorithm>

namespace FollowUpMessages {

QList<ChatMessage> build(const QString& prompt, const QString& answer, const QList<FollowUpTurn>& turns,
    qsizetype threadStart, const QString& question)
{
    using Role = ChatMessage::Role;
    QList<ChatMessage> messages {{Role::User, prompt}, {Role::Assistant, answer}};
    for (qsizetype i = std::clamp<qsizetype>(threadStart, 0, turns.size()); i < turns.size(); ++i) {
        const FollowUpTurn& turn = turns.at(i);
        if (turn.reply.isEmpty()) {
            continue;
        }
        messages.append({Role::User, turn.question});
        messages.append({Role::Assistant, turn.reply});
    }
    messages.append({Role::User, question});
    return messages;
}

} // namespace FollowUpMessages
