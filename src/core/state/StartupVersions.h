#pragma once

#include "library/LibraryError.h"
#include "library/SavedAnalysis.h"
#include "state/AnalysisRun.h"
#include "state/VersionList.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class AnalysisLibrary;

// The saved analyses of one startup as a window steps through them: newest first, with the
// window's own run standing in for its saved copy (VersionList), the one the window stands on, and
// deleting that one with an undo. Any window of the application may add or remove versions: the
// list follows the library's signals. A version another process is writing sends none here: while
// the window stands on one, it is read again as that process saves it, until it ends or that
// process is gone. Without a library there is only the window's run.
class StartupVersions final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StartupVersions)

public:
    // How a saved version stands.
    enum class Status {
        Ended,
        Unfinished, // saved as running by a process that ended before the run did
        Elsewhere, // saved as running, and still being written by another window or process
    };

    // Where the window stands.
    struct Shown
    {
        QList<VersionList::Item> items; // newest first
        qsizetype index = -1; // in items; -1: nothing is listed
        bool live = false; // the window's own run stands there
        std::optional<AnalysisRun> saved; // the saved version there; none when it could not be read
        Status status = Status::Ended;
    };

    StartupVersions(AnalysisLibrary* library, const QString& slug, QObject* parent = nullptr);
    ~StartupVersions() override;

    const QString& slug() const { return m_slug; }

    // The window's run of the startup, if it has one. Set before shown(): the window's run changes
    // without the library telling.
    void setLiveRun(const std::optional<VersionList::LiveRun>& live);

    // A saved version is read when the window first stands on it, and again once it is saved anew.
    Shown shown();

    // One step towards the older (+1) or the newer (-1) versions; false at either end.
    bool step(int towardsOlder);
    // Back to the newest: a new run is the one to watch.
    void showNewest();

    // Deletes the version the window stands on, keeping it for undo(), and stands on the next older
    // version, else on the newer one. What was deleted, or why it could not be; nothing when the
    // window stands on nothing saved.
    std::optional<LibraryResult<AnalysisVersion>> deleteShown();
    // Brings the deleted version back and stands on it; nothing when there is none to bring back.
    std::optional<LibraryStatus> undo();
    bool canUndo() const { return m_deleted.has_value(); }
    // The deleted version is gone for good.
    void forgetDeleted();

    // Why the saved versions, or the one stood on, could not be read; empty once they could.
    const QString& readFailure() const { return m_readFailure; }

signals:
    // What is listed or where the window stands changed, or the saved version stood on was saved
    // again.
    void changed();

private:
    void reload();
    // While the window stands on a version another process writes.
    void pollOtherProcess();

    AnalysisLibrary* m_library;
    const QString m_slug;
    QList<qint64> m_ids; // saved, newest first
    QString m_readFailure;
    std::optional<VersionList::LiveRun> m_live;
    std::optional<VersionList::Item> m_chosen; // none: the newest
    std::optional<SavedAnalysis> m_saved; // the saved version last read
    std::optional<SavedAnalysis> m_deleted; // what undo brings back
    QTimer m_otherProcess; // polls the version stood on that another process writes
};
