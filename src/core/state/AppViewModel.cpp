#include "AppViewModel.h"

#include "state/AnalysisQueue.h"

AppViewModel::AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent)
    : AppViewModel(trustMRR, ollama, parent, nullptr)
{ }

AppViewModel::AppViewModel(
    TrustMRRService& trustMRR, OllamaManager& ollama, AnalysisLibrary& library, QObject* parent)
    : AppViewModel(trustMRR, ollama, parent, &library)
{ }

AppViewModel::AppViewModel(
    TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent, AnalysisLibrary* library)
    : QObject(parent)
    , m_library(library)
    , m_browse(std::make_unique<BrowseState>(trustMRR))
    , m_runs(std::make_unique<AnalysisRuns>(ollama, library))
    , m_queue(std::make_unique<AnalysisQueue>(*this))
{
    // Passed on as they come, so their order is the two parts' own.
    BrowseState* browse = m_browse.get();
    connect(browse, &BrowseState::startupsChanged, this, &AppViewModel::startupsChanged);
    connect(browse, &BrowseState::isLoadingChanged, this, &AppViewModel::isLoadingChanged);
    connect(browse, &BrowseState::errorMessageChanged, this, &AppViewModel::errorMessageChanged);
    connect(browse, &BrowseState::currentPageChanged, this, &AppViewModel::currentPageChanged);
    connect(browse, &BrowseState::hasMorePagesChanged, this, &AppViewModel::hasMorePagesChanged);
    connect(browse, &BrowseState::totalCountChanged, this, &AppViewModel::totalCountChanged);
    connect(browse, &BrowseState::selectedStartupChanged, this, &AppViewModel::selectedStartupChanged);

    AnalysisRuns* runs = m_runs.get();
    connect(runs, &AnalysisRuns::aiInsightsChanged, this, &AppViewModel::aiInsightsChanged);
    connect(runs, &AnalysisRuns::aiInsightChanged, this, &AppViewModel::aiInsightChanged);
    connect(runs, &AnalysisRuns::isAILoadingChanged, this, &AppViewModel::isAILoadingChanged);
    connect(runs, &AnalysisRuns::analysisRunningChanged, this, &AppViewModel::analysisRunningChanged);
    connect(runs, &AnalysisRuns::analysisRunChanged, this, &AppViewModel::analysisRunChanged);
}

AppViewModel::~AppViewModel() = default;

void AppViewModel::setSettings(AppSettings* settings)
{
    m_settings = settings;
    m_browse->setSettings(settings);
    m_runs->setSettings(settings);
    emit settingsChanged();
}

void AppViewModel::setModelServerTurns(ModelServerTurns& turns)
{
    m_queue->setModelServerTurns(turns);
}

void AppViewModel::setSelectedStartup(const std::optional<Startup>& startup)
{
    m_browse->setSelectedStartup(startup);
}

QHash<QString, QString> AppViewModel::aiInsights() const
{
    return m_runs->aiInsights();
}

std::optional<QString> AppViewModel::aiInsight(const QString& slug) const
{
    return m_runs->aiInsight(slug);
}

std::optional<AnalysisRun> AppViewModel::analysisRun(const QString& slug) const
{
    return m_runs->analysisRun(slug);
}

bool AppViewModel::isAnalysisRunning(const QString& slug) const
{
    return m_runs->isAnalysisRunning(slug);
}

void AppViewModel::loadStartups(const QString& minimumText, const QString& maximumText, bool loadMore)
{
    m_browse->loadStartups(minimumText, maximumText, loadMore);
}

void AppViewModel::searchStartup(const QString& slug)
{
    m_browse->searchStartup(slug);
}

void AppViewModel::cancelLoading()
{
    m_browse->cancelLoading();
}

void AppViewModel::generateAnalysis()
{
    if (const std::optional<Startup>& selected = m_browse->selectedStartup()) {
        // The run belongs to the startup selected now, whatever is selected later.
        generateAnalysisFor(Startup(*selected));
    }
}

void AppViewModel::generateAnalysisFor(const Startup& startup)
{
    m_runs->start(startup);
}

void AppViewModel::stopAnalysis(const QString& slug)
{
    m_runs->stop(slug);
}
