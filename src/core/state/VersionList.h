#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The analyses a window steps through for one startup, newest first: the saved ones, with the
// window's own run standing in for its saved copy, or on top while it has none (not saved yet, or
// not savable). A run whose saved copy was deleted is not listed.
namespace VersionList {

struct Item
{
    std::optional<qint64> id; // the saved analysis; none for a run of the window not saved
    bool live = false; // the window's own run

    friend bool operator==(const Item&, const Item&) = default;
};

// This window's run of the startup.
struct LiveRun
{
    std::optional<qint64> savedId;
    bool running = false;
};

// `savedIds` newest first.
QList<Item> items(const QList<qint64>& savedIds, const std::optional<LiveRun>& live);

// Where the window stands: the chosen item when it is listed (by its id, or the live one), else
// the newest; -1 for an empty list.
qsizetype position(const QList<Item>& items, const std::optional<Item>& chosen);

} // namespace VersionList
