#pragma once

#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QString>

// What the benchmarks of the analysis page share.
namespace PageBench {

// Before the application object exists: the offscreen platform unless told otherwise, Chromium
// without its sandbox as root (it refuses to start as root otherwise; the application never does
// this), web views drawn as the application draws them, and preferences kept out of the user's.
void prepare();

// Runs `source` in every page of the default profile as its document is created.
void installPageScript(const QString& name, const QString& source);

// One chunk of a chunked HTTP body.
QByteArray chunkFrame(const QByteArray& data);

// The core objects of a main window, their preferences the benchmarks' own, the sample startup
// selected. Members go in reverse order: the state object before the clients and the settings.
struct Core
{
    Q_DISABLE_COPY_MOVE(Core)

    Core();
    ~Core() = default;

    // Points the model client at a stand-in on this machine.
    void useModelServer(quint16 port);

    QNetworkAccessManager network;
    AppSettings settings;
    TrustMRRService trustMRR;
    OllamaManager ollama;
    AppViewModel viewModel;
};

} // namespace PageBench
