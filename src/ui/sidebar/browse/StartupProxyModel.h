#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class StartupListModel;
struct Startup;

// The sidebar's rows as the user orders and narrows them: sorted by a figure or the name, or left
// in the service's order, and filtered by a text and a category, over every page loaded so far.
// Pages keep arriving in the service's order in the list model underneath; each new row takes its
// place here. Rows with equal keys keep the service's order in either direction, and rows without
// the figure come last in either direction.
class StartupProxyModel final : public QSortFilterProxyModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupProxyModel)

public:
    enum class SortKey { ServerOrder, Revenue30d, Mrr, Growth, Customers, Name };
    Q_ENUM(SortKey)

    // Stable names for the preferences.
    static QString keyName(SortKey key);
    static std::optional<SortKey> keyFromName(const QString& name);
    // The direction a user means on choosing a key: the biggest figures first, names from A.
    static Qt::SortOrder naturalOrder(SortKey key);

    explicit StartupProxyModel(StartupListModel& rows, QObject* parent = nullptr);
    ~StartupProxyModel() override;

    SortKey sortKey() const { return m_key; }
    void setOrder(SortKey key, Qt::SortOrder order);

    // Words that must each appear in the name, slug or description, ignoring case; blank shows all.
    const QString& filterText() const { return m_filterText; }
    void setFilterText(const QString& text);
    // Only rows of this category; absent shows all.
    const std::optional<QString>& category() const { return m_category; }
    void setCategory(const std::optional<QString>& category);
    bool isFiltering() const { return !m_needles.isEmpty() || m_category.has_value(); }

    // The categories of the loaded records, sorted for reading.
    QStringList categories() const;

    // The record of a row as shown; nullptr for a row out of range.
    const Startup* startupAt(int row) const;
    // The first row shown with that slug, or -1.
    int rowOf(const QString& slug) const;

    // The position label counts the rows as shown.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    // What is searched and compared, worked out once per record as its page arrives: case folding
    // and collation keys for ten thousand rows at once cost more than a keystroke or a sort may.
    struct RowKeys
    {
        std::optional<QString> haystack;
        std::optional<QCollatorSortKey> name;
    };
    // References into the cache hold until the keys of a further row are asked for.
    RowKeys& keysOf(int sourceRow) const;
    const QString& haystackOf(int sourceRow) const;
    const QCollatorSortKey& nameKeyOf(int sourceRow) const;
    void forgetKeys();

    StartupListModel& m_rows;
    QCollator m_collator;
    SortKey m_key = SortKey::ServerOrder;
    QString m_filterText;
    QStringList m_needles;
    std::optional<QString> m_category;
    mutable std::vector<RowKeys> m_keys;
};
