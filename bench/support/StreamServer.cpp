#include "StreamServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <utility>

namespace {

// Complete once the head is in and as many body bytes as it announced.
bool requestComplete(const QByteArray& received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    qsizetype length = 0;
    for (const QByteArray& header : received.first(headEnd).split('\n')) {
        const qsizetype colon = header.indexOf(':');
        if (colon > 0 && header.first(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            length = header.sliced(colon + 1).trimmed().toLongLong();
    }
    return received.size() >= headEnd + 4 + length;
}

} // namespace

StreamServer::StreamServer(QByteArray response)
    : StreamServer(std::move(response), QByteArray(), false)
{ }

StreamServer::StreamServer(QByteArray opening, QByteArray rest)
    : StreamServer(std::move(opening), std::move(rest), true)
{ }

StreamServer::StreamServer(QByteArray opening, QByteArray rest, bool holds)
    : m_context(new QObject)
    , m_opening(std::move(opening))
    , m_rest(std::move(rest))
    , m_holds(holds)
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
                        if (!requestComplete(*received))
                            return;
                        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                        received->clear();
                        socket->write(m_opening);
                        if (m_holds) {
                            m_waiting = socket;
                        } else {
                            socket->disconnectFromHost();
                        }
                    });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

StreamServer::~StreamServer()
{
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            delete m_server;
            delete m_context;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void StreamServer::release()
{
    QMetaObject::invokeMethod(m_context, [this] {
        if (QTcpSocket* socket = std::exchange(m_waiting, nullptr)) {
            socket->write(m_rest);
            socket->disconnectFromHost();
        }
    });
}
