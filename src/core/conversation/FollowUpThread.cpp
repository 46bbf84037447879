#include "conversation/FollowUpThread.h"

#include "analysis/ChunkStream.h"
#include "analysis/OllamaManager.h"
#include "conversation/FollowUpMessages.h"
#include "state/AnalysisFailure.h"

#include <algorithm>
#include <utility>

FollowUpThread::FollowUpThread(OllamaManager& ollama, Analysis analysis, QObject* parent)
    : QObject(parent)
    , m_ollama(ollama)
    , m_analysis(std::move(analysis))
{ }

FollowUpThread::~FollowUpThread() = default;

void FollowUpThread::restore(QList<FollowUpTurn> turns, qsizetype threadStart)
{
    if (m_stream) {
        return;
    }
    for (FollowUpTurn& turn : turns) {
        // A reply saved while it streamed ended when the app did.
        if (turn.isReplying()) {
            turn.ending = AnalysisRun::Ending::Stopped;
        }
    }
    m_turns = std::move(turns);
    m_threadStart = std::clamp<qsizetype>(threadStart, 0, m_turns.size());
    emit turnsChanged();
}

bool FollowUpThread::ask(const QString& question)
{
    const QString asked = question.trimmed();
    if (asked.isEmpty() || m_stream) {
        return false;
    }
    const ChatRequest request {m_analysis.model,
        FollowUpMessages::build(m_analysis.prompt, m_analysis.answer, m_turns, m_threadStart, asked),
        m_analysis.options};
    m_turns.append(FollowUpTurn {asked, {}, {}, {}, {}, {}});
    m_ollama.setBaseUrl(m_analysis.server);
    m_stream = m_ollama.chatStream(request);
    ChunkStream* stream = m_stream.get();
    // The stream is this object's: it goes with these connections when the reply ends.
    connect(stream, &ChunkStream::chunkReceived, this, [this](const QString& piece) {
        m_turns.last().reply += piece;
        emit turnsChanged();
    });
    connect(stream, &ChunkStream::thinkingReceived, this, [this](const QString& piece) {
        m_turns.last().reasoning += piece;
        emit turnsChanged();
    });
    connect(stream, &ChunkStream::statisticsReceived, this,
        [this](const GenerateStatistics& statistics) { m_turns.last().statistics = statistics; });
    connect(stream, &ChunkStream::finished, this, [this] { end(std::nullopt); });
    connect(stream, &ChunkStream::failed, this, [this](const StreamError& error) { end(error); });
    emit turnsChanged();
    emit replyingChanged(true);
    return true;
}

void FollowUpThread::stop()
{
    if (!m_stream) {
        return;
    }
    m_stream.reset();
    FollowUpTurn& turn = m_turns.last();
    if (turn.reply.isEmpty() && turn.reasoning.isEmpty()) {
        // Nothing came: as if it had not been asked.
        m_turns.removeLast();
    } else {
        turn.ending = AnalysisRun::Ending::Stopped;
    }
    emit turnsChanged();
    emit replyingChanged(false);
}

void FollowUpThread::startNewThread()
{
    if (m_stream) {
        return;
    }
    m_threadStart = m_turns.size();
    emit turnsChanged();
}

void FollowUpThread::end(const std::optional<StreamError>& failure)
{
    // Called from the stream's own signal: let it finish emitting before it goes.
    m_stream.release()->deleteLater();
    FollowUpTurn& turn = m_turns.last();
    if (failure) {
        AnalysisRun asked;
        asked.server = m_analysis.server;
        asked.model = m_analysis.model;
        asked.answer = turn.reply;
        asked.reasoning = turn.reasoning;
        const QString cause = AnalysisFailure::chatCause(*failure, asked, m_ollama.idleTimeout());
        if (turn.reply.isEmpty() && turn.reasoning.isEmpty()) {
            const QString question = turn.question;
            m_turns.removeLast();
            emit turnsChanged();
            emit replyingChanged(false);
            emit questionFailed(question, cause);
            return;
        }
        turn.ending = AnalysisRun::Ending::Failed;
        turn.failureCause = cause;
    } else {
        const bool cut = turn.statistics && turn.statistics->isCutAtLength();
        turn.ending = cut ? AnalysisRun::Ending::CutAtLength : AnalysisRun::Ending::Finished;
    }
    emit turnsChanged();
    emit replyingChanged(false);
}
