#include "state/VersionList.h"

namespace VersionList {

QList<Item> items(const QList<qint64>& savedIds, const std::optional<LiveRun>& live)
{
    QList<Item> list;
    list.reserve(savedIds.size() + 1);
    bool liveListed = !live;
    if (live && (live->running || !live->savedId)) {
        // Still growing, or never saved: the newest, whatever the library holds.
        list.append(Item {live->savedId, true});
        liveListed = true;
    }
    for (const qint64 id : savedIds) {
        if (live && live->savedId == id) {
            if (!liveListed) {
                list.append(Item {id, true});
                liveListed = true;
            }
            continue;
        }
        list.append(Item {id, false});
    }
    return list;
}

qsizetype position(const QList<Item>& items, const std::optional<Item>& chosen)
{
    if (items.isEmpty()) {
        return -1;
    }
    if (chosen) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            const Item& item = items.at(i);
            if ((chosen->live && item.live) || (chosen->id && item.id == chosen->id)) {
                return i;
            }
        }
    }
    return 0;
}

} // namespace VersionList
