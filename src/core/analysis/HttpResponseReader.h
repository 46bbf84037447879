#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads one HTTP/1.1 response as it arrives: the head (interim 1xx heads skipped), then the body
// framed by chunked transfer coding, by Content-Length, or by the end of the connection.
// Status and headers other than the framing ones are not interpreted.
class HttpResponseReader final
{
public:
    // Appends the body bytes found in `bytes` to `body`. Bytes after a complete response are
    // ignored.
    void feed(QByteArrayView bytes, QByteArray& body);

    // The connection closed: true when that ends the body (or it was complete already); false when
    // the response was cut short.
    [[nodiscard]] bool closeEndsBody() const;

    bool isComplete() const { return m_state == State::Complete; }
    bool hasFailed() const { return m_state == State::Failed; }
    QString errorString() const { return m_error; }
    int statusCode() const { return m_status; }

private:
    enum class State {
        Head,
        ChunkSize,
        ChunkData,
        ChunkDataEnd,
        Trailer,
        LengthBody,
        CloseBody,
        Complete,
        Failed
    };

    void fail(const QString& error);
    void parseHead();
    // Takes one line (up to LF, CR dropped) from the buffered and new bytes; false if incomplete.
    bool takeLine(QByteArrayView& bytes, QByteArrayView& line);

    State m_state = State::Head;
    QByteArray m_head; // complete head lines so far, each ending in LF
    QByteArray m_pending; // a line that is not complete yet
    QByteArray m_line; // a line completed from m_pending
    qint64 m_remaining = 0;
    int m_status = 0;
    QString m_error;
};
