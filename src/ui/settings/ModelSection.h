#pragma once

#include "settings/SectionCard.h"

#include <QStringList>

class AppSettings;
class ModelCatalogue;
class FieldHeading;
class ModelNameBox;
class QLabel;

// The settings window's model: its name, typed or picked from the models the configured server
// has, a reminder to match the server's own name, and the model's options.
class ModelSection final : public SectionCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelSection)

public:
    ModelSection(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent = nullptr);

    // The names the field offers: the server's when last asked; empty when it could not be.
    QStringList modelNames() const;

signals:
    // The offered names were replaced by what the server answered, with names or without.
    void modelNamesUpdated();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    AppSettings& m_settings;
    FieldHeading* m_heading = nullptr;
    ModelNameBox* m_nameBox = nullptr;
    QLabel* m_note = nullptr;
};
