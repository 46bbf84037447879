#pragma once

#include "service/Startup.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AppSettings;
class TrustMRRService;

// Browsing the service: the startup list with its paging and busy flag, the last error, the lookup
// of one startup and the selection. The operations return at once and report only through the
// fields, each with its change signal.
class BrowseState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrowseState)

public:
    static constexpr qint64 pageSize = 50;

    // The client is shared by every window; its address is set from the settings for each request.
    explicit BrowseState(TrustMRRService& trustMRR, QObject* parent = nullptr);
    ~BrowseState() override;

    void setSettings(AppSettings* settings);

    const QList<Startup>& startups() const { return m_startups; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    qint64 currentPage() const { return m_currentPage; }
    bool hasMorePages() const { return m_hasMorePages; }
    qint64 totalCount() const { return m_totalCount; }

    const std::optional<Startup>& selectedStartup() const { return m_selectedStartup; }
    void setSelectedStartup(const std::optional<Startup>& startup);

    void loadStartups(const QString& minimumText, const QString& maximumText, bool loadMore);
    void searchStartup(const QString& slug);
    void cancelLoading();

signals:
    void startupsChanged();
    void isLoadingChanged(bool isLoading);
    void errorMessageChanged();
    void currentPageChanged(qint64 currentPage);
    void hasMorePagesChanged(bool hasMorePages);
    void totalCountChanged(qint64 totalCount);
    void selectedStartupChanged();

private:
    bool refuseWithoutKey();
    void setStartups(const QList<Startup>& startups);
    void appendStartups(const QList<Startup>& startups);
    void setIsLoading(bool isLoading);
    void setErrorMessage(const std::optional<QString>& message);
    void setCurrentPage(qint64 page);
    void stepCurrentPage(qint64 delta);
    void setHasMorePages(bool hasMorePages);
    void setTotalCount(qint64 totalCount);
    // A new caller object for a request; destroying it aborts the request unanswered.
    QObject* newRequest(std::unique_ptr<QObject>& slot);
    // The request whose answer is being handled has ended: its caller object goes once the
    // client is done with it.
    static void endRequest(std::unique_ptr<QObject>& slot);

    TrustMRRService& m_trustMRR;
    QPointer<AppSettings> m_settings;
    QList<Startup> m_startups;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    qint64 m_currentPage = 1;
    bool m_hasMorePages = false;
    qint64 m_totalCount = 0;
    std::optional<Startup> m_selectedStartup;

    // The caller objects of the running list load and lookup.
    std::unique_ptr<QObject> m_listRequest;
    bool m_listRequestIsNextPage = false;
    std::unique_ptr<QObject> m_lookupRequest;
};
