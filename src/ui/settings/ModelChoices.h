#pragma once

#include "analysis/InstalledModel.h"

#include <QAbstractListModel>
#include <QLocale>

// The models a server has, as a list to choose from: each row shows the name and the size, and
// edits as the name alone, so that a combo box or completer that takes a row writes only the name.
class ModelChoices final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelChoices)

public:
    explicit ModelChoices(QObject* parent = nullptr);

    void setModels(const InstalledModels& models, const QLocale& locale);
    const InstalledModels& models() const { return m_models; }

    // "qwen3:8b  5.2 GB": the name, padded to the longest one so that the sizes line up in a
    // fixed-pitch font, then the size as the server's own tools write it (powers of 1000).
    static QString shownText(const InstalledModel& model, qsizetype nameWidth, const QLocale& locale);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    InstalledModels m_models;
    QLocale m_locale;
    qsizetype m_nameWidth = 0;
};
