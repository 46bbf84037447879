#pragma once

#include "analysis/InstalledModel.h"

#include <QComboBox>
#include <QStringList>

class AppSettings;
class ModelCatalogue;
class ModelChoices;
class QLineEdit;

// The model's name: free text, with a drop-down and completions of the models the configured
// server has, each shown with its size. The text is the value: picking a model writes its name
// only, and a list that changes (another server, a server that stops answering) never changes
// what is typed.
class ModelNameBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelNameBox)

public:
    ModelNameBox(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent = nullptr);

    QLineEdit& field() { return *m_field; }
    // The names offered: the server's when last asked; empty when it could not be.
    QStringList modelNames() const;

signals:
    // The offered models were replaced by what the server answered, with models or without.
    void modelNamesUpdated();

private:
    void showModels(const InstalledModels& models);
    // Points the list at the typed name when the server has a model of exactly that name.
    void pickTypedName();

    AppSettings& m_settings;
    QLineEdit* m_field;
    ModelChoices* m_choices;
};
