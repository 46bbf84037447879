#pragma once

#include "analysis/ChatRequest.h"
#include "analysis/ChunkStream.h"
#include "analysis/GenerateRequest.h"
#include "analysis/InstalledModel.h"
#include "analysis/ModelCapabilities.h"
#include "service/FetchResult.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

// Client of the Ollama server. The application owns one and passes it on. It keeps nothing of
// the calls it starts: streams and model requests run on if it is destroyed first. It remembers
// what each model can do, per server, for the run.
class OllamaManager final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OllamaManager)

public:
    explicit OllamaManager(QNetworkAccessManager& network, QObject* parent = nullptr);
    ~OllamaManager() override;

    void setBaseUrl(const QUrl& url);
    QUrl baseUrl() const { return m_baseUrl; }

    // Longest wait for data before the stream fails.
    void setIdleTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds idleTimeout() const { return m_idleTimeout; }

    // Sends the request at once; the stream's signals follow from the event loop.
    [[nodiscard]] std::unique_ptr<ChunkStream> generateStream(const GenerateRequest& request);
    [[nodiscard]] std::unique_ptr<ChunkStream> generateStream(const QString& prompt, const QString& model);
    // A conversation's next answer, from the chat endpoint; its stream reads as a generate one.
    [[nodiscard]] std::unique_ptr<ChunkStream> chatStream(const ChatRequest& request);

    // The names of the models the server has, in the server's order. Reports through onDone
    // exactly once, on a later event-loop turn, and never after `context` has been destroyed (a
    // request whose context goes away is aborted). Without a context the manager is the context.
    void fetchModelNames(const QObject* context, std::function<void(const FetchResult<QStringList>&)> onDone);
    // The models with their sizes (GET /api/tags), reported as fetchModelNames() does.
    void fetchModels(const QObject* context, std::function<void(const FetchResult<InstalledModels>&)> onDone);

    // What `model` on the server can do (POST /api/show), reported as fetchModelNames() does. An
    // answer replaces what was remembered for this server and model.
    void fetchModelCapabilities(const QString& model, const QObject* context,
        std::function<void(const FetchResult<ModelCapabilities>&)> onDone);
    // What the last answer said of `model` on the current server, if one came.
    std::optional<ModelCapabilities> cachedCapabilities(const QString& model) const;
    // Asks again next time (the server may have changed the model since).
    void forgetCapabilities(const QString& model);

private:
    QString cacheKey(const QString& model) const;
    std::unique_ptr<ChunkStream> openStream(const QString& path, const QByteArray& body) const;

    QNetworkAccessManager& m_network;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_idleTimeout {std::chrono::seconds(60)};
    QHash<QString, ModelCapabilities> m_capabilities; // by server and model
};
