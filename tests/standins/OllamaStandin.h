#pragma once

#include "FakeHttpServer.h"
#include "StandinPace.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

// An Ollama-like server on 127.0.0.1:
//   POST /api/generate   streams SampleAnalysis for the prompt, one small piece per line, at a
//       model's pace (about 45 pieces a second after a short warm-up); qwen3:8b reasons first, its
//       thoughts under "thinking", unless the request says "think": false; an unknown model gets
//       the server's 404 error, a body that is no generate request a 400
//   POST /api/show       what the model can do ("thinking" for qwen3:8b), 404 for an unknown one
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
    // The model among them that reasons before it answers.
    static QString reasoningModel();

private:
    FakeHttpScript answer(const RecordedRequest& request) const;
    FakeHttpScript generate(const RecordedRequest& request) const;
    FakeHttpScript show(const RecordedRequest& request) const;

    FakeHttpServer m_server;
    StandinPace m_pace;
};
