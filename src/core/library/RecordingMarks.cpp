#include "library/RecordingMarks.h"

#include "library/LibraryConnection.h"
#include "library/LibraryFile.h"
#include "library/LibraryRows.h"

#include <QDateTime>
#include <QVariant>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The file version whose analyses carry the mark.
constexpr int marksSince = 2;

} // namespace

RecordingMarks::RecordingMarks(LibraryFile& file)
    : m_file(file)
{ }

void RecordingMarks::setHere(qint64 id, bool recording)
{
    if (recording) {
        m_here.insert(id);
    } else {
        m_here.remove(id);
    }
}

bool RecordingMarks::isMarked(qint64 id)
{
    if (m_file.schemaVersion() < marksSince) {
        return false;
    }
    const std::optional<QVariant> beat
        = m_file.connection().single(u"SELECT beat_at FROM analyses WHERE id = ? AND outcome = ?"_s,
            {id, LibraryRows::outcomeText(RunOutcome::Running)});
    if (!beat || beat->isNull() || !beat->isValid()) {
        return false;
    }
    // Either way: a clock set back must not keep a run alive for as long as it was set back.
    return std::llabs(QDateTime::currentMSecsSinceEpoch() - beat->toLongLong()) < m_timeout.count();
}

bool RecordingMarks::mark(qint64 id, bool writing)
{
    return m_file.connection().run(u"UPDATE analyses SET beat_at = ? WHERE id = ? AND outcome = ?"_s,
        {writing ? QVariant(QDateTime::currentMSecsSinceEpoch()) : QVariant(), id,
            LibraryRows::outcomeText(RunOutcome::Running)});
}
