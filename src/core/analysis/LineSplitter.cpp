#include "analysis/LineSplitter.h"

#include <utility>

namespace {

constexpr bool isLineEnd(char byte)
{
    return byte == '\n' || byte == '\r' || byte == '\v' || byte == '\f';
}

} // namespace

void LineSplitter::feed(QByteArrayView bytes, QList<QByteArray>& lines)
{
    const char* pos = bytes.data();
    const char* const end = pos + bytes.size();
    if (pos != end && m_afterCr && *pos == '\n')
        ++pos;
    m_afterCr = false;

    while (pos != end) {
        const char* lineEnd = pos;
        while (lineEnd != end && !isLineEnd(*lineEnd))
            ++lineEnd;
        if (lineEnd == end) {
            m_partial.append(pos, end - pos);
            return;
        }
        if (!m_partial.isEmpty()) {
            m_partial.append(pos, lineEnd - pos);
            lines.append(std::exchange(m_partial, {}));
        } else if (lineEnd != pos) {
            lines.append(QByteArray(pos, lineEnd - pos));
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

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    feed(bytes, lines);
    return lines;
}

std::optional<QByteArray> LineSplitter::finish()
{
    m_afterCr = false;
    if (m_partial.isEmpty())
        return std::nullopt;
    return std::exchange(m_partial, {});
}
