#pragma once

#include "FakeHttpServer.h"
#include "StandinPace.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// An Ollama-like server on 127.0.0.1:
//   POST /api/generate   streams SampleAnalysis for the prompt, one small piece per line, at a
//       model's pace (about 45 pieces a second after a short warm-up); an unknown model gets the
//       server's 404 error, a body that is no generate request a 400
//   GET /api/tags        the models of modelNames()
//   GET /                "Ollama is running"
class OllamaStandin final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OllamaStandin)

public:
    explicit OllamaStandin(StandinPace pace, QObject* parent = nullptr);
    ~OllamaStandin() override;

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return m_server.url(); }
    const FakeHttpServer& server() const { return m_server; }

    static QStringList modelNames();

private:
    FakeHttpScript answer(const RecordedRequest& request) const;
    FakeHttpScript generate(const RecordedRequest& request) const;

    FakeHttpServer m_server;
    StandinPace m_pace;
};
