#include "AppViewModel.h"

#include "analysis/ChunkStream.h"
#include "analysis/InsightPrompt.h"
#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/BrowseFailure.h"
#include "state/RevenueBounds.h"

#include <QUrl>

#include <utility>

AppViewModel::AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent)
    : QObject(parent)
    , m_trustMRR(trustMRR)
    , m_ollama(ollama)
{ }

AppViewModel::~AppViewModel() = default;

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

std::optional<QString> AppViewModel::aiInsight(const QString& slug) const
{
    const auto it = m_aiInsights.constFind(slug);
    return it == m_aiInsights.cend() ? std::nullopt : std::optional<QString>(*it);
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
    return m_streams.contains(slug);
}

void AppViewModel::generateAnalysis()
{
    if (!m_settings || !m_selectedStartup) {
        return;
    }
    // The run belongs to the startup selected now, whatever is selected later.
    const Startup startup = *m_selectedStartup;
    const QString key = startup.slug;
    const QString prompt = buildInsightPrompt(startup, m_settings->appLanguage());
    m_ollama.setBaseUrl(QUrl(m_settings->ollamaBaseURL()));
    std::unique_ptr<ChunkStream> owned = m_ollama.generateStream(prompt, m_settings->ollamaModelName());
    ChunkStream* stream = owned.get();
    connect(stream, &ChunkStream::chunkReceived, this,
        [this, key](const QString& chunk) { appendAIInsight(key, chunk); });
    connect(stream, &ChunkStream::finished, this,
        [this, key, stream] { endAnalysis(key, stream, std::nullopt); });
    connect(stream, &ChunkStream::failed, this, [this, key, stream] {
        endAnalysis(key, stream, tr("AI 分析失败，请确保本地 Ollama 正在运行且模型名称正确。"));
    });

    // One answer per entry: an earlier run of this startup would interleave with this one.
    // Destroying it closes its connection and silences it, also from inside its own signals.
    std::unique_ptr<ChunkStream> previous = std::exchange(m_streams[key], std::move(owned));
    const bool wasRunning = previous != nullptr;
    previous.reset();
    setAIInsight(key, QString());
    // Unless a slot of the reset above has stopped it already.
    if (!wasRunning && isAnalysisRunning(key)) {
        emit analysisRunningChanged(key, true);
    }
    updateIsAILoading();
}

void AppViewModel::stopAnalysis(const QString& slug)
{
    auto stopped = m_streams.extract(slug);
    if (stopped.empty()) {
        return;
    }
    stopped.mapped().reset();
    const QString& key = stopped.key();
    // Stopped before it wrote anything: no entry rather than an empty one, so the card offers to
    // generate again instead of an empty analysis with no way to retry.
    if (const auto entry = m_aiInsights.find(key); entry != m_aiInsights.end() && entry->isEmpty()) {
        m_aiInsights.erase(entry);
        emit aiInsightChanged(key, QString());
        emit aiInsightsChanged();
    }
    emit analysisRunningChanged(key, false);
    updateIsAILoading();
}

void AppViewModel::endAnalysis(
    const QString& slug, ChunkStream* stream, const std::optional<QString>& failure)
{
    const auto it = m_streams.find(slug);
    if (it == m_streams.end() || it->second.get() != stream) {
        return;
    }
    auto ended = m_streams.extract(it);
    // Called from the stream's own signal: let it finish emitting before it goes.
    ended.mapped().release()->deleteLater();
    const QString& key = ended.key();
    if (failure) {
        setAIInsight(key, *failure);
    }
    // Unless a slot of the change above started it again.
    if (!isAnalysisRunning(key)) {
        emit analysisRunningChanged(key, false);
    }
    updateIsAILoading();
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

void AppViewModel::setAIInsight(const QString& slug, const QString& text)
{
    // In-place change of one entry: always reported, so the card re-renders every chunk.
    m_aiInsights.insert(slug, text);
    emit aiInsightChanged(slug, text);
    emit aiInsightsChanged();
}

void AppViewModel::appendAIInsight(const QString& slug, const QString& chunk)
{
    QString& entry = m_aiInsights[slug];
    entry.append(chunk);
    // A copy for the slots: one of them may start an analysis, which may grow the table.
    const QString text = entry;
    emit aiInsightChanged(slug, text);
    emit aiInsightsChanged();
}

void AppViewModel::updateIsAILoading()
{
    const bool isAILoading = !m_streams.empty();
    if (m_isAILoading == isAILoading) {
        return;
    }
    m_isAILoading = isAILoading;
    emit isAILoadingChanged(isAILoading);
}
