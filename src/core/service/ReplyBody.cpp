#include "service/ReplyBody.h"

#include <QNetworkReply>

ReplyBody::ReplyBody(qint64 limit)
    : m_limit(limit)
{ }

void ReplyBody::bound(QNetworkReply& reply)
{
    reply.setReadBufferSize(readAhead);
}

bool ReplyBody::take(QNetworkReply& reply)
{
    if (m_tooLarge) {
        return false;
    }
    const qint64 available = reply.bytesAvailable();
    if (m_bytes.size() + available > m_limit) {
        m_tooLarge = true;
        m_bytes.clear();
        return false;
    }
    m_bytes += reply.read(available);
    return true;
}
