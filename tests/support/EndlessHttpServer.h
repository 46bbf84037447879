#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <atomic>
#include <thread>

// An HTTP server on 127.0.0.1 that answers its first request with `head` and then `piece` over and
// over, as fast as the client takes it, until the client lets go. It runs on a thread of its own,
// so it keeps sending while the test's event loop is busy, and it writes only what the socket
// accepts: what it holds itself stays small, and bytesSent() is what the client's side could read.
class EndlessHttpServer final
{
public:
    EndlessHttpServer(QByteArray head, QByteArray piece);
    ~EndlessHttpServer();
    EndlessHttpServer(const EndlessHttpServer&) = delete;
    EndlessHttpServer& operator=(const EndlessHttpServer&) = delete;

    QUrl url() const;
    // Body bytes the kernel took from the server so far.
    qint64 bytesSent() const { return m_sent.load(); }
    // The client closed or reset the connection.
    bool isDone() const { return m_done.load(); }

    // Once the first megabyte is out, holds the calling thread's event loop for `ms` (a window
    // busy laying out a long page, say) while the body keeps pouring in.
    void blockEventLoopOnceFlowing(QObject* context, int ms);

private:
    void serve();

    QByteArray m_head;
    QByteArray m_piece;
    std::atomic<quint16> m_port {0};
    std::atomic<qint64> m_sent {0};
    std::atomic<bool> m_done {false};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};
