#include "AppViewModel.h"

#include "analysis/ChunkStream.h"
#include "analysis/InsightPrompt.h"
#include "analysis/OllamaManager.h"
#include "library/AnalysisLibrary.h"
#include "library/RunRecorder.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AnalysisFailure.h"
#include "state/AnalysisOptions.h"
#include "state/AnalysisQueue.h"
#include "state/BrowseFailure.h"
#include "state/RevenueBounds.h"
#include "state/SavedRun.h"

#include <QPointer>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

AppViewModel::AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent)
    : QObject(parent)
    , m_trustMRR(trustMRR)
    , m_ollama(ollama)
    , m_queue(std::make_unique<AnalysisQueue>(*this))
{ }

AppViewModel::AppViewModel(
    TrustMRRService& trustMRR, OllamaManager& ollama, AnalysisLibrary& library, QObject* parent)
    : AppViewModel(trustMRR, ollama, parent)
{
    m_library = &library;
}

AppViewModel::~AppViewModel()
{
    // The window goes with its analyses: what they wrote is kept, marked as stopped. The recorders
    // make their last attempt as they go, after the streams.
    for (const auto& [slug, recorder] : m_recorders) {
        if (recorder) {
            recorder->disconnect(this);
            if (m_active.contains(slug)) {
                recorder->end(RunOutcome::Stopped, {}, SavedRun::statistics(m_runs.value(slug)));
            }
        }
    }
}

void AppViewModel::setSettings(AppSettings* settings)
{
    m_settings = settings;
    emit settingsChanged();
}

void AppViewModel::setSelectedStartup(const std::optional<Startup>& startup)
{
    if (m_selectedStartup == startup) {
        return;
    }
    m_selectedStartup = startup;
    emit selectedStartupChanged();
}

QHash<QString, QString> AppViewModel::aiInsights() const
{
    QHash<QString, QString> answers;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        answers.insert(it.key(), it->answer);
    }
    return answers;
}

std::optional<QString> AppViewModel::aiInsight(const QString& slug) const
{
    const auto it = m_runs.constFind(slug);
    return it == m_runs.cend() ? std::nullopt : std::optional<QString>(it->answer);
}

std::optional<AnalysisRun> AppViewModel::analysisRun(const QString& slug) const
{
    const auto it = m_runs.constFind(slug);
    return it == m_runs.cend() ? std::nullopt : std::optional<AnalysisRun>(*it);
}

bool AppViewModel::refuseWithoutKey()
{
    if (m_settings && !m_settings->apiKey().isEmpty()) {
        return false;
    }
    setErrorMessage(tr("请先在设置中填入 API Key"));
    return true;
}

void AppViewModel::loadStartups(const QString& minimumText, const QString& maximumText, bool loadMore)
{
    if (refuseWithoutKey()) {
        return;
    }
    if (loadMore && (m_isLoading || m_listRequest)) {
        return;
    }
    // The user's newest search wins over whatever still runs.
    m_listRequest.reset();
    m_lookupRequest.reset();
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    if (loadMore) {
        stepCurrentPage(+1);
    } else {
        setCurrentPage(1);
        setStartups({});
        setTotalCount(0);
    }

    const RevenueBounds bounds = revenueBoundsFromText(minimumText, maximumText);
    m_listRequestIsNextPage = loadMore;
    m_trustMRR.setBaseUrl(QUrl(m_settings->trustMRRBaseURL()));
    m_trustMRR.fetchStartups(m_settings->apiKey(), bounds.minimumCents, bounds.maximumCents, m_currentPage,
        pageSize, newRequest(m_listRequest), [this, loadMore](const FetchResult<TrustMRRResponse>& result) {
            endRequest(m_listRequest);
            if (result.ok()) {
                const TrustMRRResponse& page = result.value();
                appendStartups(page.data);
                if (page.meta) {
                    setHasMorePages(page.meta->hasMore);
                    setTotalCount(page.meta->total);
                }
            } else {
                setErrorMessage(
                    BrowseFailure::withCause(tr("请求失败，请检查网络或 API Key。"), result.error()));
                if (loadMore) {
                    stepCurrentPage(-1);
                }
            }
            setIsLoading(false);
        });
}

void AppViewModel::searchStartup(const QString& slug)
{
    if (refuseWithoutKey()) {
        return;
    }
    m_lookupRequest.reset();
    setIsLoading(true);
    setErrorMessage(std::nullopt);

    m_trustMRR.setBaseUrl(QUrl(m_settings->trustMRRBaseURL()));
    m_trustMRR.fetchStartup(
        m_settings->apiKey(), slug, newRequest(m_lookupRequest), [this](const FetchResult<Startup>& result) {
            endRequest(m_lookupRequest);
            if (result.ok()) {
                const Startup& found = result.value();
                setStartups({found});
                setTotalCount(1);
                setHasMorePages(false);
                setCurrentPage(1);
                setSelectedStartup(found);
            } else {
                const FetchError& error = result.error();
                // Only the service's own word says there is no such startup; a network failure is no
                // reason to doubt the slug.
                const bool notFound = error.kind == FetchError::Kind::BadSlug
                    || (error.kind == FetchError::Kind::BadStatus && error.status == 404);
                setErrorMessage(notFound
                        ? tr("未找到该项目，请检查 Slug 是否正确（如 brisklet）。")
                        : BrowseFailure::withCause(tr("请求失败，请检查网络或 API Key。"), error));
                setStartups({});
            }
            setIsLoading(false);
        });
}

void AppViewModel::cancelLoading()
{
    if (!m_listRequest && !m_lookupRequest) {
        return;
    }
    const bool nextPage = m_listRequest && m_listRequestIsNextPage;
    m_listRequest.reset();
    m_lookupRequest.reset();
    if (nextPage) {
        stepCurrentPage(-1);
    }
    setIsLoading(false);
}

QObject* AppViewModel::newRequest(std::unique_ptr<QObject>& slot)
{
    slot = std::make_unique<QObject>(this);
    return slot.get();
}

void AppViewModel::endRequest(std::unique_ptr<QObject>& slot)
{
    // Still inside the client's call on its behalf: not deleted from under it.
    slot.release()->deleteLater();
}

bool AppViewModel::isAnalysisRunning(const QString& slug) const
{
    return m_active.contains(slug);
}

void AppViewModel::generateAnalysis()
{
    if (m_selectedStartup) {
        // The run belongs to the startup selected now, whatever is selected later.
        generateAnalysisFor(Startup(*m_selectedStartup));
    }
}

void AppViewModel::generateAnalysisFor(const Startup& startup)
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
    startRecording(key);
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
                endAnalysis(key, id,
                    StreamError {StreamError::Kind::Network, u"The model client went away."_s, {}, 0},
                    idleTimeout);
                return;
            }
            // Without an answer the run goes on as for a model that cannot reason.
            startStream(
                key, id, prompt, result.ok() ? std::optional(result.value()) : std::nullopt, idleTimeout);
        });
}

void AppViewModel::startStream(const QString& slug, quint64 runId, const QString& prompt,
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

void AppViewModel::connectStream(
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
        [this, slug, runId, idleTimeout] { endAnalysis(slug, runId, std::nullopt, idleTimeout); });
    connect(stream, &ChunkStream::failed, this, [this, slug, runId, idleTimeout](const StreamError& error) {
        endAnalysis(slug, runId, error, idleTimeout);
    });
}

void AppViewModel::stopAnalysis(const QString& slug)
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

void AppViewModel::endAnalysis(const QString& slug, quint64 runId, const std::optional<StreamError>& failure,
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
        run.failureMessage = AnalysisFailure::message();
        run.failureCause = AnalysisFailure::cause(*failure, run.server, idleTimeout);
        if (failure->kind == StreamError::Kind::HttpStatus && run.options.think) {
            m_staleCapabilities.insert({run.server.toString(), run.model});
        }
    } else {
        const bool cut = run.statistics && run.statistics->isCutAtLength();
        run.ending = cut ? AnalysisRun::Ending::CutAtLength : AnalysisRun::Ending::Finished;
    }
    endRecording(key);
    emitRunChanged(key, false);
    // Unless a slot of the change above started it again.
    if (!isAnalysisRunning(key)) {
        emit analysisRunningChanged(key, false);
    }
    updateIsAILoading();
}

void AppViewModel::appendAnswer(const QString& slug, const QString& chunk)
{
    AnalysisRun& run = m_runs[slug];
    run.answer.append(chunk);
    run.phase = AnalysisRun::Phase::Writing;
    if (RunRecorder* recorder = recorderOf(slug)) {
        recorder->setAnswer(run.answer);
    }
    emitRunChanged(slug, true);
}

void AppViewModel::appendReasoning(const QString& slug, const QString& piece)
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
    if (RunRecorder* recorder = recorderOf(slug)) {
        recorder->setReasoning(run.reasoning);
    }
    emitRunChanged(slug, false);
}

void AppViewModel::startRecording(const QString& slug)
{
    if (!m_library) {
        return;
    }
    auto* recorder = new RunRecorder(*m_library, this);
    m_recorders[slug] = recorder;
    connect(recorder, &RunRecorder::completed, recorder, &QObject::deleteLater);
    const auto report = [this, slug, recorder] { recorderReported(slug, recorder); };
    connect(recorder, &RunRecorder::saved, this, report);
    connect(recorder, &RunRecorder::saveFailed, this, report);
    connect(recorder, &RunRecorder::saveResumed, this, report);
    // The run's first change is announced by the caller, with what the first save came to.
    m_startingRecorder = true;
    recorder->start(SavedRun::start(m_runs[slug]));
    m_startingRecorder = false;
}

void AppViewModel::endRecording(const QString& slug)
{
    RunRecorder* recorder = recorderOf(slug);
    const auto run = m_runs.constFind(slug);
    if (!recorder || run == m_runs.cend()) {
        return;
    }
    recorder->end(SavedRun::outcome(run->ending.value_or(AnalysisRun::Ending::Stopped)),
        SavedRun::failure(*run), SavedRun::statistics(*run));
}

RunRecorder* AppViewModel::recorderOf(const QString& slug) const
{
    const auto it = m_recorders.find(slug);
    return it == m_recorders.end() ? nullptr : it->second.data();
}

void AppViewModel::recorderReported(const QString& slug, const RunRecorder* recorder)
{
    // A recorder of a run since replaced saves on, but no longer speaks for the startup's run.
    const auto run = m_runs.find(slug);
    if (recorderOf(slug) != recorder || run == m_runs.end()) {
        return;
    }
    const std::optional<qint64> savedId = recorder->analysisId();
    const QString failure = recorder->failure() ? recorder->failure()->message : QString();
    if (run->savedId == savedId && run->saveFailure == failure) {
        return;
    }
    run->savedId = savedId;
    run->saveFailure = failure;
    if (!m_startingRecorder) {
        emitRunChanged(slug, false);
    }
}

void AppViewModel::emitRunChanged(const QString& slug, bool answerChanged)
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

void AppViewModel::setStartups(const QList<Startup>& startups)
{
    if (m_startups == startups) {
        return;
    }
    m_startups = startups;
    emit startupsChanged();
}

void AppViewModel::appendStartups(const QList<Startup>& startups)
{
    m_startups.append(startups);
    emit startupsChanged();
}

void AppViewModel::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading) {
        return;
    }
    m_isLoading = isLoading;
    emit isLoadingChanged(isLoading);
}

void AppViewModel::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message) {
        return;
    }
    m_errorMessage = message;
    emit errorMessageChanged();
}

void AppViewModel::setCurrentPage(qint64 page)
{
    if (m_currentPage == page) {
        return;
    }
    m_currentPage = page;
    emit currentPageChanged(page);
}

void AppViewModel::stepCurrentPage(qint64 delta)
{
    m_currentPage += delta;
    emit currentPageChanged(m_currentPage);
}

void AppViewModel::setHasMorePages(bool hasMorePages)
{
    if (m_hasMorePages == hasMorePages) {
        return;
    }
    m_hasMorePages = hasMorePages;
    emit hasMorePagesChanged(hasMorePages);
}

void AppViewModel::setTotalCount(qint64 totalCount)
{
    if (m_totalCount == totalCount) {
        return;
    }
    m_totalCount = totalCount;
    emit totalCountChanged(totalCount);
}

void AppViewModel::updateIsAILoading()
{
    const bool isAILoading = !m_active.empty();
    if (m_isAILoading == isAILoading) {
        return;
    }
    m_isAILoading = isAILoading;
    emit isAILoadingChanged(isAILoading);
}
