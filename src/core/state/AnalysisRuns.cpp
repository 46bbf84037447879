#include "state/AnalysisRuns.h"

#include "analysis/ChunkStream.h"
#include "analysis/InsightPrompt.h"
#include "analysis/OllamaManager.h"
#include "settings/AppSettings.h"
#include "state/AnalysisFailure.h"
#include "state/AnalysisOptions.h"

#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A run that failed before any text: nothing of it is kept in the library.
bool leavesNothing(const AnalysisRun& run)
{
    return run.ending == AnalysisRun::Ending::Failed && run.answer.isEmpty() && run.reasoning.isEmpty();
}

} // namespace

AnalysisRuns::AnalysisRuns(OllamaManager& ollama, AnalysisLibrary* library, QObject* parent)
    : QObject(parent)
    , m_ollama(ollama)
{
    if (library) {
        m_recordings = std::make_unique<RunRecordings>(*library);
        connect(m_recordings.get(), &RunRecordings::savingReported, this, &AnalysisRuns::savingReported);
    }
}

AnalysisRuns::~AnalysisRuns()
{
    // The window goes with its analyses: what they wrote is kept, marked as stopped. The recorders
    // make their last attempt as they go, after the streams.
    if (m_recordings) {
        m_recordings->disconnect(this);
        for (const auto& [slug, active] : m_active) {
            m_recordings->end(slug, m_runs.value(slug));
        }
    }
}

void AnalysisRuns::setSettings(AppSettings* settings)
{
    m_settings = settings;
}

QHash<QString, QString> AnalysisRuns::aiInsights() const
{
    QHash<QString, QString> answers;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        answers.insert(it.key(), it->answer);
    }
    return answers;
}

std::optional<QString> AnalysisRuns::aiInsight(const QString& slug) const
{
    const auto it = m_runs.constFind(slug);
    return it == m_runs.cend() ? std::nullopt : std::optional<QString>(it->answer);
}

std::optional<AnalysisRun> AnalysisRuns::analysisRun(const QString& slug) const
{
    const auto it = m_runs.constFind(slug);
    return it == m_runs.cend() ? std::nullopt : std::optional<AnalysisRun>(*it);
}

bool AnalysisRuns::isAnalysisRunning(const QString& slug) const
{
    return m_active.contains(slug);
}

void AnalysisRuns::start(const Startup& startup)
{
    if (!m_settings) {
        return;
    }
    const QString key = startup.slug;
    AnalysisRun run;
    run.record = startup;
    run.server = QUrl(m_settings->ollamaBaseURL());
    run.model = m_settings->ollamaModelName();
    run.language = m_settings->appLanguage();
    run.thinking = m_settings->ollamaThinking();
    run.startedAt = QDateTime::currentDateTimeUtc();
    run.clock.start();
    const QString prompt = buildInsightPrompt(startup, run.language);

    // Only a model that can reason may be asked to: with the setting on or off, its abilities
    // decide what is sent. A request refused since may have been built on old ones.
    m_ollama.setBaseUrl(run.server);
    if (m_staleCapabilities.erase({run.server.toString(), run.model}) > 0) {
        m_ollama.forgetCapabilities(run.model);
    }
    const bool askModel = run.thinking != AppSettings::Thinking::Auto;
    const std::optional<ModelCapabilities> known
        = askModel ? m_ollama.cachedCapabilities(run.model) : std::nullopt;
    run.options = AnalysisOptions::fromSettings(*m_settings, known);
    const std::chrono::milliseconds idleTimeout = m_ollama.idleTimeout();

    // One answer per entry: an earlier run of this startup would interleave with this one.
    // Destroying it closes its connection and silences it, also from inside its own signals.
    const quint64 id = ++m_lastRunId;
    ActiveRun previous = std::exchange(m_active[key], ActiveRun {id, nullptr});
    const bool wasRunning = previous.id != 0;
    previous.stream.reset();
    if (wasRunning) {
        endRecording(key);
    }
    m_runs.insert(key, run);
    if (m_recordings) {
        // What the first save came to is announced with the run's first change, below.
        const RunRecordings::Saving saving = m_recordings->begin(key, m_runs[key]);
        if (const auto started = m_runs.find(key); started != m_runs.end()) {
            started->savedId = saving.savedId;
            started->saveFailure = saving.failure;
        }
    }
    emitRunChanged(key, true);
    // Unless a slot of the change above has stopped it already.
    if (!wasRunning && isAnalysisRunning(key)) {
        emit analysisRunningChanged(key, true);
    }
    updateIsAILoading();

    if (!askModel || known) {
        startStream(key, id, prompt, known, idleTimeout);
        return;
    }
    m_ollama.fetchModelCapabilities(run.model, this,
        [this, key, id, prompt, idleTimeout, client = QPointer<OllamaManager>(&m_ollama)](
            const FetchResult<ModelCapabilities>& result) {
            // The application may be quitting, with its clients gone before its windows.
            if (!client) {
                end(key, id,
                    StreamError {StreamError::Kind::Network, u"The model client went away."_s, {}, 0},
                    idleTimeout);
                return;
            }
            // Without an answer the run goes on as for a model that cannot reason.
            startStream(
                key, id, prompt, result.ok() ? std::optional(result.value()) : std::nullopt, idleTimeout);
        });
}

void AnalysisRuns::startStream(const QString& slug, quint64 runId, const QString& prompt,
    const std::optional<ModelCapabilities>& model, std::chrono::milliseconds idleTimeout)
{
    const auto active = m_active.find(slug);
    if (active == m_active.end() || active->second.id != runId || active->second.stream) {
        return; // stopped or replaced meanwhile
    }
    AnalysisRun& run = m_runs[slug];
    run.options.think = AnalysisOptions::think(run.thinking, model);
    m_ollama.setBaseUrl(run.server);
    active->second.stream = m_ollama.generateStream(GenerateRequest {run.model, prompt, run.options});
    connectStream(slug, runId, active->second.stream.get(), idleTimeout);
}

void AnalysisRuns::connectStream(
    const QString& slug, quint64 runId, ChunkStream* stream, std::chrono::milliseconds idleTimeout)
{
    // A stream that is replaced or stopped is destroyed, which ends these connections.
    connect(stream, &ChunkStream::requestSent, this, [this, slug] {
        AnalysisRun& run = m_runs[slug];
        if (run.phase == AnalysisRun::Phase::Connecting) {
            run.phase = AnalysisRun::Phase::LoadingModel;
            emitRunChanged(slug, false);
        }
    });
    connect(stream, &ChunkStream::thinkingReceived, this,
        [this, slug](const QString& piece) { appendReasoning(slug, piece); });
    connect(stream, &ChunkStream::chunkReceived, this,
        [this, slug](const QString& chunk) { appendAnswer(slug, chunk); });
    connect(
        stream, &ChunkStream::statisticsReceived, this, [this, slug](const GenerateStatistics& statistics) {
            m_runs[slug].statistics = statistics;
            emitRunChanged(slug, false);
        });
    connect(stream, &ChunkStream::finished, this,
        [this, slug, runId, idleTimeout] { end(slug, runId, std::nullopt, idleTimeout); });
    connect(stream, &ChunkStream::failed, this,
        [this, slug, runId, idleTimeout](const StreamError& error) { end(slug, runId, error, idleTimeout); });
}

void AnalysisRuns::stop(const QString& slug)
{
    auto stopped = m_active.extract(slug);
    if (stopped.empty()) {
        return;
    }
    stopped.mapped().stream.reset();
    const QString& key = stopped.key();
    const auto run = m_runs.find(key);
    if (run != m_runs.end()) {
        run->ending = AnalysisRun::Ending::Stopped;
        run->endedAt = QDateTime::currentDateTimeUtc();
        endRecording(key);
        // Stopped before it wrote anything: no entry rather than an empty one, so the card offers
        // to generate again instead of an empty analysis.
        if (run->answer.isEmpty() && run->reasoning.isEmpty()) {
            m_runs.erase(run);
            emitRunChanged(key, true);
        } else {
            emitRunChanged(key, false);
        }
    }
    emit analysisRunningChanged(key, false);
    updateIsAILoading();
}

void AnalysisRuns::end(const QString& slug, quint64 runId, const std::optional<StreamError>& failure,
    std::chrono::milliseconds idleTimeout)
{
    const auto it = m_active.find(slug);
    if (it == m_active.end() || it->second.id != runId) {
        return;
    }
    auto ended = m_active.extract(it);
    // Called from the stream's own signal: let it finish emitting before it goes.
    if (ChunkStream* stream = ended.mapped().stream.release()) {
        stream->deleteLater();
    }
    const QString& key = ended.key();
    AnalysisRun& run = m_runs[key];
    run.endedAt = QDateTime::currentDateTimeUtc();
    if (failure) {
        // The text that came stays: the failure is said beside it.
        run.ending = AnalysisRun::Ending::Failed;
        run.failureMessage
            = leavesNothing(run) ? AnalysisFailure::message() : AnalysisFailure::midwayMessage();
        run.failureCause = AnalysisFailure::cause(*failure, run, idleTimeout);
        if (failure->kind == StreamError::Kind::HttpStatus && run.options.think) {
            m_staleCapabilities.insert({run.server.toString(), run.model});
        }
    } else {
        const bool cut = run.statistics && run.statistics->isCutAtLength();
        run.ending = cut ? AnalysisRun::Ending::CutAtLength : AnalysisRun::Ending::Finished;
    }
    if (leavesNothing(run)) {
        // Its recorder takes back the copy saved at the start: nothing of it stays in the library.
        // Said before that happens, for those who hear of the removal first.
        run.savedId.reset();
        run.saveFailure.clear();
    }
    endRecording(key);
    emitRunChanged(key, false);
    // Unless a slot of the change above started it again.
    if (!isAnalysisRunning(key)) {
        emit analysisRunningChanged(key, false);
    }
    updateIsAILoading();
}

void AnalysisRuns::appendAnswer(const QString& slug, const QString& chunk)
{
    AnalysisRun& run = m_runs[slug];
    run.answer.append(chunk);
    run.phase = AnalysisRun::Phase::Writing;
    if (m_recordings) {
        m_recordings->setAnswer(slug, run.answer);
    }
    emitRunChanged(slug, true);
}

void AnalysisRuns::appendReasoning(const QString& slug, const QString& piece)
{
    AnalysisRun& run = m_runs[slug];
    QStringView added = piece;
    if (run.reasoning.isEmpty()) {
        // Blanks before the first word would only push the reasoning down.
        while (!added.isEmpty() && added.front().isSpace()) {
            added = added.sliced(1);
        }
    }
    if (added.isEmpty()) {
        return;
    }
    run.reasoning.append(added);
    if (run.phase != AnalysisRun::Phase::Writing) {
        run.phase = AnalysisRun::Phase::Reasoning;
    }
    if (m_recordings) {
        m_recordings->setReasoning(slug, run.reasoning);
    }
    emitRunChanged(slug, false);
}

void AnalysisRuns::endRecording(const QString& slug)
{
    const auto run = m_runs.constFind(slug);
    if (m_recordings && run != m_runs.cend()) {
        m_recordings->end(slug, *run);
    }
}

void AnalysisRuns::savingReported(const QString& slug, const RunRecordings::Saving& saving)
{
    const auto run = m_runs.find(slug);
    if (run == m_runs.end() || leavesNothing(*run)
        || (run->savedId == saving.savedId && run->saveFailure == saving.failure)) {
        return;
    }
    run->savedId = saving.savedId;
    run->saveFailure = saving.failure;
    emitRunChanged(slug, false);
}

void AnalysisRuns::emitRunChanged(const QString& slug, bool answerChanged)
{
    // In-place changes are always reported, so the card re-renders every chunk. Copies for the
    // slots: one of them may start an analysis, which may grow the table.
    if (answerChanged) {
        const QString answer = aiInsight(slug).value_or(QString());
        emit aiInsightChanged(slug, answer);
        emit aiInsightsChanged();
    }
    emit analysisRunChanged(slug);
}

void AnalysisRuns::updateIsAILoading()
{
    const bool isAILoading = !m_active.empty();
    if (m_isAILoading == isAILoading) {
        return;
    }
    m_isAILoading = isAILoading;
    emit isAILoadingChanged(isAILoading);
}
