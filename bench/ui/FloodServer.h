#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

class QTcpServer;
class QTcpSocket;

// A loopback HTTP server on its own thread for one request at a time: it answers with `opening`
// at once, holds the connection until release(), then writes `rest` as fast as the socket takes
// it and closes.
class FloodServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloodServer)

public:
    FloodServer(QByteArray opening, QByteArray rest);
    ~FloodServer() override;

    quint16 port() const { return m_port; }

    // Sends the rest of the answer on the connection that is waiting (callable from any thread).
    void release();

private:
    QThread m_thread;
    QObject* m_context; // lives on m_thread
    QByteArray m_opening;
    QByteArray m_rest;
    QTcpServer* m_server = nullptr;
    QTcpSocket* m_waiting = nullptr;
    quint16 m_port = 0;
};
