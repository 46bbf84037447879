#include "OllamaStandin.h"

#include "ModelStream.h"
#include "SampleAnalysis.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace {

constexpr int warmUpMs = 700; // loading the model before the first piece
constexpr int pieceMs = 22; // about 45 pieces a second

FakeHttpScript error(int status, const QString& message)
{
    return FakeHttpScript::json(
        status, QJsonDocument(QJsonObject {{u"error"_s, message}}).toJson(QJsonDocument::Compact));
}

} // namespace

OllamaStandin::OllamaStandin(StandinPace pace, QObject* parent)
    : QObject(parent)
    , m_pace(pace)
{
    m_server.setHandler([this](const RecordedRequest& request) { return answer(request); });
}

OllamaStandin::~OllamaStandin() = default;

QStringList OllamaStandin::modelNames()
{
    return {u"gemma3:4b"_s, u"qwen3:8b"_s, u"llama3.2:3b"_s};
}

FakeHttpScript OllamaStandin::answer(const RecordedRequest& request) const
{
    const QByteArray path = request.path();
    if (path == "/api/generate" && request.method == "POST") {
        return generate(request);
    }
    if (path == "/api/tags" && request.method == "GET") {
        return FakeHttpScript::json(200, ModelStream::tagsBody(modelNames()));
    }
    if (path == "/" && (request.method == "GET" || request.method == "HEAD")) {
        return FakeHttpScript::response(
            200, "Ollama is running", {{"Content-Type", "text/plain; charset=utf-8"}});
    }
    return FakeHttpScript::response(404, "404 page not found", {{"Content-Type", "text/plain"}});
}

FakeHttpScript OllamaStandin::generate(const RecordedRequest& request) const
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    const QString model = body.value(u"model"_s).toString();
    const QJsonValue prompt = body.value(u"prompt"_s);
    if (model.isEmpty() || !prompt.isString()) {
        return error(400, u"invalid request: a model and a prompt are required"_s);
    }
    if (!modelNames().contains(model)) {
        return error(404, u"model \"%1\" not found, try pulling it first"_s.arg(model));
    }
    const QString analysis = SampleAnalysis::text(SampleAnalysis::factsOf(prompt.toString()));
    if (!body.value(u"stream"_s).toBool(true)) {
        const QJsonObject whole {{u"model"_s, model}, {u"response"_s, analysis}, {u"done"_s, true}};
        return FakeHttpScript::json(200, QJsonDocument(whole).toJson(QJsonDocument::Compact));
    }
    const QStringList pieces = SampleAnalysis::tokens(analysis);
    if (m_pace == StandinPace::Immediate) {
        return ModelStream::generateStreamScript(pieces);
    }
    return FakeHttpScript().wait(warmUpMs).append(ModelStream::generateStreamScript(pieces, pieceMs));
}
