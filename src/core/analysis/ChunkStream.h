#pragma once

#include "analysis/GenerateLine.h"
#include "analysis/HttpResponseReader.h"
#include "analysis/LineSplitter.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>

class QTcpSocket;

// One streamed generate request: chunks in order, then exactly one of finished() or failed().
// Signals come from the event loop, never from the call that created the stream, so a consumer
// connecting right after creation misses nothing. Destroying the stream closes the connection and
// silences it; the consumer may do so at any time, from inside its own slots too. The stream holds
// nothing of the manager that made it and runs on if the manager goes first.
//
// A 2xx answer is read as the stream; any other status fails it, with the server's own error
// message when its body carries one.
//
// The answer is read straight off the socket: QNetworkAccessManager hands each HTTP chunk over from
// its own thread as a separate event, and a model's answer is one small chunk per line, which made
// that hand-over cost more than all of our reading and parsing together.
class ChunkStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChunkStream)

public:
    ~ChunkStream() override;

signals:
    void chunkReceived(const QString& chunk);
    void finished();
    void failed(const QString& error);

private:
    friend class OllamaManager;

    ChunkStream() = default;
    void start(const QUrl& url, const QByteArray& request, const QNetworkProxy& proxy,
        std::chrono::milliseconds idleTimeout);
    void failLater(const QString& error);

    void sendRequest();
    void readAvailable();
    void connectionClosed();
    void socketFailed();
    // Emits the lines parsed so far; false once the stream has ended or the consumer destroyed it.
    bool deliver();
    void deliverLastLine();
    bool isErrorStatus() const;
    void failWithStatus();
    void releaseSocket();
    void end(const QString* error);

    QTcpSocket* m_socket = nullptr;
    QByteArray m_request;
    QTimer m_idleTimer;
    HttpResponseReader m_response;
    LineSplitter m_splitter;
    QByteArray m_body;
    QList<GenerateLine> m_parsed;
    static constexpr qsizetype maxErrorBody = qsizetype(64) * 1024;
    QByteArray m_errorBody; // the body of a non-2xx answer, up to maxErrorBody
    QStringList m_certificateProblems;
    bool m_ended = false;
    bool m_starting = false;
};
