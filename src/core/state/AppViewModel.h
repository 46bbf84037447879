#pragma once

#include "service/Startup.h"
#include "settings/AppSettings.h"
#include "state/AnalysisRun.h"
#include "state/AnalysisRuns.h"
#include "state/BrowseState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class AnalysisLibrary;
class AnalysisQueue;
class ModelServerTurns;
class OllamaManager;
class TrustMRRService;

// The state of one main window: the startup list with its paging and busy flags, the last browse
// error, the selection and every analysis of the run. Screens read the properties and call the
// three operations, which return at once and report only through the properties.
//
// Each startup has at most one analysis run (AnalysisRun): its answer, which is what aiInsight()
// gives, its reasoning apart from it, its phase, statistics and how it ended. With the
// application's library, every run is saved there as it happens; a window that closes ends its
// running analyses as stopped. Browsing (BrowseState) and the runs (AnalysisRuns) are kept apart
// behind this object, which forwards to them and passes their signals on.
class AppViewModel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppViewModel)
    Q_PROPERTY(AppSettings* settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(QList<Startup> startups READ startups NOTIFY startupsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(std::optional<QString> errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(qint64 currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(bool hasMorePages READ hasMorePages NOTIFY hasMorePagesChanged)
    Q_PROPERTY(qint64 totalCount READ totalCount NOTIFY totalCountChanged)
    Q_PROPERTY(std::optional<Startup> selectedStartup READ selectedStartup WRITE setSelectedStartup NOTIFY
            selectedStartupChanged)
    Q_PROPERTY(QHash<QString, QString> aiInsights READ aiInsights NOTIFY aiInsightsChanged)
    Q_PROPERTY(bool isAILoading READ isAILoading NOTIFY isAILoadingChanged)

public:
    static constexpr qint64 pageSize = BrowseState::pageSize;

    // The clients are shared by every window; the state object sets their addresses from the
    // settings each time it uses them.
    AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent = nullptr);
    // Saves every analysis in the library, which must outlive this object. The screens of the
    // window read the library's saved analyses, stars and notes through library().
    AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, AnalysisLibrary& library,
        QObject* parent = nullptr);
    ~AppViewModel() override;

    AnalysisLibrary* library() const { return m_library; }
    // The window's queue of analyses, run one after another through generateAnalysisFor().
    AnalysisQueue& analysisQueue() const { return *m_queue; }
    // The turns on the model servers that the queues of every window share; they must outlive this
    // object. Until then the queue only waits for this window's own analyses.
    void setModelServerTurns(ModelServerTurns& turns);

    AppSettings* settings() const { return m_settings; }
    void setSettings(AppSettings* settings);

    const QList<Startup>& startups() const { return m_browse->startups(); }
    bool isLoading() const { return m_browse->isLoading(); }
    const std::optional<QString>& errorMessage() const { return m_browse->errorMessage(); }
    qint64 currentPage() const { return m_browse->currentPage(); }
    bool hasMorePages() const { return m_browse->hasMorePages(); }
    qint64 totalCount() const { return m_browse->totalCount(); }

    const std::optional<Startup>& selectedStartup() const { return m_browse->selectedStartup(); }
    void setSelectedStartup(const std::optional<Startup>& startup);

    // The answer of every startup's analysis.
    QHash<QString, QString> aiInsights() const;
    // The answer of one startup's analysis, if it has one; a failure keeps the text that came.
    std::optional<QString> aiInsight(const QString& slug) const;
    // All of one startup's analysis, if it has one.
    std::optional<AnalysisRun> analysisRun(const QString& slug) const;
    // True while any analysis of this window streams.
    bool isAILoading() const { return m_runs->isAILoading(); }
    // True while the analysis of that startup streams.
    bool isAnalysisRunning(const QString& slug) const;

    // minimumText and maximumText are whole dollars as typed; loadMore asks for the next page.
    // A new search (loadMore false) always starts: a list load or lookup still running is given
    // up first, unanswered, and isLoading stays true throughout. A next page is refused silently
    // while anything loads.
    void loadStartups(const QString& minimumText, const QString& maximumText, bool loadMore);
    // slug as the sidebar passes it: trimmed, lower-cased, not empty. A lookup still running is
    // given up first; a list load runs on beside it.
    void searchStartup(const QString& slug);
    // Gives up the running list load and lookup (the user's Esc, for instance): their requests are
    // aborted and nothing of their answers ever arrives. isLoading falls and no error message is
    // set. The list stays as it is: empty after a new search's reset, unchanged for a next page,
    // whose page number steps back so that the next attempt asks for the same page again.
    // Does nothing while nothing loads.
    void cancelLoading();
    // Analyses the selected startup. A running analysis of the same startup is stopped first and
    // none of its text reaches the entry any more; analyses of other startups run on. With the
    // thinking setting on or off, the server is first asked what the model can do, unless that
    // is known for this server and model already.
    void generateAnalysis();
    // The same for any startup, selected or not (the queue's way).
    void generateAnalysisFor(const Startup& startup);
    // Ends that startup's analysis at once, keeping what was written so far (the run ends as
    // stopped); a run stopped before any text or reasoning leaves no entry. Does nothing when it
    // has no running analysis.
    void stopAnalysis(const QString& slug);

signals:
    void settingsChanged();
    void startupsChanged();
    void isLoadingChanged(bool isLoading);
    void errorMessageChanged();
    void currentPageChanged(qint64 currentPage);
    void hasMorePagesChanged(bool hasMorePages);
    void totalCountChanged(qint64 totalCount);
    void selectedStartupChanged();
    void aiInsightsChanged();
    // The one entry that changed, for views that show a single startup's analysis (also when it
    // went away: aiInsight() then has none).
    void aiInsightChanged(const QString& slug, const QString& text);
    void isAILoadingChanged(bool isAILoading);
    // A startup's analysis started (true) or ended (false) by finishing, failing or being stopped.
    // A new start for a startup whose analysis still runs replaces it without a signal: the
    // startup stays running. Emitted after the entry's last change and before isAILoadingChanged.
    void analysisRunningChanged(const QString& slug, bool running);
    // Anything of that startup's run changed (answer, reasoning, phase, statistics, its end), or
    // the run went away.
    void analysisRunChanged(const QString& slug);

private:
    AppViewModel(TrustMRRService& trustMRR, OllamaManager& ollama, QObject* parent, AnalysisLibrary* library);

    AnalysisLibrary* m_library = nullptr;
    QPointer<AppSettings> m_settings;
    std::unique_ptr<BrowseState> m_browse;
    std::unique_ptr<AnalysisRuns> m_runs;
    // Last, so that it goes first: it watches the other two through this object.
    std::unique_ptr<AnalysisQueue> m_queue;
};
