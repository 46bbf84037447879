#pragma once

#include "FakeHttpServer.h"
#include "analysis/OllamaManager.h"
#include "service/TrustMRRService.h"
#include "settings/AppSettings.h"
#include "state/AppViewModel.h"

#include <QNetworkAccessManager>

// The core objects of one main window with both servers faked on loopback: the settings point at
// the fakes and live in Qt's throw-away test preferences, with a credential-store entry of this
// test executable's own. The key starts empty; the settings are attached to the state object.
// Members are destroyed in reverse order: the state object before the clients and the settings.
class CoreFixture final
{
    Q_DISABLE_COPY_MOVE(CoreFixture)

public:
    explicit CoreFixture(const QStringList& preferredLanguages = {QStringLiteral("zh-Hans-CN")});
    ~CoreFixture();

    // Sets the key and waits until the credential store has it.
    void setApiKey(const QString& key);

    FakeHttpServer trustServer;
    FakeHttpServer modelServer;
    QNetworkAccessManager network;
    AppSettings settings;
    TrustMRRService trustMRR;
    OllamaManager ollama;
    AppViewModel viewModel;
};
