/*
 * Serves held HTTP answers from a loopback server on a private thread. The constructor moves the
 * context object onto m_thread, starts it and blocks until listen() has chosen the port. Each
 * connection buffers its request until the head and announced body have arrived, then receives
 * m_opening at once and is parked in m_waiting. release() queues writing m_rest and closing on the
 * server thread.
 */
#include "FloodServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace {

// Complete once the head is in and as many body bytes as it announced.
bool requestComplete(const QByteArray& received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return false;
    }
    qsizetype length = 0;
    for (const QByteArray& header : received.first(headEnd).split('\n')) {
        const qsizetype colon = header.indexOf(':');
        if (colon > 0 && header.first(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0) {
            length = header.sliced(colon + 1).trimmed().toLongLong();
        }
    }
    // For example, with the blank line at index 100 and Content-Length 20, the request is complete
    // at 124 bytes.
    return received.size() >= headEnd + 4 + length;
}

} // namespace

FloodServer::FloodServer(QByteArray opening, QByteArray rest)
    : m_context(new QObject)
    , m_opening(std::move(opening))
    , m_rest(std::move(rest))
{
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                    auto received = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                        received->append(socket->readAll());
                        if (!requestComplete(*received)) {
                            return;
                        }
                        // Later bytes on the socket can no longer set off a second answer.
                        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                        socket->write(m_opening);
                        // A later completed request takes the place of an earlier one in
                        // m_waiting.
                        m_waiting = socket;
                    });
                    // Sockets are freed on the server thread once closed, whichever side closed
                    // them.
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

FloodServer::~FloodServer()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            // Server and context are deleted on their own thread, and the call blocks until they
            // are gone before the thread stops.
            delete m_server;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FloodServer::release()
{
    QMetaObject::invokeMethod(m_context, [this] {
        // std::exchange clears m_waiting, so a repeated release() writes nothing.
        if (QTcpSocket* socket = std::exchange(m_waiting, nullptr)) {
            socket->write(m_rest);
            socket->disconnectFromHost();
        }
    });
}
