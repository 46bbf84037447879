#pragma once

#include "analysis/ModelServerTurns.h"
#include "service/Startup.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class AppViewModel;

// Analyses of many startups, run one after another through the window's state object, so each is
// saved in the library like one started from its card. Only one analysis of the window talks to
// the model server at a time:
// - the queue starts its next item only when no analysis of the window runs;
// - an analysis the user starts while a queue item runs goes first: the queue's item is stopped
//   (what it wrote so far is kept as a stopped run) and waits again at the head of the queue.
// Across windows, each item first takes a turn on its model server (ModelServerTurns), held until
// the item ends in any way; while another window's queue has it, this one waits. Analyses started
// by hand take no turn.
// A startup that has a finished analysis, in this window or in the library, is skipped unless it
// was queued with includeFinished. A failed item is marked and the queue goes on.
class AnalysisQueue final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AnalysisQueue)

public:
    enum class State {
        Waiting,
        Running,
        Done, // finished, or cut at the model's length limit
        Failed,
        Stopped, // the user stopped its run, or cancelled the queue while it ran
        Skipped, // it had a finished analysis already
    };
    Q_ENUM(State)

    struct Item
    {
        Startup startup;
        State state = State::Waiting;
        bool includeFinished = false;
        QString failure; // Failed: what went wrong
        QDateTime runStartedAt; // of the run it started, once it ran
    };

    // Without turns shared with other windows, the queue has turns of its own.
    explicit AnalysisQueue(AppViewModel& viewModel, QObject* parent = nullptr);
    ~AnalysisQueue() override;

    // The turns every window's queue shares; they must outlive this queue. A turn held by the
    // running item is given back where it came from when the item ends.
    void setModelServerTurns(ModelServerTurns& turns);

    // Adds the startups at the end, in order, leaving out those waiting or running already; a
    // startup that ended earlier in this queue is queued anew. Into a queue with nothing left to
    // do, this starts a new round: the ended items go first. Returns how many were added.
    qsizetype enqueue(const QList<Startup>& startups, bool includeFinished = false);

    // Lets the running item finish and starts no next one.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    // Stops the running item and drops every waiting one; the ended ones stay to be seen, and how
    // many were dropped (cancelledCount()) until the next round.
    void cancel();
    qsizetype cancelledCount() const { return m_cancelled; }
    // Drops the ended items once nothing waits or runs.
    void clear();

    const QList<Item>& items() const { return m_items; }
    qsizetype count(State state) const;
    // The state of that startup's item, if it is in the queue.
    std::optional<State> stateOf(const QString& slug) const;
    // The item whose analysis runs, if any.
    std::optional<Item> current() const;
    // Something waits or runs.
    bool isActive() const;
    // Its next item waits for a turn on the model server that another queue holds.
    bool isWaitingForTurn() const;
    // The startup waits or runs here: queuing it again would add nothing.
    bool isQueued(const QString& slug) const;
    // Whether this queue started that startup's run (begun at startedAt).
    bool startedRun(const QString& slug, const QDateTime& startedAt) const;

    // Whether the startup has a finished analysis, in the window or in its library.
    bool hasFinishedAnalysis(const QString& slug) const;

signals:
    // Anything about the items or the pause changed.
    void changed();
    // The last waiting item ended: the round is over (not after cancel()).
    void finished();

private:
    void scheduleNext();
    void startNext();
    // Starts the first waiting item that is not to be skipped; false when none is left.
    bool startWaiting();
    // Asks for a turn on the server the next item will use; true once it is held.
    bool holdTurn();
    // Gives back a turn asked for or held, as nothing of this queue will use it now.
    void letTurnGo();
    // Follows the server address of the window's settings, which the turn waited for depends on.
    void watchSettings();
    void runningChanged(const QString& slug, bool running);
    void endCurrent();
    qsizetype indexOf(const QString& slug) const;

    AppViewModel& m_viewModel;
    std::unique_ptr<ModelServerTurns> m_ownTurns;
    ModelServerTurns* m_turns;
    // Declared after the turns it comes from, so it goes first.
    std::unique_ptr<ModelServerTurns::Turn> m_turn;
    QMetaObject::Connection m_serverWatch;
    QList<Item> m_items;
    std::optional<QString> m_current; // the slug of the running item
    qsizetype m_cancelled = 0; // waiting items the last cancel() dropped
    bool m_paused = false;
    bool m_scheduled = false;
    bool m_starting = false; // generateAnalysisFor() runs on the queue's behalf
    bool m_roundOpen = false; // items were queued and the round has not ended yet
};
