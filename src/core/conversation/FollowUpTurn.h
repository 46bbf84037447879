#pragma once

#include "analysis/GenerateStatistics.h"
#include "state/AnalysisRun.h"

#include <QString>

#include <optional>

// A question asked about an analysis and the reply to it so far. The reply's reasoning is kept
// apart: it is shown, never sent back to the model.
struct FollowUpTurn
{
    QString question;
    QString reply;
    QString reasoning;
    std::optional<GenerateStatistics> statistics {}; // from the reply's final object
    std::optional<AnalysisRun::Ending> ending {}; // absent while the reply streams
    QString failureCause {}; // Failed: what cut the reply short

    bool isReplying() const { return !ending.has_value(); }

    friend bool operator==(const FollowUpTurn&, const FollowUpTurn&) = default;
};
