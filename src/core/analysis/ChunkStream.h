#pragma once

#include "analysis/LineSplitter.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkReply;

// One streamed generate request: chunks in order, then exactly one of finished() or failed().
// Signals come from the event loop, never from the call that created the stream, so a consumer
// connecting right after creation misses nothing. Destroying the stream aborts the request and
// silences it; the consumer may do so at any time, from inside its own slots too.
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
    void start(QNetworkReply* reply);
    void failLater(const QString& error);
    void cancel(); // ends without a signal

    void readAvailable();
    void replyFinished();
    // False once the stream has ended or the consumer destroyed it.
    bool deliver(const QList<QByteArray>& lines);
    void releaseReply();
    void end(const QString* error);

    QPointer<QNetworkReply> m_reply;
    LineSplitter m_splitter;
    QList<QByteArray> m_lines;
    bool m_ended = false;
};
