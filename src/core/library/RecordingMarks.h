#pragma once

#include <QSet>
#include <QtGlobal>

#include <chrono>

class LibraryFile;

// Which running analyses a live process is writing. This process's recorders are known here; any
// process's, by the time in the analysis's row that its recorder refreshes with each save and
// every few seconds between, and clears at the end. A process that ended before its run did stops
// refreshing it: once the time is older than the timeout, its run reads as cut short. (A time
// rather than a lock: it lives in the file every process already shares, reads the same in a file
// opened read-only, and needs no file of its own beside the library.)
class RecordingMarks final
{
    Q_DISABLE_COPY_MOVE(RecordingMarks)

public:
    enum class RecordedBy { Nobody, ThisProcess, OtherProcess };

    // Well past the recorders' beat, so that a window busy for a few seconds does not look gone.
    static constexpr std::chrono::milliseconds defaultTimeout {20000};

    // The file must outlive this object; the statements run on its open connection.
    explicit RecordingMarks(LibraryFile& file);

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    bool isHere(qint64 id) const { return m_here.contains(id); }
    void setHere(qint64 id, bool recording);

    // Whether the file says another process writes the analysis; the file must be open.
    bool isMarked(qint64 id);
    // Refreshes (true) or clears (false) the analysis's mark, unless it has ended; the file must be
    // open for writing. False when the statement failed.
    bool mark(qint64 id, bool writing);

private:
    LibraryFile& m_file;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    QSet<qint64> m_here;
};
