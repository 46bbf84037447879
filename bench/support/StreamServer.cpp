/*
 * Runs a loopback HTTP responder on a private thread. The constructor moves a context object onto
 * m_thread, starts the thread and blocks until the server listens there, so port() is valid once
 * construction returns. Each connection buffers its request until requestComplete() sees the head
 * and announced body, then gets m_opening; a plain server closes at once, a holding one parks the
 * socket in m_waiting. release() and releasePaced() queue their work on the context object, so
 * m_waiting is read and written only on the server thread.
 */
#include "StreamServer.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>

namespace {

// Complete once the head is in and as many body bytes as it announced.
bool requestComplete(const QByteArray& received)
{
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // A request without Content-Length counts as having no body, as a GET does.
    qsizetype length = 0;
    for (const QByteArray& header : received.first(headEnd).split('\n')) {
        const qsizetype colon = header.indexOf(':');
        // Header names match in any case; trimmed() also drops the \r each line keeps after
        // splitting on '\n'.
        if (colon > 0 && header.first(colon).trimmed().compare("content-length", Qt::CaseInsensitive) == 0)
            length = header.sliced(colon + 1).trimmed().toLongLong();
    }
    // For example, with the blank line at index 100 and Content-Length 20, the request is complete
    // once 124 bytes are in (100, plus 4 for "\r\n\r\n", plus 20).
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
    // The context must belong to m_thread before the queued lambda runs, so that the server and
    // its sockets are created there; the blocking call makes the constructor wait until m_port is
    // set.
    m_context->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_context,
        [this] {
            m_server = new QTcpServer;
            // Port 0 lets the system choose a free port, which serverPort() then reads.
            m_server->listen(QHostAddress::LocalHost, 0);
            m_port = m_server->serverPort();
            QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] {
                // One newConnection signal can stand for several connections, so all pending ones
                // are taken.
                while (QTcpSocket* socket = m_server->nextPendingConnection()) {
                    auto received = std::make_shared<QByteArray>();
                    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
                        received->append(socket->readAll());
                        if (!requestComplete(*received))
                            return;
                        // Without this, later bytes on the same socket would set off a second
                        // answer.
                        QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
                        received->clear();
                        socket->write(m_opening);
                        if (m_holds) {
                            // Only one held socket is kept; a later held request takes its place.
                            m_waiting = socket;
                        } else {
                            socket->disconnectFromHost();
                        }
                    });
                    // Each socket is freed on the server thread once it closes, whichever side
                    // closed it.
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        },
        Qt::BlockingQueuedConnection);
}

StreamServer::~StreamServer()
{
    // The server and context are deleted on the thread that owns them, and the call blocks so both
    // are gone before the thread stops.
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
        // std::exchange clears m_waiting, so a second release(), or one with nothing waiting,
        // writes nothing.
        if (QTcpSocket* socket = std::exchange(m_waiting, nullptr)) {
            socket->write(m_rest);
            socket->disconnectFromHost();
        }
    });
}

void StreamServer::releasePaced(const QList<QByteArray>& pieces, int perSecond)
{
    QMetaObject::invokeMethod(m_context, [this, pieces, perSecond] {
        QTcpSocket* socket = std::exchange(m_waiting, nullptr);
        if (!socket) {
            return;
        }
        // Each tick writes the pieces whose time has come: the rate holds on average even when
        // the timer is late.
        auto* tick = new QTimer(socket);
        tick->setTimerType(Qt::PreciseTimer);
        auto clock = std::make_shared<QElapsedTimer>();
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(tick, &QTimer::timeout, socket, [socket, tick, pieces, perSecond, clock, sent] {
            // For example, at 100 pieces a second with 25 ms elapsed: 25,000,000 × 100 / 1e9 = 2,
            // plus 1 gives 3 due. The first piece goes out on the first tick, and a late tick
            // catches up by sending several pieces at once.
            const qsizetype due = std::min(pieces.size(), clock->nsecsElapsed() * perSecond / 1000000000 + 1);
            QByteArray bytes;
            for (; *sent < due; ++*sent) {
                bytes += pieces.at(*sent);
            }
            socket->write(bytes);
            // The timer is a child of the socket, so it goes when the socket is deleted after it
            // closes.
            if (*sent == pieces.size()) {
                tick->stop();
                socket->disconnectFromHost();
            }
        });
        clock->start();
        // A 2 ms tick sends pieces one by one at up to 500 a second; above that, each tick sends
        // several.
        tick->start(2);
    });
}

std::chrono::nanoseconds StreamServer::cpuTime() const
{
    timespec spent {};
    // CLOCK_THREAD_CPUTIME_ID measures the calling thread, so the read must run on the server
    // thread; blocking lets the lambda fill the local spent.
    QMetaObject::invokeMethod(
        m_context, [&spent] { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent); },
        Qt::BlockingQueuedConnection);
    return std::chrono::seconds(spent.tv_sec) + std::chrono::nanoseconds(spent.tv_nsec);
}
