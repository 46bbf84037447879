#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

class QTcpServer;

// A loopback HTTP server on its own thread that answers every request with the same bytes, as
// fast as the socket takes them, then closes the connection.
class StreamServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StreamServer)

public:
    explicit StreamServer(QByteArray response);
    ~StreamServer() override;

    quint16 port() const { return m_port; }

private:
    QThread m_thread;
    QObject* m_context; // lives on m_thread
    QByteArray m_response;
    QTcpServer* m_server = nullptr;
    quint16 m_port = 0;
};
