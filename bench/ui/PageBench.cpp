/*
 * Sets a process up for page benchmarks and builds the app's core objects against a chosen model
 * server. prepare() sets environment variables and standard-path test mode, which Qt reads as the
 * application starts. It therefore belongs before the application object. installPageScript() adds
 * a script to the default web profile that runs in the main frame when each document is created.
 */
#include "PageBench.h"

#include "SampleStartups.h"
#include "app/QuarnelApp.h"

#include <QStandardPaths>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace PageBench {

void prepare()
{
    // A value the caller has set, such as a real display platform, is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The web engine's sandbox does not run as root, so it is turned off only for root and only
    // when not already set.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QuarnelApp::prepareRendering();
    // Test mode keeps standard paths out of the user's real folders.
    QStandardPaths::setTestModeEnabled(true);
}

void installPageScript(const QString& name, const QString& source)
{
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    QWebEngineProfile::defaultProfile()->scripts()->insert(script);
}

QByteArray chunkFrame(const QByteArray& data)
{
    // HTTP chunked framing: 26 bytes become "1a\r\n", the data, then "\r\n".
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

Core::Core()
    : settings(AppSettings::Environment {{u"zh-Hans-CN"_s}, u"Quarnel-bench"_s})
    , trustMRR(network)
    , ollama(network)
    , viewModel(trustMRR, ollama)
{
    viewModel.setSettings(&settings);
    viewModel.setSelectedStartup(SampleStartups::detailStartup());
}

void Core::useModelServer(quint16 port)
{
    QUrl base(u"http://127.0.0.1"_s);
    base.setPort(port);
    settings.setOllamaBaseURL(base.toString());
}

} // namespace PageBench
