/*
 * Sorts and filters the list model's startup rows for the sidebar, and caches for each source row
 * a case-folded search text and a collation key so that keystrokes and re-sorts do not rebuild
 * them. The cache is a vector indexed by source row. It is cleared when the source resets, changes
 * layout or removes rows, cut short when rows are inserted before its end, and filled for new rows
 * as they arrive. lessThan chooses its comparison from the current key. filterAcceptsRow checks
 * the category first and then requires every word of the filter text to appear in the cached text.
 */
#include "sidebar/browse/StartupProxyModel.h"

#include "service/Startup.h"
#include "sidebar/browse/StartupListModel.h"
#include "sidebar/rows/RowFormatting.h"
#include "sidebar/rows/RowRoles.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Pairs a sort key with the name stored in the preferences; keyName and keyFromName both scan
// keyNames.
struct KeyName
{
    StartupProxyModel::SortKey key = StartupProxyModel::SortKey::ServerOrder;
    QLatin1StringView name;
};

constexpr KeyName keyNames[] = {
    {StartupProxyModel::SortKey::ServerOrder, "server"_L1},
    {StartupProxyModel::SortKey::Revenue30d, "revenue30d"_L1},
    {StartupProxyModel::SortKey::Mrr, "mrr"_L1},
    {StartupProxyModel::SortKey::Growth, "growth30d"_L1},
    {StartupProxyModel::SortKey::Customers, "customers"_L1},
    {StartupProxyModel::SortKey::Name, "name"_L1},
};

// A figure as a sort key; NaN counts as absent.
std::optional<double> figure(const Startup& startup, StartupProxyModel::SortKey key)
{
    // ServerOrder and Name leave the value empty; lessThan returns before calling this for either
    // of them.
    std::optional<double> value;
    switch (key) {
    case StartupProxyModel::SortKey::Revenue30d:
        value = startup.revenue.last30Days;
        break;
    case StartupProxyModel::SortKey::Mrr:
        value = startup.revenue.mrr;
        break;
    case StartupProxyModel::SortKey::Growth:
        value = startup.growth30d;
        break;
    case StartupProxyModel::SortKey::Customers:
        if (startup.customers) {
            value = static_cast<double>(*startup.customers);
        }
        break;
    case StartupProxyModel::SortKey::ServerOrder:
    case StartupProxyModel::SortKey::Name:
        break;
    }
    // A growth of NaN, for example, comes back as nullopt, so lessThan places it with the rows
    // that lack the figure.
    return value && !std::isnan(*value) ? value : std::nullopt;
}

} // namespace

QString StartupProxyModel::keyName(SortKey key)
{
    for (const KeyName& entry : keyNames) {
        if (entry.key == key) {
            return entry.name;
        }
    }
    // Reached only for a key that is missing from keyNames.
    return u"server"_s;
}

std::optional<StartupProxyModel::SortKey> StartupProxyModel::keyFromName(const QString& name)
{
    for (const KeyName& entry : keyNames) {
        if (name == entry.name) {
            return entry.key;
        }
    }
    // The match is exact, case included, so "Server" yields nullopt and the caller has to choose a
    // default.
    return std::nullopt;
}

Qt::SortOrder StartupProxyModel::naturalOrder(SortKey key)
{
    // For example, Revenue30d gives Descending, so the largest revenue comes first, while Name
    // gives Ascending.
    return key == SortKey::ServerOrder || key == SortKey::Name ? Qt::AscendingOrder : Qt::DescendingOrder;
}

StartupProxyModel::StartupProxyModel(StartupListModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_rows(rows)
{
    // Numeric mode sorts "App 9" before "App 10"; categories() uses the same collator.
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    m_collator.setNumericMode(true);
    // Only a role that never changes: the highlight of the picked row must not re-sort or re-filter.
    setSortRole(RowRoles::SlugRole);
    setFilterRole(RowRoles::SlugRole);
    setSourceModel(&rows);

    // Keys are kept by source row: rows that move or go take their keys with them.
    connect(&rows, &QAbstractItemModel::modelAboutToBeReset, this, &StartupProxyModel::forgetKeys);
    // Removal or a new layout can shift source rows, so the whole cache is dropped rather than
    // remapped, and keysOf rebuilds entries on demand.
    connect(&rows, &QAbstractItemModel::layoutAboutToBeChanged, this, &StartupProxyModel::forgetKeys);
    connect(&rows, &QAbstractItemModel::rowsAboutToBeRemoved, this, &StartupProxyModel::forgetKeys);
    // An insertion at row first shifts every later row, so entries from first onward are dropped.
    // An append (first == size) keeps them all; inserting at row 20 with 50 cached entries keeps
    // 20.
    connect(&rows, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first) {
        if (static_cast<size_t>(first) < m_keys.size()) {
            m_keys.resize(static_cast<size_t>(first));
        }
    });
    // Builds both keys for every new row as its page lands, so later keystrokes and sorts find
    // them cached; the reserve avoids growing the vector row by row.
    connect(&rows, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        m_keys.reserve(static_cast<size_t>(m_rows.startupCount()));
        for (int row = first; row <= last; ++row) {
            nameKeyOf(row);
            haystackOf(row);
        }
    });
    // Sets column 0 as the sort column so the proxy sorts at all; with ServerOrder, lessThan
    // compares source positions.
    sort(0, Qt::AscendingOrder);
}

StartupProxyModel::~StartupProxyModel() = default;

void StartupProxyModel::forgetKeys()
{
    // Entries are rebuilt on demand by keysOf.
    m_keys.clear();
}

StartupProxyModel::RowKeys& StartupProxyModel::keysOf(int sourceRow) const
{
    const auto row = static_cast<size_t>(sourceRow);
    // Growing may reallocate the vector, which is why references into the cache do not outlive a
    // further request.
    if (m_keys.size() <= row) {
        m_keys.resize(row + 1);
    }
    return m_keys[row];
}

const QString& StartupProxyModel::haystackOf(int sourceRow) const
{
    std::optional<QString>& haystack = keysOf(sourceRow).haystack;
    if (!haystack) {
        const Startup* startup = m_rows.startupAt(sourceRow);
        // Joins name, slug and description with newlines; needles are split on whitespace, so a
        // match cannot span two fields. The text is folded like the needles. A row without a
        // record caches an empty text.
        haystack = startup ? QString(startup->name + u'\n' + startup->slug + u'\n'
                       + startup->description.value_or(QString()))
                                 .toCaseFolded()
                           : QString();
    }
    return *haystack;
}

const QCollatorSortKey& StartupProxyModel::nameKeyOf(int sourceRow) const
{
    std::optional<QCollatorSortKey>& key = keysOf(sourceRow).name;
    if (!key) {
        const Startup* startup = m_rows.startupAt(sourceRow);
        // A row without a record gets the key of the empty name.
        key = m_collator.sortKey(startup ? startup->name : QString());
    }
    return *key;
}

void StartupProxyModel::setOrder(SortKey key, Qt::SortOrder order)
{
    // Same key and same direction: nothing would change.
    if (key == m_key && order == sortOrder()) {
        return;
    }
    m_key = key;
    // The proxy sorts only when column or order change: a new key needs a sort of its own.
    if (order == sortOrder()) {
        invalidate();
    } else {
        sort(0, order);
    }
}

void StartupProxyModel::setFilterText(const QString& text)
{
    // The raw text is stored even when its words are unchanged. For example, "ai  tools" after "ai
    // tools" gives the same needles and returns before re-filtering.
    if (text == m_filterText) {
        return;
    }
    m_filterText = text;
    static const QRegularExpression spaces(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    // "  AI Tools " becomes ["ai", "tools"]; blank text gives an empty list, which shows every
    // row.
    const QStringList needles = text.toCaseFolded().split(spaces, Qt::SkipEmptyParts);
    if (needles == m_needles) {
        return;
    }
    m_needles = needles;
    // One new layout: the incremental way removes and inserts the rows of a sorted list in many
    // small runs, each of which the view answers, and a keystroke can take several frames.
    invalidate();
}

void StartupProxyModel::setCategory(const std::optional<QString>& category)
{
    if (category == m_category) {
        return;
    }
    // nullopt shows every category.
    m_category = category;
    invalidate();
}

QStringList StartupProxyModel::categories() const
{
    QSet<QString> seen;
    QStringList found;
    // Walks the source rows, so categories hidden by the current filter are still offered. Blank
    // categories are skipped, and only exact duplicates are merged, so names that differ in case
    // stay separate.
    for (int row = 0; row < m_rows.startupCount(); ++row) {
        const std::optional<QString>& category = m_rows.startupAt(row)->category;
        if (category && !category->trimmed().isEmpty() && !seen.contains(*category)) {
            seen.insert(*category);
            found.append(*category);
        }
    }
    std::sort(found.begin(), found.end(),
        [this](const QString& a, const QString& b) { return m_collator.compare(a, b) < 0; });
    return found;
}

const Startup* StartupProxyModel::startupAt(int row) const
{
    // The row is counted in the shown order, not the source order.
    if (row < 0 || row >= rowCount()) {
        return nullptr;
    }
    return m_rows.startupAt(mapToSource(index(row, 0)).row());
}

int StartupProxyModel::rowOf(const QString& slug) const
{
    int first = -1;
    // A slug may occur more than once, so every source row is scanned. Rows hidden by the filter
    // map to -1 and are ignored, and the smallest shown row wins.
    for (int sourceRow = 0; sourceRow < m_rows.startupCount(); ++sourceRow) {
        if (m_rows.startupAt(sourceRow)->slug != slug) {
            continue;
        }
        const int row = mapFromSource(m_rows.index(sourceRow)).row();
        if (row >= 0 && (first < 0 || row < first)) {
            first = row;
        }
    }
    return first;
}

QVariant StartupProxyModel::data(const QModelIndex& index, int role) const
{
    // The label comes from the shown row, so numbering follows the current order; the third row
    // shown is labelled from index 2 wherever its record sits in the source.
    if (role == RowRoles::PositionLabelRole && index.isValid()) {
        return RowFormatting::positionLabel(index.row());
    }
    return QSortFilterProxyModel::data(index, role);
}

bool StartupProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const int leftRow = left.row();
    const int rightRow = right.row();
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // Descending order asks lessThan(right, left): ties and absent figures are turned so that they
    // read the same way in both directions.
    const auto tie = [&] { return ascending ? leftRow < rightRow : leftRow > rightRow; };

    // Source rows are in the service's order, so only their positions are compared.
    if (m_key == SortKey::ServerOrder) {
        return leftRow < rightRow;
    }
    if (m_key == SortKey::Name) {
        // A copy (shared, not deep): asking for the other key may move the cache.
        const QCollatorSortKey leftKey = nameKeyOf(leftRow);
        const int compared = leftKey.compare(nameKeyOf(rightRow));
        // Equal names fall back to source order.
        return compared != 0 ? compared < 0 : tie();
    }
    const Startup* a = m_rows.startupAt(leftRow);
    const Startup* b = m_rows.startupAt(rightRow);
    const std::optional<double> x = a ? figure(*a, m_key) : std::nullopt;
    const std::optional<double> y = b ? figure(*b, m_key) : std::nullopt;
    if (!x || !y) {
        if (x.has_value() == y.has_value()) {
            return tie();
        }
        // For an ascending sort where only x is present, this returns true and the present figure
        // comes first. Descending asks lessThan(right, left), which gives x absent and y present
        // here; false == false returns true, so the present figure is still placed first.
        return x.has_value() == ascending; // absent after present
    }
    // NaN is already removed by figure, so < is a strict order here.
    if (*x != *y) {
        return *x < *y;
    }
    return tie();
}

bool StartupProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& /*sourceParent*/) const
{
    const Startup* startup = m_rows.startupAt(sourceRow);
    if (!startup) {
        return false;
    }
    // The optionals compare as a whole, so a record without a category never passes a chosen one.
    if (m_category && startup->category != m_category) {
        return false;
    }
    if (m_needles.isEmpty()) {
        return true;
    }
    // Each needle must be a substring somewhere in the text, in any order; "tools ai" matches a
    // startup named "AI Tools".
    const QString& haystack = haystackOf(sourceRow);
    return std::all_of(m_needles.cbegin(), m_needles.cend(),
        [&haystack](const QString& needle) { return haystack.contains(needle); });
}
