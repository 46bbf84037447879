#include "settings/ModelChoices.h"

#include <algorithm>

using namespace Qt::StringLiterals;

ModelChoices::ModelChoices(QObject* parent)
    : QAbstractListModel(parent)
{ }

void ModelChoices::setModels(const InstalledModels& models, const QLocale& locale)
{
    beginResetModel();
    m_models = models;
    m_locale = locale;
    m_nameWidth = 0;
    for (const InstalledModel& model : m_models) {
        m_nameWidth = std::max(m_nameWidth, model.name.size());
    }
    endResetModel();
}

QString ModelChoices::shownText(const InstalledModel& model, qsizetype nameWidth, const QLocale& locale)
{
    if (!model.size) {
        return model.name;
    }
    return model.name.leftJustified(nameWidth) + u"  "_s
        + locale.formattedDataSize(*model.size, 1, QLocale::DataSizeSIFormat);
}

int ModelChoices::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_models.size());
}

QVariant ModelChoices::data(const QModelIndex& index, int role) const
{
    // A combo box asks for the text of no row when nothing is chosen.
    if (!index.isValid() || index.row() >= m_models.size()) {
        return {};
    }
    const InstalledModel& model = m_models.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shownText(model, m_nameWidth, m_locale);
    case Qt::EditRole:
        return model.name;
    default:
        return {};
    }
}
