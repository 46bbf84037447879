/*
 * Parses an HTTP/1.x response bit by bit from bytes as they come off the socket and appends only
 * body bytes to the caller's buffer. feed runs a state machine: Head gathers header lines until a
 * blank one, parseHead takes the status and the body's framing, and the body states strip chunk
 * framing or count down a length. Bytes may split anywhere, since a partial line waits in
 * m_pending between calls. A failure records its message, drops partial data and makes later feeds
 * return at once.
 */
#include "analysis/HttpResponseReader.h"

#include <QList>

#include <algorithm>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Bounds on the whole head and on one line of the head, of a chunk size or of a trailer.
constexpr qsizetype maxHeadSize = qsizetype(64) * 1024;
constexpr qsizetype maxLineSize = qsizetype(8) * 1024;

// Accepts only digits after trimming, so "+5" or "1e3" fail. Rejecting a value above (max - 9) /
// 10 before multiplying keeps value * 10 + 9 within qint64.
bool parseDecimal(QByteArrayView text, qint64& value)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9' || value > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Chunk extensions after ';' are ignored: "1a;name=x" gives 26. The check against max >> 4 keeps
// value * 16 + 15 within qint64.
bool parseChunkSize(QByteArrayView line, qint64& value)
{
    const qsizetype extension = line.indexOf(';');
    if (extension >= 0)
        line = line.first(extension);
    line = line.trimmed();
    if (line.isEmpty())
        return false;
    value = 0;
    for (const char c : line) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (value > (std::numeric_limits<qint64>::max() >> 4))
            return false;
        value = value * 16 + digit;
    }
    return true;
}

} // namespace

// Once Failed, feed returns at once, so clearing the buffers drops every partial line and head.
void HttpResponseReader::fail(const QString& error)
{
    m_state = State::Failed;
    m_error = error;
    m_pending.clear();
    m_head.clear();
}

// A line found whole in bytes is a view into them, with no copy. A line split across calls is
// joined in m_pending and moved to m_line, which keeps it alive while line points into it. A
// trailing CR is dropped, so CRLF and a bare LF both end a line.
bool HttpResponseReader::takeLine(QByteArrayView& bytes, QByteArrayView& line)
{
    const qsizetype lf = bytes.indexOf('\n');
    if (lf < 0) {
        m_pending.append(bytes);
        bytes = {};
        if (m_pending.size() > maxLineSize)
            fail(u"The server's answer has a malformed line."_s);
        return false;
    }
    if (m_pending.isEmpty()) {
        line = bytes.first(lf);
    } else {
        m_pending.append(bytes.first(lf));
        m_line = std::exchange(m_pending, {});
        line = m_line;
    }
    bytes = bytes.sliced(lf + 1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

void HttpResponseReader::parseHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    m_head.clear();

    const QByteArray statusLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    qint64 status = 0;
    // The status must be exactly three digits: "HTTP/1.1 200 OK" gives 200.
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.") || parts[1].size() != 3
        || !parseDecimal(parts[1], status)) {
        fail(u"The server did not answer with HTTP."_s);
        return;
    }
    m_status = int(status);

    bool chunked = false;
    bool hasLength = false;
    qint64 length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed();
        if (name == "transfer-encoding") {
            // Only the last coding decides: "gzip, chunked" is chunked.
            const QList<QByteArray> codings = value.toLower().split(',');
            chunked = codings.last().trimmed() == "chunked";
        } else if (name == "content-length") {
            qint64 parsed = 0;
            // Repeated Content-Length headers must agree.
            if (!parseDecimal(value, parsed) || (hasLength && parsed != length)) {
                fail(u"The server's answer has an invalid length."_s);
                return;
            }
            hasLength = true;
            length = parsed;
        }
    }

    // The order sets precedence: interim 1xx answers go back to reading a head, 204 and 304 have
    // no body, chunked wins over a length, and with neither the body runs until the connection
    // closes.
    if (m_status >= 100 && m_status < 200) {
        m_state = State::Head; // an interim answer; the real one follows
    } else if (m_status == 204 || m_status == 304) {
        m_state = State::Complete;
    } else if (chunked) {
        m_state = State::ChunkSize;
    } else if (hasLength) {
        m_remaining = length;
        m_state = length > 0 ? State::LengthBody : State::Complete;
    } else {
        m_state = State::CloseBody;
    }
}

void HttpResponseReader::feed(QByteArrayView bytes, QByteArray& body)
{
    QByteArrayView line;
    while (!bytes.isEmpty()) {
        switch (m_state) {
        case State::Head:
            if (!takeLine(bytes, line))
                break;
            // Blank lines before any header line are skipped.
            if (!line.isEmpty()) {
                m_head.append(line);
                m_head.append('\n');
                if (m_head.size() > maxHeadSize) {
                    fail(u"The server's answer has an oversized head."_s);
                    return;
                }
            } else if (!m_head.isEmpty()) {
                parseHead();
            }
            break;
        case State::ChunkSize:
            if (takeLine(bytes, line)) {
                if (!parseChunkSize(line, m_remaining)) {
                    fail(u"The server's answer has a malformed chunk."_s);
                    return;
                }
                // A zero-size chunk is the last one; trailer lines follow.
                m_state = m_remaining > 0 ? State::ChunkData : State::Trailer;
            }
            break;
        case State::ChunkData:
        case State::LengthBody: {
            // Takes what is both wanted and available: with 10 remaining and 4 bytes given, it
            // appends 4 and 6 remain.
            const qsizetype take = qsizetype(std::min<qint64>(m_remaining, bytes.size()));
            body.append(bytes.first(take));
            bytes = bytes.sliced(take);
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = m_state == State::ChunkData ? State::ChunkDataEnd : State::Complete;
            break;
        }
        // Chunk data must be followed by an empty line; anything else there fails.
        case State::ChunkDataEnd:
            if (takeLine(bytes, line)) {
                if (!line.isEmpty()) {
                    fail(u"The server's answer has a malformed chunk."_s);
                    return;
                }
                m_state = State::ChunkSize;
            }
            break;
        // Trailer lines are skipped until an empty one ends the body.
        case State::Trailer:
            if (takeLine(bytes, line) && line.isEmpty())
                m_state = State::Complete;
            break;
        // The body's end is known only when the connection closes.
        case State::CloseBody:
            body.append(bytes);
            bytes = {};
            break;
        case State::Complete:
        case State::Failed:
            return;
        }
    }
}

// Whether a closed connection leaves a whole body: in any state but these two, the close cut the
// answer short.
bool HttpResponseReader::closeEndsBody() const
{
    return m_state == State::CloseBody || m_state == State::Complete;
}
