#include "state/BrowseState.h"

#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/BrowseFailure.h"
#include "state/RevenueBounds.h"

#include <QUrl>

BrowseState::BrowseState(TrustMRRService& trustMRR, QObject* parent)
    : QObject(parent)
    , m_trustMRR(trustMRR)
{ }

BrowseState::~BrowseState() = default;

void BrowseState::setSettings(AppSettings* settings)
{
    m_settings = settings;
}

void BrowseState::setSelectedStartup(const std::optional<Startup>& startup)
{
    if (m_selectedStartup == startup) {
        return;
    }
    m_selectedStartup = startup;
    emit selectedStartupChanged();
}

bool BrowseState::refuseWithoutKey()
{
    if (m_settings && !m_settings->apiKey().isEmpty()) {
        return false;
    }
    setErrorMessage(tr("请先在设置中填入 API Key"));
    return true;
}

void BrowseState::loadStartups(const QString& minimumText, const QString& maximumText, bool loadMore)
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

void BrowseState::searchStartup(const QString& slug)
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

void BrowseState::cancelLoading()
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

QObject* BrowseState::newRequest(std::unique_ptr<QObject>& slot)
{
    slot = std::make_unique<QObject>(this);
    return slot.get();
}

void BrowseState::endRequest(std::unique_ptr<QObject>& slot)
{
    // Still inside the client's call on its behalf: not deleted from under it.
    slot.release()->deleteLater();
}

void BrowseState::setStartups(const QList<Startup>& startups)
{
    if (m_startups == startups) {
        return;
    }
    m_startups = startups;
    emit startupsChanged();
}

void BrowseState::appendStartups(const QList<Startup>& startups)
{
    m_startups.append(startups);
    emit startupsChanged();
}

void BrowseState::setIsLoading(bool isLoading)
{
    if (m_isLoading == isLoading) {
        return;
    }
    m_isLoading = isLoading;
    emit isLoadingChanged(isLoading);
}

void BrowseState::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message) {
        return;
    }
    m_errorMessage = message;
    emit errorMessageChanged();
}

void BrowseState::setCurrentPage(qint64 page)
{
    if (m_currentPage == page) {
        return;
    }
    m_currentPage = page;
    emit currentPageChanged(page);
}

void BrowseState::stepCurrentPage(qint64 delta)
{
    m_currentPage += delta;
    emit currentPageChanged(m_currentPage);
}

void BrowseState::setHasMorePages(bool hasMorePages)
{
    if (m_hasMorePages == hasMorePages) {
        return;
    }
    m_hasMorePages = hasMorePages;
    emit hasMorePagesChanged(hasMorePages);
}

void BrowseState::setTotalCount(qint64 totalCount)
{
    if (m_totalCount == totalCount) {
        return;
    }
    m_totalCount = totalCount;
    emit totalCountChanged(totalCount);
}
