#pragma once

#include "FakeHttpServer.h"
#include "app/QuarnelApp.h"

#include <QSettings>
#include <QTest>

#include <memory>

// The whole application in a test: both servers and the logo host faked on loopback, preferences pointing at
// them (Qt's throw-away test preferences), a credential-store entry of this test's own and an empty
// library in the test's data folder. The list service
// answers every page and every lookup from the sample records unless a test sets its own handler; the model
// server answers what a test enqueues.
class AppHarness final
{
    Q_DISABLE_COPY_MOVE(AppHarness)

public:
    AppHarness();
    ~AppHarness();

    // Stores the key the app will find at start (empty removes it), before start().
    void storeKey(const QString& key);
    QuarnelApp& start();
    QuarnelApp& app() { return *m_app; }
    // Destroys the application object, as main does when the event loop returns.
    void quit();

    static AppSettings::Environment environment();

    FakeHttpServer trustServer;
    FakeHttpServer modelServer;
    FakeHttpServer logoServer; // the sample records' logos

private:
    std::unique_ptr<QuarnelApp> m_app;
};
