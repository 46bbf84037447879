#include "analysis/ModelCatalogue.h"

#include "analysis/OllamaManager.h"
#include "settings/AppSettings.h"

namespace {

// Numbers a new request of one kind and wraps the handling of its answer so that it runs only
// while no newer request of that kind has started: an older answer may arrive after a newer one.
// `newest` outlives the answer, which never comes after its context is gone.
template<class Take>
auto newestOnly(quint64& newest, Take take)
{
    const quint64 request = ++newest;
    return [&newest, request, take = std::move(take)](const auto& result) {
        if (request == newest) {
            take(result);
        }
    };
}

} // namespace

ModelCatalogue::ModelCatalogue(OllamaManager& ollama, AppSettings& settings, QObject* parent)
    : QObject(parent)
    , m_ollama(ollama)
    , m_settings(settings)
{
    for (QTimer* settle : {&m_namesSettle, &m_capabilitiesSettle}) {
        settle->setSingleShot(true);
        settle->setInterval(settleDelay);
    }
    connect(&m_namesSettle, &QTimer::timeout, this, &ModelCatalogue::fetchModelNames);
    connect(&m_capabilitiesSettle, &QTimer::timeout, this, &ModelCatalogue::fetchCapabilities);
    connect(&m_settings, &AppSettings::ollamaBaseURLChanged, this, [this] {
        m_namesSettle.start();
        m_capabilitiesSettle.start();
    });
    connect(
        &m_settings, &AppSettings::ollamaModelNameChanged, this, [this] { m_capabilitiesSettle.start(); });
}

QStringList ModelCatalogue::modelNames() const
{
    QStringList names;
    for (const InstalledModel& model : models()) {
        names.append(model.name);
    }
    return names;
}

InstalledModels ModelCatalogue::models() const
{
    return m_models.value(configuredServer());
}

std::optional<ModelCapabilities> ModelCatalogue::capabilities(const QString& model) const
{
    return capabilities(configuredServer(), model);
}

std::optional<ModelCapabilities> ModelCatalogue::capabilities(const QUrl& server, const QString& model) const
{
    const auto found = m_capabilities.constFind(std::pair(server, model));
    return found == m_capabilities.cend() ? std::nullopt : std::optional(*found);
}

void ModelCatalogue::refresh()
{
    fetchModelNames();
    fetchCapabilities();
}

QUrl ModelCatalogue::configuredServer() const
{
    return QUrl(m_settings.ollamaBaseURL());
}

void ModelCatalogue::fetchModelNames()
{
    m_namesSettle.stop();
    const QUrl server = configuredServer();
    m_ollama.setBaseUrl(server);
    m_ollama.fetchModels(
        this, newestOnly(m_newestNamesRequest, [this, server](const FetchResult<InstalledModels>& result) {
            // A server that cannot be reached has nothing to offer; a name may still be typed.
            if (result.ok()) {
                m_models.insert(server, result.value());
            } else {
                m_models.remove(server);
            }
            emit modelNamesUpdated();
        }));
}

void ModelCatalogue::fetchCapabilities()
{
    m_capabilitiesSettle.stop();
    const QUrl server = configuredServer();
    const QString model = m_settings.ollamaModelName();
    m_ollama.setBaseUrl(server);
    m_ollama.fetchModelCapabilities(model, this,
        newestOnly(m_newestCapabilitiesRequest,
            [this, key = std::pair(server, model)](const FetchResult<ModelCapabilities>& result) {
                // Without an answer nothing is known rather than something old.
                if (result.ok()) {
                    m_capabilities.insert(key, result.value());
                } else {
                    m_capabilities.remove(key);
                }
                emit capabilitiesUpdated();
            }));
}
