#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QThread>

#include <chrono>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP server on its own thread, so that serving costs the measured event loop nothing.
// It answers every request with the same bytes, as fast as the socket takes them, then closes the
// connection. With a held answer it writes `opening` at once, keeps the connection until release(),
// then writes `rest` and closes: a benchmark can get everything ready before the flood starts. A
// paced release writes pieces at a given rate instead, as a model writes its answer.
class StreamServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StreamServer)

public:
    explicit StreamServer(QByteArray response);
    StreamServer(QByteArray opening, QByteArray rest);
    ~StreamServer() override;

    quint16 port() const { return m_port; }

    // Sends the rest of a held answer on the connection that waits for it (callable from any thread).
    void release();
    // Sends `pieces` on the connection that waits, `perSecond` of them a second on average, then
    // closes it (callable from any thread).
    void releasePaced(const QList<QByteArray>& pieces, int perSecond);

    // The processor time the server's thread has used, for benchmarks that measure their own.
    std::chrono::nanoseconds cpuTime() const;

private:
    StreamServer(QByteArray opening, QByteArray rest, bool holds);

    QThread m_thread;
    QObject* m_context; // lives on m_thread
    QByteArray m_opening;
    QByteArray m_rest;
    bool m_holds;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_waiting = nullptr;
    quint16 m_port = 0;
};
