#include "EndlessHttpServer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Waits up to 50 ms for `events` on `fd`; false on a timeout.
bool ready(int fd, short events)
{
    pollfd one {fd, events, 0};
    return ::poll(&one, 1, 50) > 0;
}

} // namespace

EndlessHttpServer::EndlessHttpServer(QByteArray head, QByteArray piece)
    : m_head(std::move(head))
    , m_piece(std::move(piece))
    , m_thread([this] { serve(); })
{
    while (m_port.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

EndlessHttpServer::~EndlessHttpServer()
{
    m_stop = true;
    m_thread.join();
}

QUrl EndlessHttpServer::url() const
{
    return QUrl(u"http://127.0.0.1:"_s + QString::number(m_port.load()));
}

void EndlessHttpServer::blockEventLoopOnceFlowing(QObject* context, int ms)
{
    auto* poll = new QTimer(context);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, context, [this, poll, ms] {
        if (bytesSent() > (qint64(1) << 20)) {
            poll->deleteLater();
            poll->stop();
            QElapsedTimer busy;
            busy.start();
            while (busy.elapsed() < ms) { }
        }
    });
    poll->start();
}

void EndlessHttpServer::serve()
{
    // Plain blocking sockets on a thread of its own: the kernel decides how fast it may send, as
    // for a server in another process, and nothing here waits on the test's event loop.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API takes its addresses so.
    auto* generic = reinterpret_cast<sockaddr*>(&address);
    if (listener < 0 || ::bind(listener, generic, length) != 0 || ::listen(listener, 1) != 0
        || ::getsockname(listener, generic, &length) != 0) {
        // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
        m_done = true;
        m_port = 1;
        return;
    }
    m_port = ntohs(address.sin_port);
    while (!m_stop && !ready(listener, POLLIN)) { }
    const int client = m_stop ? -1 : ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (client < 0) {
        m_done = true;
        return;
    }
    QByteArray request;
    char buffer[4096];
    while (!m_stop && !request.contains("\r\n\r\n")) {
        if (!ready(client, POLLIN)) {
            continue;
        }
        const ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
        if (got <= 0) {
            break;
        }
        request.append(buffer, got);
    }
    bool open = ::send(client, m_head.constData(), size_t(m_head.size()), MSG_NOSIGNAL) == m_head.size();
    while (open && !m_stop) {
        if (!ready(client, POLLOUT)) {
            continue;
        }
        const ssize_t sent
            = ::send(client, m_piece.constData(), size_t(m_piece.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            m_sent += sent;
        } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            open = false;
        }
    }
    m_done = true;
    ::close(client);
}
