#pragma once

#include "service/Startup.h"
#include "sidebar/rows/RowRoles.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include <optional>

class AnalysedStartups;
class AppViewModel;

// The sidebar's rows: one per startup of the state object, in its order. A page appended to the
// state object's list becomes inserted rows, so the view keeps its scroll position, its current
// row and its painted rows. The slug of the row the user picked last lives here, since every
// row's highlight follows it.
class StartupListModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupListModel)

public:
    // The roles every sidebar row carries.
    using enum RowRoles::Role;

    explicit StartupListModel(AppViewModel& viewModel, QObject* parent = nullptr);
    ~StartupListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The record of a row; nullptr for a row out of range.
    const Startup* startupAt(int row) const;
    int startupCount() const { return static_cast<int>(m_startups.size()); }

    const std::optional<QString>& selectionSlug() const { return m_selectionSlug; }
    void setSelectionSlug(const std::optional<QString>& slug);
    bool isSelected(const Startup& startup) const;

private:
    void takeStartups();
    void emitSelectedChanged(const QString& slug);
    void emitChanged(const QString& slug, int role);
    void emitAllChanged(const QList<int>& roles);

    AppViewModel& m_viewModel;
    QList<Startup> m_startups;
    std::optional<QString> m_selectionSlug;
    AnalysedStartups* m_analysed = nullptr; // only with a library
};
