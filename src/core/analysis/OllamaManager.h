#pragma once

#include "analysis/ChunkStream.h"
#include "service/FetchResult.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class QNetworkAccessManager;

// Client of the Ollama server. The application owns one and passes it on. It keeps nothing of
// the calls it starts: streams and model-list requests run on if it is destroyed first.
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
    [[nodiscard]] std::unique_ptr<ChunkStream> generateStream(const QString& prompt, const QString& model);

    // The names of the models the server has, in the server's order. Reports through onDone
    // exactly once, on a later event-loop turn, and never after `context` has been destroyed (a
    // request whose context goes away is aborted). Without a context the manager is the context.
    void fetchModelNames(const QObject* context, std::function<void(const FetchResult<QStringList>&)> onDone);

private:
    QNetworkAccessManager& m_network;
    QUrl m_baseUrl;
    std::chrono::milliseconds m_idleTimeout {std::chrono::seconds(60)};
};
