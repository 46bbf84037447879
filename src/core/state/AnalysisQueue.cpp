/*
 * Runs the analyses of queued startups one at a time through the view model. enqueue() appends
 * items, and scheduleNext() defers startNext() to the event loop; startWaiting() skips startups
 * that are finished, takes a server turn with holdTurn() and asks the view model to generate. The
 * view model's running signals come back through runningChanged(), which either yields to a
 * hand-started analysis or passes the end to endCurrent(), which records the item's state and
 * schedules the next pass. These methods share m_current, m_turn, m_scheduled and m_roundOpen.
 */
#include "state/AnalysisQueue.h"

#include "settings/AppSettings.h"
#include "state/AppViewModel.h"
#include "state/queue/FinishedAnalyses.h"

#include <QTimer>

#include <algorithm>

AnalysisQueue::AnalysisQueue(AppViewModel& viewModel, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_ownTurns(std::make_unique<ModelServerTurns>())
    , m_turns(m_ownTurns.get())
{
    connect(&m_viewModel, &AppViewModel::analysisRunningChanged, this, &AnalysisQueue::runningChanged);
    connect(&m_viewModel, &AppViewModel::settingsChanged, this, &AnalysisQueue::watchSettings);
    watchSettings();
    // The window's own analysis ended: the queue's turn may have come.
    connect(&m_viewModel, &AppViewModel::isAILoadingChanged, this, [this](bool loading) {
        if (!loading) {
            scheduleNext();
        }
    });
}

AnalysisQueue::~AnalysisQueue() = default;

void AnalysisQueue::setModelServerTurns(ModelServerTurns& turns)
{
    if (m_turns == &turns) {
        return;
    }
    m_turns = &turns;
    // A turn only waited for is asked for again of the new turns.
    if (!m_current && m_turn) {
        m_turn.reset();
        scheduleNext();
    }
}

qsizetype AnalysisQueue::enqueue(const QList<Startup>& startups, bool includeFinished)
{
    // Resetting m_cancelled here ends the count that cancelledCount() kept for the previous round.
    if (!isActive()) {
        m_items.clear();
        m_cancelled = 0;
    }
    qsizetype added = 0;
    for (const Startup& startup : startups) {
        const qsizetype existing = indexOf(startup.slug);
        // An ended item with the same slug is removed and appended anew, so it moves to the end
        // with a fresh state, failure and run time.
        if (existing >= 0) {
            if (m_items[existing].state == State::Waiting || m_items[existing].state == State::Running) {
                continue;
            }
            m_items.removeAt(existing);
        }
        Item item {startup, State::Waiting, includeFinished, {}, {}};
        // Skipped is decided now so the list shows it at once; startWaiting() checks again,
        // because an analysis may finish before the item's turn comes.
        if (!includeFinished && hasFinishedAnalysis(startup.slug)) {
            item.state = State::Skipped;
        }
        m_items.append(item);
        ++added;
    }
    // Even a round of only skipped items sets m_roundOpen: once nothing runs, the scheduled pass
    // finds nothing waiting and emits finished().
    if (added > 0) {
        m_roundOpen = true;
        emit changed();
        scheduleNext();
    }
    return added;
}

void AnalysisQueue::pause()
{
    if (m_paused) {
        return;
    }
    m_paused = true;
    // A granted turn of the running item stays until endCurrent(); a turn only asked for is
    // dropped, so this queue holds no place in line while paused.
    if (!m_current) {
        m_turn.reset();
    }
    emit changed();
}

void AnalysisQueue::resume()
{
    if (!m_paused) {
        return;
    }
    m_paused = false;
    emit changed();
    scheduleNext();
}

void AnalysisQueue::cancel()
{
    if (!isActive() && !m_paused) {
        return;
    }
    m_cancelled = m_items.removeIf([](const Item& item) { return item.state == State::Waiting; });
    m_paused = false;
    m_roundOpen = false;
    if (const std::optional<QString> slug = std::exchange(m_current, std::nullopt)) {
        m_items[indexOf(*slug)].state = State::Stopped;
        // Its end comes back through runningChanged(), no longer as the queue's.
        m_viewModel.stopAnalysis(*slug);
    }
    // After the stop, so that its request is gone before the next queue's.
    m_turn.reset();
    emit changed();
}

void AnalysisQueue::clear()
{
    if (isActive() || m_items.isEmpty()) {
        return;
    }
    m_items.clear();
    m_cancelled = 0;
    emit changed();
}

qsizetype AnalysisQueue::count(State state) const
{
    return std::count_if(
        m_items.cbegin(), m_items.cend(), [state](const Item& item) { return item.state == state; });
}

std::optional<AnalysisQueue::State> AnalysisQueue::stateOf(const QString& slug) const
{
    const qsizetype index = indexOf(slug);
    return index >= 0 ? std::optional(m_items.at(index).state) : std::nullopt;
}

std::optional<AnalysisQueue::Item> AnalysisQueue::current() const
{
    if (!m_current) {
        return std::nullopt;
    }
    return m_items.at(indexOf(*m_current));
}

bool AnalysisQueue::isActive() const
{
    return m_current.has_value() || count(State::Waiting) > 0;
}

bool AnalysisQueue::isWaitingForTurn() const
{
    return !m_current && m_turn && !m_turn->isGranted();
}

bool AnalysisQueue::isQueued(const QString& slug) const
{
    const qsizetype index = indexOf(slug);
    return index >= 0
        && (m_items.at(index).state == State::Waiting || m_items.at(index).state == State::Running);
}

bool AnalysisQueue::startedRun(const QString& slug, const QDateTime& startedAt) const
{
    const qsizetype index = indexOf(slug);
    // The start time tells this queue's run apart from any later run of the same startup.
    return index >= 0 && m_items.at(index).runStartedAt == startedAt;
}

bool AnalysisQueue::hasFinishedAnalysis(const QString& slug) const
{
    return FinishedAnalyses::has(m_viewModel, slug);
}

void AnalysisQueue::scheduleNext()
{
    // On a later turn: never from inside the state object's own signals.
    if (m_scheduled) {
        return;
    }
    // m_scheduled folds many requests made in one event-loop pass into a single startNext(); it is
    // cleared before that call, so a request made from inside it schedules again.
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        startNext();
    });
}

void AnalysisQueue::startNext()
{
    if (m_current) {
        return;
    }
    // A running analysis of the window ends first.
    if (!m_paused && !m_viewModel.isAILoading() && startWaiting()) {
        return;
    }
    // Reached when paused, when the window is busy or when nothing is left to start: the turn is
    // given back.
    letTurnGo();
    // std::exchange lets finished() fire only once per round; cancel() closes the round
    // beforehand, so it does not fire after a cancel.
    if (count(State::Waiting) == 0 && std::exchange(m_roundOpen, false)) {
        emit finished();
    }
}

bool AnalysisQueue::startWaiting()
{
    bool skipped = false;
    for (Item& item : m_items) {
        if (item.state != State::Waiting) {
            continue;
        }
        if (!item.includeFinished && hasFinishedAnalysis(item.startup.slug)) {
            item.state = State::Skipped;
            skipped = true;
            continue;
        }
        // Without a turn the item stays Waiting; the turn's callback schedules a pass that comes
        // back to this same item.
        if (!holdTurn()) {
            if (skipped) {
                emit changed();
            }
            return true;
        }
        const QString slug = item.startup.slug;
        item.state = State::Running;
        m_current = slug;
        // m_starting makes runningChanged() ignore any running signal sent during this call,
        // instead of taking it for a hand-started analysis.
        m_starting = true;
        m_viewModel.generateAnalysisFor(item.startup);
        m_starting = false;
        const std::optional<AnalysisRun> run = m_viewModel.analysisRun(slug);
        // A slot reached during generateAnalysisFor() may have cancelled or replaced this item;
        // the item is found again by slug because those slots may have changed m_items.
        if (m_current == slug) {
            if (run && run->isRunning()) {
                m_items[indexOf(slug)].runStartedAt = run->startedAt;
            } else {
                // Nothing started (the window has no settings yet).
                Item& failed = m_items[indexOf(slug)];
                failed.state = State::Failed;
                failed.failure = tr("分析没有开始");
                m_current.reset();
                // Giving back the turn and scheduling a pass keeps one failed start from halting
                // the queue.
                m_turn.reset();
                scheduleNext();
            }
        }
        emit changed();
        return true;
    }
    if (skipped) {
        emit changed();
    }
    return false;
}

bool AnalysisQueue::holdTurn()
{
    const AppSettings* settings = m_viewModel.settings();
    if (!settings) {
        m_turn.reset(); // nothing will be sent
        return true;
    }
    const QString server = ModelServerTurns::serverOf(settings->ollamaBaseURL());
    // A turn held or asked for on the same server is reused; a turn on another server is dropped
    // before asking anew.
    if (m_turn && m_turn->server() == server) {
        return m_turn->isGranted();
    }
    m_turn.reset();
    // The callback only schedules a pass, so a grant signalled from inside the turns object is
    // acted on later.
    m_turn = m_turns->ask(server, [this] { scheduleNext(); });
    if (m_turn->isGranted()) {
        return true;
    }
    emit changed(); // it shows that it waits
    return false;
}

void AnalysisQueue::letTurnGo()
{
    // Read before the reset, after which it is always false.
    const bool wasWaiting = isWaitingForTurn();
    m_turn.reset();
    if (wasWaiting) {
        emit changed();
    }
}

void AnalysisQueue::watchSettings()
{
    // Dropping the old connection first keeps a single watch, on whichever settings object is
    // current.
    disconnect(m_serverWatch);
    // A queue waiting in one server's line for another server would wait for nothing.
    const auto askAgain = [this] {
        if (isWaitingForTurn()) {
            scheduleNext();
        }
    };
    if (AppSettings* settings = m_viewModel.settings()) {
        m_serverWatch = connect(settings, &AppSettings::ollamaBaseURLChanged, this, askAgain);
    }
    askAgain();
}

void AnalysisQueue::runningChanged(const QString& slug, bool running)
{
    if (running) {
        if (m_starting || slug == m_current) {
            return;
        }
        // An analysis started by hand (the card's button) is not queued and takes no turn: the user
        // wants it now. While it runs the queue starts nothing, so its place in line goes.
        if (!m_current) {
            letTurnGo();
            return;
        }
        // The user started another analysis: it goes first, the queue's item waits again.
        const QString yielded = *std::exchange(m_current, std::nullopt);
        Item item = m_items.takeAt(indexOf(yielded));
        item.state = State::Waiting;
        item.runStartedAt = {};
        const auto firstWaiting = std::find_if(
            m_items.cbegin(), m_items.cend(), [](const Item& each) { return each.state == State::Waiting; });
        m_items.insert(firstWaiting - m_items.cbegin(), item);
        // m_current is already cleared, so the stop signal for this item does not reach
        // endCurrent().
        m_viewModel.stopAnalysis(yielded);
        m_turn.reset();
        emit changed();
        return;
    }
    if (m_current && slug == *m_current) {
        endCurrent();
    }
}

void AnalysisQueue::endCurrent()
{
    const QString slug = *std::exchange(m_current, std::nullopt);
    Item& item = m_items[indexOf(slug)];
    const std::optional<AnalysisRun> run = m_viewModel.analysisRun(slug);
    if (!run || !run->ending) {
        item.state = State::Stopped; // stopped before it wrote anything
    } else {
        switch (*run->ending) {
        case AnalysisRun::Ending::Finished:
        case AnalysisRun::Ending::CutAtLength:
            item.state = State::Done;
            break;
        case AnalysisRun::Ending::Stopped:
            item.state = State::Stopped;
            break;
        case AnalysisRun::Ending::Failed:
            item.state = State::Failed;
            item.failure = run->failureCause.isEmpty() ? run->failureMessage : run->failureCause;
            break;
        }
    }
    m_turn.reset();
    emit changed();
    scheduleNext();
}

qsizetype AnalysisQueue::indexOf(const QString& slug) const
{
    const auto it = std::find_if(
        m_items.cbegin(), m_items.cend(), [&slug](const Item& item) { return item.startup.slug == slug; });
    return it == m_items.cend() ? -1 : it - m_items.cbegin();
}
