#include "analysis/LineSplitter.h"

#include <utility>

void LineSplitter::feed(QByteArrayView bytes, QList<QByteArray>& lines)
{
    feed(bytes, [&lines](QByteArrayView line) { lines.append(line.toByteArray()); });
}

QList<QByteArray> LineSplitter::feed(QByteArrayView bytes)
{
    QList<QByteArray> lines;
    feed(bytes, lines);
    return lines;
}

void LineSplitter::overflow()
{
    m_overflowed = true;
    m_partial = QByteArray();
}

std::optional<QByteArray> LineSplitter::finish()
{
    m_afterCr = false;
    if (m_partial.isEmpty())
        return std::nullopt;
    return std::exchange(m_partial, {});
}
