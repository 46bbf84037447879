#pragma once

#include <QString>

// A question asked about an analysis and the reply to it so far. The reply's reasoning is kept
// apart: it is shown, never sent back to the model.
struct FollowUpTurn
{
    QString question;
    QString reply;
    QString reasoning;

    friend bool operator==(const FollowUpTurn&, const FollowUpTurn&) = default;
};
