#pragma once

#include "analysis/InstalledModel.h"
#include "analysis/ModelCapabilities.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>
#include <utility>

class AppSettings;
class OllamaManager;

// What the configured model server offers: its models with their sizes and what the configured
// model can do, both kept per server. The server is asked again once a change of its address or of the
// model's name has settled, and at once when told to. Requests of one kind may overlap (a slow
// server, then another): only the newest one's answer is taken.
class ModelCatalogue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelCatalogue)

public:
    // A setting typed into a field changes once per keystroke; ask once the typing pauses.
    static constexpr std::chrono::milliseconds settleDelay {400};

    ModelCatalogue(OllamaManager& ollama, AppSettings& settings, QObject* parent = nullptr);

    // The models the configured server listed when last asked; empty when it could not be asked.
    QStringList modelNames() const;
    // The same models with their sizes, in the server's order.
    InstalledModels models() const;
    // What the configured server said of `model` when last asked, if it answered.
    std::optional<ModelCapabilities> capabilities(const QString& model) const;
    std::optional<ModelCapabilities> capabilities(const QUrl& server, const QString& model) const;

    // Asks the configured server about both now rather than once a change has settled.
    void refresh();

signals:
    // The newest request for the models ended, with models or without.
    void modelNamesUpdated();
    // The newest request about the configured model ended, with an answer or without.
    void capabilitiesUpdated();

private:
    QUrl configuredServer() const;
    void fetchModelNames();
    void fetchCapabilities();

    OllamaManager& m_ollama;
    AppSettings& m_settings;
    QTimer m_namesSettle;
    QTimer m_capabilitiesSettle;
    quint64 m_newestNamesRequest = 0;
    quint64 m_newestCapabilitiesRequest = 0;
    QHash<QUrl, InstalledModels> m_models; // by server
    QHash<std::pair<QUrl, QString>, ModelCapabilities> m_capabilities; // by server and model
};
