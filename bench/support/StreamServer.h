#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP server on its own thread, so that serving costs the measured event loop nothing.
// It answers every request with the same bytes, as fast as the socket takes them, then closes the
// connection. With a held answer it writes `opening` at once, keeps the connection until release(),
// then writes `rest` and closes: a benchmark can get everything ready before the flood starts.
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
