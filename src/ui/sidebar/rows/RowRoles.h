#pragma once

#include <Qt>

// What a sidebar row carries, in either list: one delegate paints the rows of both from these.
namespace RowRoles {

enum Role : int {
    SlugRole = Qt::UserRole + 1,
    PositionLabelRole, // "1.", or no value in a list without positions
    GrowthBadgeRole, // "+12%", "-0.4%", or no value
    GrowthToneRole, // FigureFormatting::Tone of the badge, as an int
    RevenueLineRole, // the line under the name: "30d: $1235", or what the library keeps
    IconRole, // the record's icon text, or no value
    IsSelectedRole, // the row the user picked last
    IsStarredRole, // on the watchlist of the window's library
    QueueStateRole, // RowFormatting::QueueMark as an int, or no value outside the window's queue
    HasAnalysisRole, // the library keeps a saved analysis of it
};

} // namespace RowRoles
