#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

// Cuts a byte stream into lines as it arrives. A line ends at LF, CR, CR LF, VT or FF; a CR LF
// pair counts once even when the two bytes arrive in different reads. Empty lines are skipped.
// Lines stay bytes: decoding waits for a complete line, since a multi-byte character may
// straddle two reads.
class LineSplitter final
{
public:
    // Appends the complete lines found in `bytes` to `lines`.
    void feed(QByteArrayView bytes, QList<QByteArray>& lines);
    [[nodiscard]] QList<QByteArray> feed(QByteArrayView bytes);

    // The last line when the stream ended without a terminator; the splitter is empty afterwards.
    [[nodiscard]] std::optional<QByteArray> finish();

private:
    QByteArray m_partial;
    bool m_afterCr = false;
};
