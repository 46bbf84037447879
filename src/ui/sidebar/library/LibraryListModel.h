#pragma once

#include "library/LibraryEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QTimer>

#include <optional>

class AnalysisLibrary;

// The rows of the 资料库 list: every startup of the library with a saved analysis, a star or a
// note that the search and the starred-only filter keep, from its saved record, newest first, kept up to date
// from the library's signals while the list is wanted. Rows carry the roles of the browse list's rows
// (RowRoles), so one delegate paints both: no position, and under the name the number of versions and the
// date of the latest.
class LibraryListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LibraryListModel)

public:
    explicit LibraryListModel(AnalysisLibrary& library, QObject* parent = nullptr);
    ~LibraryListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const LibraryEntry* entryAt(int row) const;
    int rowOf(const QString& slug) const;

    // Keeps only startups whose name, slug, note or saved analyses hold the text (ignoring the case
    // of Latin letters).
    void setSearch(const QString& search);
    const QString& search() const { return m_search; }
    // Keeps only starred startups.
    void setStarredOnly(bool starredOnly);
    bool isStarredOnly() const { return m_starredOnly; }

    // While inactive (its list is not shown), changes of the library are noted, not read.
    void setActive(bool active);
    // Reads the list again now.
    void reload();
    // Why the list could not be read; empty when it could.
    const QString& failure() const { return m_failure; }

    const std::optional<QString>& selectionSlug() const { return m_selectionSlug; }
    void setSelectionSlug(const std::optional<QString>& slug);

    // "3 个版本 · 最近 2024-05-01 14:32", or what puts a startup without analyses on the list.
    static QString summary(const LibraryEntry& entry);

signals:
    // The rows were read again (or could not be).
    void reloaded();

private:
    void libraryChanged();
    void emitChanged(const QString& slug, int role);

    AnalysisLibrary& m_library;
    QList<LibraryEntry> m_entries;
    QString m_search;
    bool m_starredOnly = false;
    QString m_failure;
    std::optional<QString> m_selectionSlug;
    bool m_active = false;
    bool m_stale = true;
    QTimer m_reload; // changes that come together are read once
};
