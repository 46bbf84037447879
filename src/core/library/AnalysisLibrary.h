#pragma once

#include "library/LibraryEntry.h"
#include "library/LibraryError.h"
#include "library/LibraryFile.h"
#include "library/LibraryOpening.h"
#include "library/LibraryReader.h"
#include "library/LibraryRecords.h"
#include "library/LibraryTexts.h"
#include "library/RecordingMarks.h"
#include "library/SavedAnalysis.h"
#include "library/lists/LibraryFilter.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <chrono>
#include <optional>

// Every analysis the user ran, with the record it was about, and the stars and notes: one SQLite
// file in the folder given. The application owns one instance for all its windows; they observe
// its signals. Each call is one short transaction on the calling (GUI) thread, so another process
// on the same file waits at most for one of them (and gives up after a short busy timeout with
// LibraryError::Busy rather than freeze its window).
//
// The file opens on the first call that needs it (or open()), and again after a write found the
// file or its folder not writable, so saving resumes once it can. A file that is damaged or not
// ours is renamed aside, never deleted; a file from a newer version is only read, and so is one
// that cannot be written, until it can.
class AnalysisLibrary final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisLibrary)

public:
    explicit AnalysisLibrary(const QString& folder, QObject* parent = nullptr);
    ~AnalysisLibrary() override;

    static QString fileName();
    QString filePath() const;

    LibraryResult<LibraryOpening> open();
    bool isOpen() const;
    // What the last successful open came to.
    const LibraryOpening& opening() const { return m_file.opening(); }

    // A run is saved as it goes: begun (its id), its texts so far (or what came since the last
    // save), its end.
    LibraryResult<qint64> beginRun(const RunStart& run);
    LibraryStatus saveProgress(qint64 id, const RunText& text, TextWrite how = TextWrite::Replace);
    LibraryStatus finishRun(qint64 id, const RunEnd& end, TextWrite how = TextWrite::Replace);

    // A startup's saved analyses, newest first, without their texts.
    LibraryResult<QList<AnalysisVersion>> versions(const QString& slug);
    // One saved analysis without its texts.
    LibraryResult<AnalysisVersion> version(qint64 id);
    LibraryResult<SavedAnalysis> analysis(qint64 id);
    // The newest saved analysis of a startup, if it has one.
    LibraryResult<std::optional<SavedAnalysis>> latestAnalysis(const QString& slug);
    // Deletes an analysis and gives it back whole, for restoreAnalysis() to undo the delete.
    LibraryResult<SavedAnalysis> removeAnalysis(qint64 id);
    LibraryResult<qint64> restoreAnalysis(const SavedAnalysis& analysis);

    // The record is the startup as the caller has it; it becomes the startup's latest record.
    LibraryStatus setStarred(const Startup& record, bool starred);
    LibraryStatus setNote(const Startup& record, const QString& note);

    // Whether the startup is starred, as this process knows it: read from the file once, then kept
    // by setStarred(). Cheap enough for every painted row; false when the file cannot be read.
    bool isStarred(const QString& slug);

    // Who is writing that analysis now, if a live process is: saved as running, it is still on
    // its way rather than cut short by a process that ended.
    using RecordedBy = RecordingMarks::RecordedBy;
    RecordedBy recordedBy(qint64 id);
    bool isRecording(qint64 id) { return recordedBy(id) != RecordedBy::Nobody; }
    // Kept by the recorder that writes the analysis: from its first save to its last. It marks the
    // analysis in the file for other processes to see; each save refreshes the mark, and so does
    // calling this again between saves. False clears the mark of a run left without an end.
    void setRecording(qint64 id, bool recording);
    // How long a mark that is not refreshed still says a live process writes the analysis.
    void setRecordingTimeout(std::chrono::milliseconds timeout) { m_marks.setTimeout(timeout); }

    // One startup's star, note and versions, if the library knows it.
    LibraryResult<std::optional<LibraryEntry>> entry(const QString& slug);
    // Every startup with a saved analysis, a star or a note, newest first (by its latest analysis,
    // else by when it was starred, else by its note), that the filter keeps (LibraryFilter).
    LibraryResult<QList<LibraryEntry>> entries(const LibraryFilter& filter);
    LibraryResult<QList<LibraryEntry>> entries(const QString& search = QString())
    {
        return entries(LibraryFilter {search, false});
    }

signals:
    void opened(const LibraryOpening& opening);
    void analysisAdded(const QString& slug, qint64 id); // begun or restored
    void analysisSaved(const QString& slug, qint64 id); // a running analysis's texts so far
    void analysisFinished(const QString& slug, qint64 id);
    void analysisRemoved(const QString& slug, qint64 id);
    void starredChanged(const QString& slug, bool starred);
    void noteChanged(const QString& slug, const QString& note);
    // A write succeeded after the library could not save (the file could not be opened, was only
    // read, or a write failed).
    void savingResumed();

private:
    std::optional<LibraryError> ensureOpen();
    std::optional<LibraryError> ensureWritable();
    // One write: in the file opened for writing, in one immediate transaction, committed when
    // `body` succeeds. `body` reports a failed statement as writeFailed().
    template<class T, class Body>
    LibraryResult<T> write(Body body);
    LibraryError writeFailed() { return m_file.writeFailed(); }
    static LibraryError invalid(const QString& message);
    static LibraryError notFound(qint64 id);
    // A read of one analysis: what it found, or that there is none.
    template<class T>
    static LibraryResult<T> found(const LibraryResult<std::optional<T>>& read, qint64 id);

    LibraryResult<QString> slugOf(qint64 id);
    // `whole`: a list of (nearly) every startup.
    LibraryResult<QList<LibraryEntry>> loadEntries(
        const QString& where, const QList<QVariant>& values, bool whole);

    LibraryFile m_file;
    LibraryRecords m_records {m_file};
    LibraryTexts m_texts {m_file};
    LibraryReader m_reader {m_file, m_records, m_texts};
    RecordingMarks m_marks {m_file};
    std::optional<QSet<QString>> m_starred; // read on first use
    bool m_savingFails = false;
};
