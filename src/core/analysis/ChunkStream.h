#pragma once

#include "analysis/GenerateLine.h"
#include "analysis/GenerateStatistics.h"
#include "analysis/HttpResponseReader.h"
#include "analysis/LineSplitter.h"
#include "analysis/StreamError.h"
#include "analysis/ThinkTagSplitter.h"

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>

class QTcpSocket;

// One streamed generate request: pieces of the answer and of the model's reasoning in order, the
// final statistics if the server sends them, then exactly one of finished() or failed(). Signals
// come from the event loop, never from the call that created the stream, so a consumer connecting
// right after creation misses nothing. Destroying the stream closes the connection and silences
// it; the consumer may do so at any time, from inside its own slots too. The stream holds nothing
// of the manager that made it and runs on if the manager goes first.
//
// The reasoning comes apart from the answer: from the lines' "thinking" member, and from a
// "<think>" block at the start of the answer text. Only non-empty pieces are signalled.
//
// A 2xx answer is read as the stream; any other status fails it, with the server's own error
// message when its body carries one. It fails too when no line arrives for the idle timeout, and
// when a line or the whole text outgrows its bound; what came before stays delivered.
//
// The answer is read straight off the socket: QNetworkAccessManager hands each HTTP chunk over from
// its own thread as a separate event, and a model's answer is one small chunk per line, which made
// that hand-over cost more than all of our reading and parsing together.
class ChunkStream final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChunkStream)

public:
    // Bounds on what one answer may make the client hold.
    static constexpr qsizetype maxLineSize = qsizetype(4) * 1024 * 1024; // bytes of one line
    static constexpr qsizetype maxTextSize = qsizetype(16) * 1024 * 1024; // answer and reasoning

    // Connects to `url` and sends the request bytes (an HTTP request made by the model client).
    [[nodiscard]] static std::unique_ptr<ChunkStream> open(const QUrl& url, const QByteArray& request,
        const QNetworkProxy& proxy, std::chrono::milliseconds idleTimeout);
    // A stream that fails with `error` without a request.
    [[nodiscard]] static std::unique_ptr<ChunkStream> failing(const StreamError& error);

    ~ChunkStream() override;

signals:
    // The request is on its way: the server is connected and now loads the model if it must.
    void requestSent();
    void chunkReceived(const QString& chunk);
    void thinkingReceived(const QString& thinking);
    void statisticsReceived(const GenerateStatistics& statistics);
    void finished();
    void failed(const StreamError& error);

private:
    ChunkStream() = default;
    void start(const QUrl& url, const QByteArray& request, const QNetworkProxy& proxy,
        std::chrono::milliseconds idleTimeout);
    void failLater(const StreamError& error);

    void sendRequest();
    void readAvailable();
    void connectionClosed();
    void socketFailed();
    // Emits the lines parsed so far; false once the stream has ended or the consumer destroyed it.
    bool deliver();
    bool deliverText(const QString& answer, const QString& reasoning);
    void deliverLastLine();
    bool isErrorStatus() const;
    void failWithStatus();
    void fail(StreamError::Kind kind, const QString& message);
    void releaseSocket();
    // Delivers what the think-tag splitter still holds, then ends the stream.
    void end(const StreamError* error);

    QTcpSocket* m_socket = nullptr;
    QByteArray m_request;
    QTimer m_idleTimer;
    HttpResponseReader m_response;
    LineSplitter m_splitter {maxLineSize};
    ThinkTagSplitter m_thinkTags;
    qsizetype m_textSize = 0;
    QByteArray m_body;
    QList<GenerateLine> m_parsed;
    static constexpr qsizetype maxErrorBody = qsizetype(64) * 1024;
    QByteArray m_errorBody; // the body of a non-2xx answer, up to maxErrorBody
    QStringList m_certificateProblems;
    bool m_requestSent = false;
    bool m_ended = false;
    bool m_starting = false;
};
