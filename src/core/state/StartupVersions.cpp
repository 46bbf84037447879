#include "state/StartupVersions.h"

#include "library/AnalysisLibrary.h"
#include "state/SavedRun.h"

#include <QSignalBlocker>

StartupVersions::StartupVersions(AnalysisLibrary* library, const QString& slug, QObject* parent)
    : QObject(parent)
    , m_library(library)
    , m_slug(slug)
{
    if (!m_library) {
        return;
    }
    m_otherProcess.setInterval(std::chrono::seconds(1));
    connect(&m_otherProcess, &QTimer::timeout, this, &StartupVersions::pollOtherProcess);
    reload();
    const auto listChanged = [this](const QString& changedSlug) {
        if (changedSlug == m_slug) {
            reload();
            emit changed();
        }
    };
    connect(m_library, &AnalysisLibrary::analysisAdded, this, listChanged);
    connect(m_library, &AnalysisLibrary::analysisRemoved, this, listChanged);
    connect(m_library, &AnalysisLibrary::analysisFinished, this, listChanged);
    connect(m_library, &AnalysisLibrary::opened, this, [this] {
        reload();
        emit changed();
    });
    // A version another window still writes grows as it is saved.
    connect(m_library, &AnalysisLibrary::analysisSaved, this, [this](const QString& changedSlug, qint64 id) {
        if (changedSlug == m_slug && m_saved && m_saved->version.id == id) {
            m_saved.reset();
            emit changed();
        }
    });
}

StartupVersions::~StartupVersions() = default;

void StartupVersions::setLiveRun(const std::optional<VersionList::LiveRun>& live)
{
    m_live = live;
}

void StartupVersions::reload()
{
    const LibraryResult<QList<AnalysisVersion>> versions = m_library->versions(m_slug);
    m_ids.clear();
    if (!versions.ok()) {
        m_readFailure = versions.error().message;
        return;
    }
    m_readFailure.clear();
    m_ids.reserve(versions.value().size());
    for (const AnalysisVersion& version : versions.value()) {
        m_ids.append(version.id);
    }
}

StartupVersions::Shown StartupVersions::shown()
{
    Shown at;
    at.items = VersionList::items(m_ids, m_live);
    at.index = VersionList::position(at.items, m_chosen);
    if (at.index < 0) {
        return at;
    }
    const VersionList::Item& item = at.items.at(at.index);
    if (item.live) {
        at.live = true;
        return at;
    }
    // Only the library lists versions that are not the window's run.
    if (!m_saved || m_saved->version.id != *item.id) {
        const LibraryResult<SavedAnalysis> saved = m_library->analysis(*item.id);
        if (!saved.ok()) {
            m_saved.reset();
            m_readFailure = saved.error().message;
            return at;
        }
        m_saved = saved.value();
    }
    at.saved = SavedRun::fromSaved(*m_saved);
    if (m_saved->version.outcome == RunOutcome::Running) {
        const AnalysisLibrary::RecordedBy by = m_library->recordedBy(*item.id);
        at.status = by == AnalysisLibrary::RecordedBy::Nobody ? Status::Unfinished : Status::Elsewhere;
        if (by == AnalysisLibrary::RecordedBy::OtherProcess && !m_otherProcess.isActive()) {
            m_otherProcess.start();
        }
    }
    return at;
}

void StartupVersions::pollOtherProcess()
{
    // Only while the window still stands on that version, and it still runs.
    const QList<VersionList::Item> items = VersionList::items(m_ids, m_live);
    const qsizetype index = VersionList::position(items, m_chosen);
    if (index < 0 || items.at(index).live || !m_saved || items.at(index).id != m_saved->version.id
        || m_saved->version.outcome != RunOutcome::Running) {
        m_otherProcess.stop();
        return;
    }
    const qint64 id = m_saved->version.id;
    const LibraryResult<AnalysisVersion> now = m_library->version(id);
    if (!now.ok() && now.error().kind != LibraryError::Kind::NotFound) {
        return; // tried again on the next tick
    }
    if (!now.ok() || now.value().savedAt != m_saved->version.savedAt
        || now.value().outcome != m_saved->version.outcome) {
        // Saved again, ended or gone: read anew when the window looks.
        m_otherProcess.stop();
        m_saved.reset();
        emit changed();
    } else if (m_library->recordedBy(id) == AnalysisLibrary::RecordedBy::Nobody) {
        // The process writing it ended before the run did.
        m_otherProcess.stop();
        emit changed();
    }
}

bool StartupVersions::step(int towardsOlder)
{
    const QList<VersionList::Item> items = VersionList::items(m_ids, m_live);
    const qsizetype index = VersionList::position(items, m_chosen);
    const qsizetype next = index + towardsOlder;
    if (index < 0 || next < 0 || next >= items.size()) {
        return false;
    }
    m_chosen = items.at(next);
    emit changed();
    return true;
}

void StartupVersions::showNewest()
{
    if (m_chosen) {
        m_chosen.reset();
        emit changed();
    }
}

std::optional<LibraryResult<AnalysisVersion>> StartupVersions::deleteShown()
{
    const Shown at = shown();
    if (!m_library || at.index < 0 || (!at.live && !at.saved)) {
        return std::nullopt;
    }
    const std::optional<qint64> id = at.items.at(at.index).id;
    if (!id) {
        return std::nullopt;
    }
    // The library's signal reloads the list; the change is told once the window stands anew.
    const LibraryResult<SavedAnalysis> removed = [this, id] {
        const QSignalBlocker quiet(this);
        return m_library->removeAnalysis(*id);
    }();
    if (!removed.ok()) {
        return LibraryResult<AnalysisVersion>::failure(removed.error());
    }
    m_deleted = removed.value();
    const qsizetype next = at.index + 1 < at.items.size() ? at.index + 1 : at.index - 1;
    m_chosen = next >= 0 ? std::optional(at.items.at(next)) : std::nullopt;
    emit changed();
    return LibraryResult<AnalysisVersion>::success(m_deleted->version);
}

std::optional<LibraryStatus> StartupVersions::undo()
{
    if (!m_library || !m_deleted) {
        return std::nullopt;
    }
    const LibraryResult<qint64> restored = [this] {
        const QSignalBlocker quiet(this);
        return m_library->restoreAnalysis(*m_deleted);
    }();
    if (!restored.ok()) {
        return LibraryStatus::failure(restored.error());
    }
    m_chosen = VersionList::Item {restored.value(), false};
    m_deleted.reset();
    emit changed();
    return LibraryStatus::success({});
}

void StartupVersions::forgetDeleted()
{
    m_deleted.reset();
}
