#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <limits>
#include <optional>

// Cuts a byte stream into lines as it arrives. A line ends at LF, CR, CR LF, VT or FF; a CR LF
// pair counts once even when the two bytes arrive in different reads. Empty lines are skipped.
// Lines stay bytes: decoding waits for a complete line, since a multi-byte character may
// straddle two reads.
//
// A line longer than the limit ends the splitting: it is dropped with everything after it, and
// hasOverflowed() tells. A stream that never ends a line then costs no more than the limit.
class LineSplitter final
{
public:
    explicit LineSplitter(qsizetype maxLineSize = std::numeric_limits<qsizetype>::max())
        : m_maxLineSize(maxLineSize)
    { }

    bool hasOverflowed() const { return m_overflowed; }

    // Calls onLine(QByteArrayView) for each complete line in `bytes`, in order; the view is valid
    // only during the call.
    template<typename OnLine>
    void feed(QByteArrayView bytes, OnLine&& onLine);

    // Appends the complete lines found in `bytes` to `lines`.
    void feed(QByteArrayView bytes, QList<QByteArray>& lines);
    [[nodiscard]] QList<QByteArray> feed(QByteArrayView bytes);

    // The last line when the stream ended without a terminator; the splitter is empty afterwards.
    [[nodiscard]] std::optional<QByteArray> finish();

private:
    static constexpr bool isLineEnd(char byte)
    {
        return byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
    }

    void overflow();

    qsizetype m_maxLineSize;
    QByteArray m_partial;
    bool m_afterCr = false;
    bool m_overflowed = false;
};

template<typename OnLine>
void LineSplitter::feed(QByteArrayView bytes, OnLine&& onLine)
{
    if (m_overflowed)
        return;
    const char* pos = bytes.data();
    const char* const end = pos + bytes.size();
    if (pos != end && m_afterCr && *pos == '\n')
        ++pos;
    m_afterCr = false;

    while (pos != end) {
        const char* lineEnd = pos;
        while (lineEnd != end && !isLineEnd(*lineEnd))
            ++lineEnd;
        if (m_partial.size() + (lineEnd - pos) > m_maxLineSize) {
            overflow();
            return;
        }
        if (lineEnd == end) {
            m_partial.append(pos, end - pos);
            return;
        }
        if (!m_partial.isEmpty()) {
            m_partial.append(pos, lineEnd - pos);
            onLine(QByteArrayView(m_partial));
            m_partial.clear();
        } else if (lineEnd != pos) {
            onLine(QByteArrayView(pos, lineEnd - pos));
        }
        pos = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (pos == end)
                m_afterCr = true;
            else if (*pos == '\n')
                ++pos;
        }
    }
}
