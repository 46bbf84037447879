#include "library/RunRecorder.h"

#include "library/AnalysisLibrary.h"

#include <QDateTime>

bool RunRecorder::Part::take(const QString& text)
{
    if (text.size() > length) {
        // A copy of what is new only: holding the caller's whole text would make its next append
        // copy all of it.
        unsaved.append(QStringView(text).sliced(length));
    } else if (text.size() < length) {
        unsaved = text;
        whole = true;
    } else {
        return false;
    }
    length = text.size();
    return true;
}

RunRecorder::RunRecorder(AnalysisLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultSaveInterval);
    connect(&m_timer, &QTimer::timeout, this, &RunRecorder::flush);
    m_beat.setInterval(defaultBeatInterval);
    connect(&m_beat, &QTimer::timeout, this, &RunRecorder::beat);
}

RunRecorder::~RunRecorder()
{
    m_timer.stop();
    m_beat.stop();
    if (m_started && !m_completed) {
        const QSignalBlocker quiet(this);
        flush();
    }
    // Left without an end: no longer written by anyone.
    if (m_id && !m_completed) {
        m_library.setRecording(*m_id, false);
    }
}

void RunRecorder::setSaveInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
}

void RunRecorder::setBeatInterval(std::chrono::milliseconds interval)
{
    m_beat.setInterval(interval);
}

void RunRecorder::start(const RunStart& run)
{
    if (m_started) {
        return;
    }
    m_started = true;
    m_run = run;
    if (!m_run.startedAt.isValid()) {
        m_run.startedAt = QDateTime::currentDateTimeUtc(); // kept if the first save has to wait
    }
    flush();
}

void RunRecorder::setAnswer(const QString& answer)
{
    if (!m_ended && m_answer.take(answer)) {
        schedule();
    }
}

void RunRecorder::setReasoning(const QString& reasoning)
{
    if (!m_ended && m_reasoning.take(reasoning)) {
        schedule();
    }
}

void RunRecorder::end(RunOutcome outcome, const QString& failure, const QJsonObject& statistics)
{
    if (!m_started || m_ended) {
        return;
    }
    m_ended = true;
    m_end.outcome = outcome == RunOutcome::Running ? RunOutcome::Stopped : outcome;
    m_end.failure = failure;
    m_end.statistics = statistics;
    m_timer.stop();
    flush();
}

bool RunRecorder::isSaved() const
{
    if (m_failure) {
        return false;
    }
    if (!m_started || m_completed) {
        return true;
    }
    return m_id && !m_ended && !m_answer.pending() && !m_reasoning.pending();
}

// Text that arrives while a save is already due waits for it: one save per interval at most.
void RunRecorder::schedule()
{
    if (m_started && !m_completed && !m_timer.isActive()) {
        m_timer.start();
    }
}

void RunRecorder::flush()
{
    if (!m_started || m_completed) {
        return;
    }
    if (m_ended && !m_id && leavesNothing()) {
        m_completed = true;
        succeeded();
        emit completed();
        return;
    }
    if (!m_id) {
        const LibraryResult<qint64> begun = m_library.beginRun(m_run);
        if (!begun.ok()) {
            failed(begun.error());
            return;
        }
        m_id = begun.value();
        m_library.setRecording(*m_id, true);
        m_beat.start();
    }
    if (m_ended) {
        if (finish()) {
            m_completed = true;
            m_beat.stop();
            m_library.setRecording(*m_id, false);
            succeeded();
            emit completed();
        }
        return;
    }
    if (saveProgress()) {
        succeeded();
    }
}

// A text that began again is written whole, apart from one that only grew.
bool RunRecorder::saveProgress()
{
    for (const TextWrite how : {TextWrite::Replace, TextWrite::Append}) {
        const RunText text = pendingText(how);
        if (!text.answer && !text.reasoning) {
            continue;
        }
        const LibraryStatus status = m_library.saveProgress(*m_id, text, how);
        if (!status.ok()) {
            failed(status.error());
            return false;
        }
        forget(how);
        m_savedSinceBeat = true;
    }
    return true;
}

bool RunRecorder::finish()
{
    if (leavesNothing()) {
        const LibraryResult<SavedAnalysis> removed = m_library.removeAnalysis(*m_id);
        if (!removed.ok() && removed.error().kind != LibraryError::Kind::NotFound) {
            failed(removed.error());
            return false;
        }
        return true;
    }
    if (const RunText whole = pendingText(TextWrite::Replace);
        (whole.answer || whole.reasoning) && !saveProgress()) {
        return false;
    }
    RunEnd end = m_end;
    end.text = pendingText(TextWrite::Append);
    const LibraryStatus status = m_library.finishRun(*m_id, end, TextWrite::Append);
    if (!status.ok()) {
        failed(status.error());
        return false;
    }
    forget(TextWrite::Append);
    return true;
}

// Between saves: the run is still being written.
void RunRecorder::beat()
{
    if (m_id && !m_completed && !std::exchange(m_savedSinceBeat, false)) {
        m_library.setRecording(*m_id, true);
    }
}

void RunRecorder::succeeded()
{
    const bool resumed = m_failure.has_value();
    m_failure.reset();
    if (resumed) {
        emit saveResumed();
    }
    emit saved();
}

void RunRecorder::failed(const LibraryError& error)
{
    const bool news = !m_failure || m_failure->kind != error.kind;
    m_failure = error;
    // Deleted elsewhere, or a run the library will never take: trying again cannot help.
    if (error.kind == LibraryError::Kind::NotFound || error.kind == LibraryError::Kind::Invalid) {
        m_completed = true;
        m_timer.stop();
        m_beat.stop();
        if (m_id) {
            m_library.setRecording(*m_id, false);
        }
    } else {
        schedule();
    }
    if (news) {
        emit saveFailed(error);
    }
}

RunText RunRecorder::pendingText(TextWrite how) const
{
    const bool whole = how == TextWrite::Replace;
    RunText text;
    if (m_answer.pending() && m_answer.whole == whole) {
        text.answer = m_answer.unsaved;
    }
    if (m_reasoning.pending() && m_reasoning.whole == whole) {
        text.reasoning = m_reasoning.unsaved;
    }
    return text;
}

void RunRecorder::forget(TextWrite how)
{
    const bool whole = how == TextWrite::Replace;
    for (Part* part : {&m_answer, &m_reasoning}) {
        if (part->whole == whole) {
            part->unsaved.clear();
            part->whole = false;
        }
    }
}

bool RunRecorder::leavesNothing() const
{
    return m_ended && (m_end.outcome == RunOutcome::Stopped || m_end.outcome == RunOutcome::Failed)
        && m_answer.length == 0 && m_reasoning.length == 0;
}
