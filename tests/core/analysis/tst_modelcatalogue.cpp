/*
 * Tests the model catalogue against scripted HTTP servers that answer its model list and model
 * details requests. init clears the stored settings, then builds a server, a network manager, the
 * settings, a manager and the catalogue in that order, with the settings pointed at the server.
 * cleanup destroys them in reverse. A test drives the catalogue by editing settings or calling
 * refresh, waits on its modelNamesUpdated and capabilitiesUpdated signals, and counts per path the
 * requests each server received to prove what was and was not asked.
 */
#include "FakeHttpServer.h"
#include "ModelStream.h"
#include "analysis/ModelCatalogue.h"
#include "analysis/OllamaManager.h"
#include "settings/AppSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A model server with `names`, where only models named with "qwen3" can think; every answer comes
// `delayMs` late.
FakeHttpServer::Handler modelServer(const QStringList& names, int delayMs = 0)
{
    // The script starts with the delay, so every answer from this server, list or details, is late
    // by the same delayMs.
    return [names, delayMs](const RecordedRequest& request) {
        FakeHttpScript answer = FakeHttpScript().wait(delayMs);
        if (request.path() == "/api/tags") {
            return answer.append(FakeHttpScript::json(200, ModelStream::tagsBody(names)));
        }
        if (request.path() == "/api/show") {
            // The details request carries the model name in its body, so a substring test of the
            // raw body picks the answer; a name such as "qwen3:8b" gets the thinking capability.
            const bool thinks = request.body.contains("qwen3");
            return answer.append(FakeHttpScript::json(200,
                ModelStream::showBody(
                    thinks ? QStringList {u"completion"_s, u"thinking"_s} : QStringList {u"completion"_s})));
        }
        // Any other path gets a 404, so an unexpected request shows up as a failure rather than as
        // an answer.
        return answer.append(FakeHttpScript::response(404, "not found"));
    };
}

int requestsTo(const FakeHttpServer& server, const QByteArray& path)
{
    const QList<RecordedRequest> requests = server.requests();
    // count_if gives a signed difference type, narrowed here for comparison with the int counts in
    // the tests.
    return static_cast<int>(std::count_if(requests.cbegin(), requests.cend(),
        [&path](const RecordedRequest& request) { return request.path() == path; }));
}

// Change picks which setting a row edits; Failure picks how the second refresh of a test goes
// wrong.
enum class Change { Address, ModelName };
enum class Failure { Refused, ServerError, NotAModelList, Dropped };

} // namespace

// The model catalogue asks the configured server about its models: once a change of the settings
// has settled or when told to, taking only the newest answer, and forgetting what a failed request
// could not confirm.
class TestModelCatalogue final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void olderAnswerArrivingLaterIsDropped();
    void settingChangesSettleIntoOneRequest_data();
    void settingChangesSettleIntoOneRequest();
    void failedRequestLeavesNothingKnown_data();
    void failedRequestLeavesNothingKnown();
    void modelsKeepTheirSizes();

private: // NOLINT(readability-redundant-access-specifiers): the slots above are private too
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<OllamaManager> m_ollama;
    std::unique_ptr<ModelCatalogue> m_catalogue;
};

void TestModelCatalogue::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so nothing a test writes lands among the
    // user's real files.
    QStandardPaths::setTestModeEnabled(true);
}

void TestModelCatalogue::init()
{
    // Settings from an earlier test or run are cleared first, so each test starts from defaults.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, u"Quarnel"_s, u"Quarnel"_s).clear();
    m_server = std::make_unique<FakeHttpServer>();
    m_network = std::make_unique<QNetworkAccessManager>();
    m_settings = std::make_unique<AppSettings>(
        AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-tests-catalogue"_s});
    // The address is set before the catalogue is built, so from its start the catalogue talks to
    // this test's server.
    m_settings->setOllamaBaseURL(m_server->url().toString());
    m_ollama = std::make_unique<OllamaManager>(*m_network);
    m_catalogue = std::make_unique<ModelCatalogue>(*m_ollama, *m_settings);
}

void TestModelCatalogue::cleanup()
{
    // Each object goes before the ones it was built from: the catalogue before the manager and
    // settings, the manager before the network, and the server last.
    m_catalogue.reset();
    m_ollama.reset();
    m_settings.reset();
    m_network.reset();
    m_server.reset();
}

void TestModelCatalogue::olderAnswerArrivingLaterIsDropped()
{
    // The first server is slow; before it answers, the user has moved on to a quicker one.
    m_server->setHandler(modelServer({u"qwen3:8b"_s, u"gemma3:4b"_s}, 1000));
    FakeHttpServer quick;
    quick.setHandler(modelServer({u"mistral:7b"_s}));
    QSignalSpy names(m_catalogue.get(), &ModelCatalogue::modelNamesUpdated);
    QSignalSpy capabilities(m_catalogue.get(), &ModelCatalogue::capabilitiesUpdated);
    QSignalSpy replies(m_network.get(), &QNetworkAccessManager::finished);
    m_settings->setOllamaModelName(u"qwen3:8b"_s);
    m_catalogue->refresh();
    m_settings->setOllamaBaseURL(quick.url().toString());
    // The second refresh goes to the quick server while both requests to the slow one are still
    // waiting.
    m_catalogue->refresh();

    // One update of each kind means only the quick server's answers were taken so far.
    QTRY_COMPARE(names.count(), 1);
    QTRY_COMPARE(capabilities.count(), 1);
    QCOMPARE(m_catalogue->modelNames(), QStringList {u"mistral:7b"_s});
    const std::optional<ModelCapabilities> known = m_catalogue->capabilities(u"qwen3:8b"_s);
    // The capabilities come from the quick server's details answer: its handler gives thinking to
    // any name containing qwen3, whatever its list holds.
    QVERIFY(known && known->canThink());
    QCOMPARE(replies.count(), 2); // the quick server's two answers, and only they so far

    // The slow answers come last and change nothing, for this server or the slow one.
    QTRY_COMPARE_WITH_TIMEOUT(replies.count(), 4, 10000);
    QCOMPARE(names.count(), 1);
    QCOMPARE(capabilities.count(), 1);
    QCOMPARE(m_catalogue->modelNames(), QStringList {u"mistral:7b"_s});
    // The two-argument lookup asks about the slow server by its address: its late answer was not
    // stored even under the server that gave it.
    QVERIFY(!m_catalogue->capabilities(m_server->url(), u"qwen3:8b"_s).has_value());
    QCOMPARE(requestsTo(*m_server, "/api/tags"), 1);
    // One request per path shows the slow server was asked only by the first refresh, not again
    // when the address moved on.
    QCOMPARE(requestsTo(*m_server, "/api/show"), 1);
}

void TestModelCatalogue::settingChangesSettleIntoOneRequest_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("path");

    // Another address pasted, undone and pasted again; a model's name typed letter by letter.
    QTest::newRow("address: model names") << Change::Address << "/api/tags"_ba;
    QTest::newRow("address: what the model can do") << Change::Address << "/api/show"_ba;
    QTest::newRow("model name: what the model can do") << Change::ModelName << "/api/show"_ba;
}

void TestModelCatalogue::settingChangesSettleIntoOneRequest()
{
    QFETCH(Change, change);
    QFETCH(QByteArray, path);

    m_server->setHandler(modelServer({u"qwen3:8b"_s}));
    FakeHttpServer other;
    other.setHandler(modelServer({u"qwen3:8b"_s, u"gemma3:4b"_s}));
    QSignalSpy names(m_catalogue.get(), &ModelCatalogue::modelNamesUpdated);
    QSignalSpy capabilities(m_catalogue.get(), &ModelCatalogue::capabilitiesUpdated);
    FakeHttpServer* asked = m_server.get();
    if (change == Change::Address) {
        // The address goes to the other server, back, and to the other one again, each change
        // followed by an event-loop turn like the pause between two edits.
        for (const FakeHttpServer* server : {&other, m_server.get(), &other}) {
            m_settings->setOllamaBaseURL(server->url().toString());
            QCoreApplication::processEvents(); // as between two edits
        }
        asked = &other;
    } else {
        // Each prefix of the name is set in turn; only the last, "qwen3", should reach the server.
        for (const QString& typed : {u"q"_s, u"qw"_s, u"qwe"_s, u"qwen"_s, u"qwen3"_s}) {
            m_settings->setOllamaModelName(typed);
            QCoreApplication::processEvents();
        }
    }

    // The list answer is signalled through modelNamesUpdated and the details answer through
    // capabilitiesUpdated.
    QSignalSpy& answered = path == "/api/tags" ? names : capabilities;
    QVERIFY(answered.wait());
    // One signal after all the edits shows they settled into one request rather than one per edit.
    QCOMPARE(answered.count(), 1);
    QCOMPARE(requestsTo(*asked, path), 1);
    if (change == Change::Address) {
        QCOMPARE(requestsTo(*m_server, path), 0); // the address passed on the way was never asked
    }
    if (path == "/api/show") {
        const QString model = m_settings->ollamaModelName();
        // The only details request names the final setting, not one of the prefixes typed on the
        // way.
        QVERIFY(asked->requests().constLast().body.contains(model.toUtf8()));
        QVERIFY(m_catalogue->capabilities(model).has_value());
    } else {
        QCOMPARE(m_catalogue->modelNames(), (QStringList {u"qwen3:8b"_s, u"gemma3:4b"_s}));
    }
}

void TestModelCatalogue::failedRequestLeavesNothingKnown_data()
{
    QTest::addColumn<Failure>("failure");

    QTest::newRow("server gone") << Failure::Refused;
    QTest::newRow("server error") << Failure::ServerError;
    QTest::newRow("not a model list") << Failure::NotAModelList;
    QTest::newRow("connection dropped") << Failure::Dropped;
}

void TestModelCatalogue::failedRequestLeavesNothingKnown()
{
    QFETCH(Failure, failure);

    m_server->setHandler(modelServer({u"gemma3:4b"_s}));
    QSignalSpy names(m_catalogue.get(), &ModelCatalogue::modelNamesUpdated);
    QSignalSpy capabilities(m_catalogue.get(), &ModelCatalogue::capabilitiesUpdated);
    // A first successful refresh fills both the list and the capabilities, so the test can see
    // them lost.
    m_catalogue->refresh();
    QTRY_COMPARE(names.count(), 1);
    QTRY_COMPARE(capabilities.count(), 1);
    QCOMPARE(m_catalogue->modelNames(), QStringList {u"gemma3:4b"_s});
    const QString model = m_settings->ollamaModelName();
    QVERIFY(m_catalogue->capabilities(model).has_value());

    switch (failure) {
    case Failure::Refused:
        // Stopping the listener and closing open connections makes the next connection attempt
        // fail.
        m_server->stopListening();
        m_server->closeConnections();
        break;
    case Failure::ServerError:
        m_server->setHandler([](const RecordedRequest&) { return FakeHttpScript::response(500, "oops"); });
        break;
    case Failure::NotAModelList:
        // Valid JSON, but an array of numbers rather than a list of models.
        m_server->setHandler([](const RecordedRequest&) { return FakeHttpScript::json(200, "[1, 2]"); });
        break;
    case Failure::Dropped:
        m_server->setHandler([](const RecordedRequest&) { return FakeHttpScript().abort(); });
        break;
    }
    m_catalogue->refresh();
    QTRY_COMPARE(names.count(), 2);
    // Both signals fire again on failure, so listeners learn that what they showed is no longer
    // known.
    QTRY_COMPARE(capabilities.count(), 2);
    QCOMPARE(m_catalogue->modelNames(), QStringList());
    QVERIFY(!m_catalogue->capabilities(model).has_value());
}

void TestModelCatalogue::modelsKeepTheirSizes()
{
    // A size that is missing or not a number of bytes is unknown; the model is listed all the same.
    m_server->setHandler([](const RecordedRequest& request) {
        if (request.path() == "/api/tags") {
            // The entries mix a number of bytes, a missing size, a text size, an entry without a
            // name and a size of zero.
            return FakeHttpScript::json(200,
                R"({"models":[{"name":"qwen3:8b","size":5225387923},{"name":"custom"},)"
                R"({"name":"odd","size":"big"},{"size":12},{"name":"tiny","size":0}]})");
        }
        return FakeHttpScript::response(404, "not found");
    });
    QSignalSpy names(m_catalogue.get(), &ModelCatalogue::modelNamesUpdated);
    m_catalogue->refresh();
    QTRY_COMPARE(names.count(), 1);
    // The nameless entry is dropped, a size that is not a number is unknown, and zero stays a
    // known size of zero.
    const InstalledModels expected {{u"qwen3:8b"_s, qint64(5225387923)}, {u"custom"_s, std::nullopt},
        {u"odd"_s, std::nullopt}, {u"tiny"_s, qint64(0)}};
    QCOMPARE(m_catalogue->models(), expected);
    QCOMPARE(m_catalogue->modelNames(), (QStringList {u"qwen3:8b"_s, u"custom"_s, u"odd"_s, u"tiny"_s}));

    // The sizes belong to the server that gave them.
    FakeHttpServer other;
    other.setHandler(modelServer({u"mistral:7b"_s}));
    m_settings->setOllamaBaseURL(other.url().toString());
    // Changing the address empties the list at once, before any new answer arrives.
    QVERIFY(m_catalogue->models().isEmpty());
    m_catalogue->refresh();
    QTRY_COMPARE(names.count(), 2);
    // After the refresh only the new server's model is listed, with the size its list gave.
    QCOMPARE(m_catalogue->models(), (InstalledModels {{u"mistral:7b"_s, qint64(3338801804)}}));
}

QTEST_GUILESS_MAIN(TestModelCatalogue)
#include "tst_modelcatalogue.moc"
