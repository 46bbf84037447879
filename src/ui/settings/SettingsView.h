#pragma once

#include <QStringList>
#include <QWidget>

class AppSettings;
class ModelCatalogue;
class ModelSection;
class QScrollArea;

// The content of the settings window: the API key, the model with its options, the analysis and
// interface languages and the server addresses, one section each. Every edit is stored at once;
// every control follows changes made elsewhere. The model field offers the names of the models
// installed on the configured server, asked for whenever the window opens.
class SettingsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsView)

public:
    SettingsView(AppSettings& settings, ModelCatalogue& catalogue, QWidget* parent = nullptr);

    static constexpr int fixedWidth = 500;
    static constexpr int fixedHeight = 580;

    // The model names last fetched from the server; empty when it could not be reached.
    QStringList modelNames() const;

signals:
    // A model-list request ended, with names or without.
    void modelNamesUpdated();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void retranslate();

    ModelCatalogue& m_catalogue;
    ModelSection* m_model = nullptr;
    QScrollArea* m_scroll = nullptr;
};
