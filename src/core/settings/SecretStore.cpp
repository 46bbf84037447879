#include "SecretStore.h"

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

bool succeeded(const QKeychain::Job& job, bool removing)
{
    // Removing an entry that is not there leaves the store as wanted.
    return job.error() == QKeychain::NoError || (removing && job.error() == QKeychain::EntryNotFound);
}

} // namespace

SecretStore::SecretStore(const QString& service, const QString& key, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_key(key)
{ }

// Jobs are not parented to the store: QtKeychain may call back into a job after its D-Bus reply
// arrives, so a job must outlive a store destroyed mid-flight. Jobs delete themselves when done and
// report to the store only while it exists (the connection's context).

void SecretStore::load()
{
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job* finishedJob) {
        auto* readJob = static_cast<QKeychain::ReadPasswordJob*>(finishedJob);
        if (readJob->error() == QKeychain::NoError) {
            emit loaded(readJob->textData());
        } else if (readJob->error() == QKeychain::EntryNotFound) {
            emit loaded(QString());
        } else {
            emit loadFailed(readJob->errorString());
        }
    });
    job->start();
}

void SecretStore::save(const QString& value)
{
    if (m_saving) {
        m_queued = value;
        return;
    }
    m_saving = true;
    startSave(value);
}

void SecretStore::startSave(const QString& value)
{
    const bool removing = value.isEmpty();
    QKeychain::Job* job = nullptr;
    if (removing) {
        auto* deleteJob = new QKeychain::DeletePasswordJob(m_service);
        deleteJob->setKey(m_key);
        job = deleteJob;
    } else {
        auto* writeJob = new QKeychain::WritePasswordJob(m_service);
        writeJob->setKey(m_key);
        writeJob->setTextData(value);
        job = writeJob;
    }
    job->setInsecureFallback(false);
    connect(job, &QKeychain::Job::finished, this, [this, removing](QKeychain::Job* finishedJob) {
        saveFinished(succeeded(*finishedJob, removing), finishedJob->errorString());
    });
    job->start();
}

void SecretStore::saveFinished(bool ok, const QString& error)
{
    if (m_queued) {
        // A newer value waits: the outcome of this one no longer matters.
        const QString next = *std::exchange(m_queued, std::nullopt);
        startSave(next);
        return;
    }
    m_saving = false;
    if (ok) {
        emit saved();
    } else {
        emit saveFailed(error.isEmpty() ? u"the credential store refused the key"_s : error);
    }
}
