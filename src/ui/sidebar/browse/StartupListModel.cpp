/*
 * Keeps its own copy of the view model's startups and turns each startupsChanged into inserted
 * rows, a removal or a reset, then answers the sidebar's row roles from that copy. Starred, queue
 * and saved-analysis marks are not stored; they are asked of the library, the analysis queue and
 * AnalysedStartups on each data call. Their change signals become dataChanged for one slug's rows
 * or for every row. The selected slug is set from outside and changes only IsSelectedRole, for the
 * rows it leaves and the rows it enters.
 */
#include "sidebar/browse/StartupListModel.h"

#include "common/BidiIsolation.h"
#include "detail/figures/FigureFormatting.h"
#include "library/AnalysisLibrary.h"
#include "library/lists/AnalysedStartups.h"
#include "sidebar/rows/RowFormatting.h"
#include "state/AnalysisQueue.h"
#include "state/AppViewModel.h"

#include <QCoreApplication>

#include <algorithm>

StartupListModel::StartupListModel(AppViewModel& viewModel, QObject* parent)
    : QAbstractListModel(parent)
    , m_viewModel(viewModel)
    , m_startups(viewModel.startups())
{
    connect(&m_viewModel, &AppViewModel::startupsChanged, this, &StartupListModel::takeStartups);
    // Without a library there are no star changes and no AnalysedStartups; m_analysed stays null
    // and HasAnalysisRole reads false.
    if (AnalysisLibrary* library = m_viewModel.library()) {
        connect(library, &AnalysisLibrary::starredChanged, this,
            [this](const QString& slug) { emitChanged(slug, IsStarredRole); });
        m_analysed = new AnalysedStartups(*library, this);
        connect(m_analysed, &AnalysedStartups::changed, this, [this] {
            // The read-aloud text includes these marks, so it is refreshed along with them.
            emitAllChanged({HasAnalysisRole, Qt::AccessibleTextRole});
        });
    }
    connect(&m_viewModel.analysisQueue(), &AnalysisQueue::changed, this, [this] {
        emitAllChanged({QueueStateRole, Qt::AccessibleTextRole});
    });
}

StartupListModel::~StartupListModel() = default;

int StartupListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    if (parent.isValid()) {
        return 0;
    }
    return startupCount();
}

const Startup* StartupListModel::startupAt(int row) const
{
    return row >= 0 && row < startupCount() ? &m_startups.at(row) : nullptr;
}

Qt::ItemFlags StartupListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsSelectable;
}

QVariant StartupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Startup* startup = startupAt(index.row());
    if (!startup) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return BidiIsolation::isolate(startup->name);
    case Qt::AccessibleTextRole: {
        // Built from this model's own roles, so it names the same star, queue and saved-analysis
        // marks the row shows, joined by the separator.
        QString text = RowFormatting::accessibleText(*startup);
        if (data(index, IsStarredRole).toBool()) {
            text = tr("%1，已关注").arg(text);
        }
        const QString separator
            = QCoreApplication::translate("StartupListView", "，", "between the parts of a row read aloud");
        if (const QVariant mark = data(index, QueueStateRole); mark.isValid()) {
            text += separator
                + RowFormatting::queueMarkText(static_cast<RowFormatting::QueueMark>(mark.toInt()));
        }
        if (data(index, HasAnalysisRole).toBool()) {
            text += separator + RowFormatting::savedAnalysisText();
        }
        return text;
    }
    case SlugRole:
        return startup->slug;
    case PositionLabelRole:
        return RowFormatting::positionLabel(index.row());
    case GrowthBadgeRole:
        if (const std::optional<FigureFormatting::GrowthText> growth
            = FigureFormatting::growthText(startup->growth30d)) {
            return growth->text;
        }
        return {};
    case GrowthToneRole:
        if (const std::optional<FigureFormatting::GrowthText> growth
            = FigureFormatting::growthText(startup->growth30d)) {
            return static_cast<int>(growth->tone);
        }
        return {};
    case RevenueLineRole:
        return RowFormatting::revenueLine(startup->revenue.last30Days);
    case IconRole:
        // A startup with no icon gives an invalid QVariant.
        return startup->icon ? QVariant(*startup->icon) : QVariant();
    case IsSelectedRole:
        return isSelected(*startup);
    case IsStarredRole:
        // False whenever there is no library.
        return m_viewModel.library() && m_viewModel.library()->isStarred(startup->slug);
    case QueueStateRole:
        if (const std::optional<RowFormatting::QueueMark> mark
            = RowFormatting::queueMark(m_viewModel.analysisQueue().stateOf(startup->slug))) {
            return static_cast<int>(*mark);
        }
        return {};
    case HasAnalysisRole:
        return m_analysed && m_analysed->contains(startup->slug);
    default:
        return {};
    }
}

bool StartupListModel::isSelected(const Startup& startup) const
{
    return m_selectionSlug && *m_selectionSlug == startup.slug;
}

void StartupListModel::setSelectionSlug(const std::optional<QString>& slug)
{
    // Setting the same slug again, or nullopt over nullopt, emits nothing.
    if (m_selectionSlug == slug) {
        return;
    }
    // The old slug is copied before the member is overwritten. Going from "a" to "b" repaints the
    // rows of both; going to nullopt repaints only the old rows.
    const std::optional<QString> previous = m_selectionSlug;
    m_selectionSlug = slug;
    if (previous) {
        emitSelectedChanged(*previous);
    }
    if (slug) {
        emitSelectedChanged(*slug);
    }
}

void StartupListModel::emitSelectedChanged(const QString& slug)
{
    emitChanged(slug, IsSelectedRole);
}

void StartupListModel::emitChanged(const QString& slug, int role)
{
    // A slug may be listed twice (pages that shifted between requests): every such row changes.
    for (int row = 0; row < startupCount(); ++row) {
        if (m_startups.at(row).slug == slug) {
            const QModelIndex changed = index(row);
            emit dataChanged(changed, changed, {role});
        }
    }
}

void StartupListModel::emitAllChanged(const QList<int>& roles)
{
    // An empty list would make the range invalid, so nothing is emitted then.
    if (startupCount() > 0) {
        emit dataChanged(index(0), index(startupCount() - 1), roles);
    }
}

void StartupListModel::takeStartups()
{
    const QList<Startup>& next = m_viewModel.startups();
    const int before = startupCount();
    const auto after = static_cast<int>(next.size());

    // A next page keeps every row already listed: only the new ones are inserted.
    const bool isAppend
        = after >= before && std::equal(m_startups.cbegin(), m_startups.cend(), next.cbegin());
    if (isAppend) {
        if (after > before) {
            beginInsertRows({}, before, after - 1);
            m_startups = next;
            endInsertRows();
        } else {
            m_startups = next;
        }
        return;
    }
    // Reached only with rows before, since an empty list replaced by an empty one counts as an
    // append above, so the removal range is never empty.
    if (after == 0) {
        beginRemoveRows({}, 0, before - 1);
        m_startups.clear();
        endRemoveRows();
        return;
    }
    // Another list altogether (a lookup's result): the rows are new.
    beginResetModel();
    m_startups = next;
    endResetModel();
}
