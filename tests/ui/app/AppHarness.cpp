/*
 * Builds the faked world for UI tests. The constructor clears the app's native preferences and
 * points them at the loopback list and model servers. It also empties the default library folder,
 * installs the list, lookup and logo handlers, and removes any stored key. start() creates the app
 * with environment(); quit() and the destructor destroy it.
 */
#include "AppHarness.h"

#include "SampleLogos.h"
#include "SampleStartups.h"
#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Serves 120 records in pages of 50, with no page item meaning page 1: page 3 starts at record 100
// and is the first page reporting no more. Only the slug "brisklet" can be looked up; every other
// path gets a 404.
FakeHttpScript listOrLookup(const RecordedRequest& request, const QUrl& logoHost)
{
    const QByteArray path = request.path();
    if (path == "/api/v1/startups") {
        const QList<QByteArray> items = request.query().split('&');
        qint64 page = 1;
        for (const QByteArray& item : items) {
            if (item.startsWith("page=")) {
                page = item.mid(5).toLongLong();
            }
        }
        const int first = static_cast<int>((page - 1) * 50);
        return FakeHttpScript::json(200,
            SampleStartups::withLogoHost(SampleStartups::listBody(50, first, 120, page, page < 3), logoHost));
    }
    if (path == "/api/v1/startups/brisklet") {
        return FakeHttpScript::json(
            200, SampleStartups::withLogoHost(SampleStartups::singleBody(), logoHost));
    }
    return FakeHttpScript::json(404, R"({"error":"not found"})");
}

} // namespace

AppHarness::AppHarness()
{
    // Cleared first, so no earlier test leaves its preferences behind.
    QSettings preferences(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s);
    preferences.clear();
    preferences.setValue(u"trustMRRBaseURL"_s, trustServer.url().toString());
    preferences.setValue(u"ollamaBaseURL"_s, modelServer.url().toString());
    preferences.sync();
    // Each harness starts with an empty library; the app it starts again keeps what it saved.
    QDir(QuarnelApp::defaultLibraryFolder()).removeRecursively();
    trustServer.setHandler([logoHost = logoServer.url()](
                               const RecordedRequest& request) { return listOrLookup(request, logoHost); });
    // The logo's picture comes from the request path's hash modulo 97, so the same logo path
    // always gets the same image.
    logoServer.setHandler([](const RecordedRequest& request) {
        return FakeHttpScript::response(200,
            SampleLogos::png(64, static_cast<int>(qHash(request.path()) % 97)),
            {{"Content-Type", "image/png"}});
    });
    storeKey(QString());
}

AppHarness::~AppHarness()
{
    quit();
}

AppSettings::Environment AppHarness::environment()
{
    return {{u"zh-Hans-CN"_s}, u"Quarnel-tests-"_s + QCoreApplication::applicationName()};
}

void AppHarness::storeKey(const QString& key)
{
    AppSettings settings(environment());
    // The key can only be set once the store has finished loading; qFatal ends the run rather than
    // letting later tests start with an unknown key.
    if (!QTest::qWaitFor(
            [&] { return settings.apiKeyStorage() != AppSettings::ApiKeyStorage::Loading; }, 10000)) {
        qFatal("the credential store did not answer within 10 s");
    }
    settings.setApiKey(key);
    if (!QTest::qWaitFor([&] { return !settings.isSavingApiKey(); }, 10000)) {
        qFatal("the credential store did not take the key within 10 s");
    }
}

QuarnelApp& AppHarness::start()
{
    m_app = std::make_unique<QuarnelApp>(environment());
    return *m_app;
}

void AppHarness::quit()
{
    m_app.reset();
}
