#pragma once

#include <QByteArray>
#include <QtGlobal>

class QNetworkReply;

// A reply's body collected as it arrives, up to a limit. Qt's network thread reads a reply's
// socket on its own and hands what it read to this thread; left alone it reads as fast as a server
// sends, whatever this thread does with it. Bounded here, it runs at most `readAhead` bytes ahead
// of what was taken, so an endless body costs the limit and a little more, never the rest.
class ReplyBody final
{
public:
    static constexpr qint64 readAhead = qint64(256) * 1024;

    explicit ReplyBody(qint64 limit);

    // Call once, before the event loop runs again.
    static void bound(QNetworkReply& reply);

    // Takes what the reply holds; false once the body is over the limit (the caller ends the reply).
    bool take(QNetworkReply& reply);

    bool isTooLarge() const { return m_tooLarge; }
    const QByteArray& bytes() const { return m_bytes; }

private:
    qint64 m_limit;
    QByteArray m_bytes;
    bool m_tooLarge = false;
};
