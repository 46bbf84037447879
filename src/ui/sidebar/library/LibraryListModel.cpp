/*
 * Supplies the 资料库 rows, read all at once from the library with the current search and starred
 * filter and installed through a model reset. Library signals only mark the rows stale. While
 * active, they start a zero-interval single-shot timer, so a burst of signals leads to one read on
 * a later event-loop turn. While inactive, the read waits for setActive(true). Changing the search
 * or the filter while active reads at once. The selection is kept apart from the entries, and only
 * the rows that lose or gain the highlight are announced.
 */
#include "sidebar/library/LibraryListModel.h"

#include "common/BidiIsolation.h"
#include "common/DateText.h"
#include "library/AnalysisLibrary.h"
#include "sidebar/rows/RowRoles.h"

using namespace Qt::StringLiterals;

LibraryListModel::LibraryListModel(AnalysisLibrary& library, QObject* parent)
    : QAbstractListModel(parent)
    , m_library(library)
{
    // Single shot with no delay: the timer fires once the current signals have been handled, and
    // libraryChanged does not restart it while it is pending.
    m_reload.setSingleShot(true);
    m_reload.setInterval(0);
    connect(&m_reload, &QTimer::timeout, this, &LibraryListModel::reload);
    // A save of a running analysis changes nothing the list shows.
    connect(&m_library, &AnalysisLibrary::analysisAdded, this, &LibraryListModel::libraryChanged);
    connect(&m_library, &AnalysisLibrary::analysisRemoved, this, &LibraryListModel::libraryChanged);
    connect(&m_library, &AnalysisLibrary::starredChanged, this, &LibraryListModel::libraryChanged);
    connect(&m_library, &AnalysisLibrary::noteChanged, this, &LibraryListModel::libraryChanged);
    connect(&m_library, &AnalysisLibrary::opened, this, &LibraryListModel::libraryChanged);
}

LibraryListModel::~LibraryListModel() = default;

int LibraryListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

const LibraryEntry* LibraryListModel::entryAt(int row) const
{
    return row >= 0 && row < m_entries.size() ? &m_entries.at(row) : nullptr;
}

int LibraryListModel::rowOf(const QString& slug) const
{
    // Linear scan; returns the first row with that slug.
    for (int row = 0; row < m_entries.size(); ++row) {
        if (m_entries.at(row).record.slug == slug) {
            return row;
        }
    }
    return -1;
}

Qt::ItemFlags LibraryListModel::flags(const QModelIndex& index) const
{
    // checkIndex rejects indexes that have a valid parent or belong to another model.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsSelectable;
}

QString LibraryListModel::summary(const LibraryEntry& entry)
{
    // With versionCount 3, this gives "3 个版本 · 最近 …", and the count is also passed for plural
    // forms. An entry without versions is listed for its star or its note, and the star is checked
    // first.
    if (entry.versionCount > 0) {
        const QString latest = DateText::minutes(entry.latestAt);
        return tr("%1 个版本 · 最近 %2", nullptr, entry.versionCount).arg(entry.versionCount).arg(latest);
    }
    if (entry.starred) {
        return tr("已关注，尚无分析");
    }
    return tr("有笔记，尚无分析");
}

QVariant LibraryListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const LibraryEntry* entry = entryAt(index.row());
    if (!entry) {
        return {};
    }
    const Startup& record = entry->record;
    switch (role) {
    case Qt::DisplayRole:
        // Only the displayed name is wrapped for bidi isolation; the accessible text uses the
        // plain name.
        return BidiIsolation::isolate(record.name);
    case Qt::AccessibleTextRole:
        return entry->starred ? tr("%1，已关注，%2").arg(record.name, summary(*entry))
                              : tr("%1，%2").arg(record.name, summary(*entry));
    case RowRoles::SlugRole:
        return record.slug;
    case RowRoles::RevenueLineRole:
        return summary(*entry);
    case RowRoles::IconRole:
        return record.icon ? QVariant(*record.icon) : QVariant();
    case RowRoles::IsSelectedRole:
        // Computed from m_selectionSlug whenever it is read, so a reload keeps the highlight
        // without a separate signal.
        return m_selectionSlug == record.slug;
    case RowRoles::IsStarredRole:
        return entry->starred;
    default:
        return {};
    }
}

void LibraryListModel::setSearch(const QString& search)
{
    if (search == m_search) {
        return;
    }
    m_search = search;
    // Marked stale even while inactive, so a later setActive(true) reads with the new text.
    m_stale = true;
    if (m_active) {
        reload();
    }
}

void LibraryListModel::setStarredOnly(bool starredOnly)
{
    if (starredOnly == m_starredOnly) {
        return;
    }
    m_starredOnly = starredOnly;
    m_stale = true;
    if (m_active) {
        reload();
    }
}

void LibraryListModel::setActive(bool active)
{
    m_active = active;
    // Becoming active without any change keeps the current rows. Becoming inactive does not stop a
    // timer that has already started, so its read still happens.
    if (active && m_stale) {
        reload();
    }
}

void LibraryListModel::libraryChanged()
{
    m_stale = true;
    // A pending timer already covers this change.
    if (m_active && !m_reload.isActive()) {
        m_reload.start();
    }
}

void LibraryListModel::reload()
{
    // A direct call makes a pending timed read unnecessary. Stale is cleared before reading, so a
    // failed read is not retried until another change.
    m_reload.stop();
    m_stale = false;
    LibraryResult<QList<LibraryEntry>> read = m_library.entries(LibraryFilter {m_search, m_starredOnly});
    beginResetModel();
    // On failure, the rows are emptied and the message is kept for failure(); a successful read
    // clears the message.
    if (read.ok()) {
        m_entries = std::move(read).value();
        m_failure.clear();
    } else {
        m_entries.clear();
        m_failure = read.error().message;
    }
    endResetModel();
    // Emitted after the reset whether the read succeeded or failed.
    emit reloaded();
}

void LibraryListModel::setSelectionSlug(const std::optional<QString>& slug)
{
    if (m_selectionSlug == slug) {
        return;
    }
    // Both the row losing the highlight and the row gaining it are announced; a slug not in the
    // list is skipped by emitChanged.
    const std::optional<QString> previous = std::exchange(m_selectionSlug, slug);
    if (previous) {
        emitChanged(*previous, RowRoles::IsSelectedRole);
    }
    if (slug) {
        emitChanged(*slug, RowRoles::IsSelectedRole);
    }
}

void LibraryListModel::emitChanged(const QString& slug, int role)
{
    const int row = rowOf(slug);
    if (row >= 0) {
        // Announces only the one role for the single row, so views repaint just that row.
        emit dataChanged(index(row), index(row), {role});
    }
}
