#pragma once

#include <QList>
#include <QString>

#include <optional>

// One model a model server has, as its list of models names it.
struct InstalledModel
{
    QString name;
    std::optional<qint64> size; // of its files, in bytes, when the server says

    friend bool operator==(const InstalledModel&, const InstalledModel&) = default;
};

using InstalledModels = QList<InstalledModel>;
