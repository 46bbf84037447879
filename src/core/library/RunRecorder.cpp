#include "library/RunRecorder.h"

#include "library/AnalysisLibrary.h"

#include <QDateTime>

RunRecorder::RunRecorder(AnalysisLibrary& library, QObject* parent)
    : QObject(parent)
    , m_library(library)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultSaveInterval);
    connect(&m_timer, &QTimer::timeout, this, &RunRecorder::flush);
}

RunRecorder::~RunRecorder()
{
    m_timer.stop();
    if (m_started && !m_completed) {
        const QSignalBlocker quiet(this);
        flush();
    }
    if (m_id) {
        m_library.setRecording(*m_id, false);
    }
}

void RunRecorder::setSaveInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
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
    if (m_ended || answer == m_answer) {
        return;
    }
    m_answer = answer;
    m_answerPending = true;
    schedule();
}

void RunRecorder::setReasoning(const QString& reasoning)
{
    if (m_ended || reasoning == m_reasoning) {
        return;
    }
    m_reasoning = reasoning;
    m_reasoningPending = true;
    schedule();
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
    return m_id && !m_ended && !m_answerPending && !m_reasoningPending;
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
    }
    if (m_ended) {
        if (finish()) {
            m_completed = true;
            m_library.setRecording(*m_id, false);
            succeeded();
            emit completed();
        }
        return;
    }
    if (m_answerPending || m_reasoningPending) {
        const LibraryStatus status = m_library.saveProgress(*m_id, pendingText());
        if (!status.ok()) {
            failed(status.error());
            return;
        }
        m_answerPending = false;
        m_reasoningPending = false;
    }
    succeeded();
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
    RunEnd end = m_end;
    end.text = pendingText();
    const LibraryStatus status = m_library.finishRun(*m_id, end);
    if (!status.ok()) {
        failed(status.error());
        return false;
    }
    m_answerPending = false;
    m_reasoningPending = false;
    return true;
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

RunText RunRecorder::pendingText() const
{
    RunText text;
    if (m_answerPending) {
        text.answer = m_answer;
    }
    if (m_reasoningPending) {
        text.reasoning = m_reasoning;
    }
    return text;
}

bool RunRecorder::leavesNothing() const
{
    return m_ended && (m_end.outcome == RunOutcome::Stopped || m_end.outcome == RunOutcome::Failed)
        && m_answer.isEmpty() && m_reasoning.isEmpty();
}
