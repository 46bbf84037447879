#include "CoreFixture.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString clearedPreferences()
{
    QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
    preferences.clear();
    preferences.sync();
    // Each test executable keeps its key apart, so tests running side by side never share one.
    return u"Quarnel-tests-"_s + QCoreApplication::applicationName();
}

} // namespace

CoreFixture::CoreFixture(const QStringList& preferredLanguages)
    : settings(AppSettings::Environment {preferredLanguages, clearedPreferences()})
    , trustMRR(network)
    , ollama(network)
    , viewModel(trustMRR, ollama)
{
    settings.setTrustMRRBaseURL(trustServer.url().toString());
    settings.setOllamaBaseURL(modelServer.url().toString());
    if (!QTest::qWaitFor(
            [this] { return settings.apiKeyStorage() != AppSettings::ApiKeyStorage::Loading; }, 10000)) {
        qFatal("the credential store did not answer within 10 s");
    }
    if (!settings.apiKey().isEmpty()) {
        setApiKey(QString());
    }
    viewModel.setSettings(&settings);
}

CoreFixture::~CoreFixture() = default;

void CoreFixture::setApiKey(const QString& key)
{
    settings.setApiKey(key);
    if (!QTest::qWaitFor([this] { return !settings.isSavingApiKey(); }, 10000)) {
        qFatal("the credential store did not take the key within 10 s");
    }
}
