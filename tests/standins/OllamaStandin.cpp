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

QString OllamaStandin::reasoningModel()
{
    return u"qwen3:8b"_s;
}

FakeHttpScript OllamaStandin::answer(const RecordedRequest& request) const
{
    const QByteArray path = request.path();
    if (path == "/api/generate" && request.method == "POST") {
        return generate(request);
    }
    if (path == "/api/show" && request.method == "POST") {
        return show(request);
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
    const SampleAnalysis::Facts facts = SampleAnalysis::factsOf(prompt.toString());
    const QString analysis = SampleAnalysis::text(facts);
    if (!body.value(u"stream"_s).toBool(true)) {
        const QJsonObject whole {{u"model"_s, model}, {u"response"_s, analysis}, {u"done"_s, true}};
        return FakeHttpScript::json(200, QJsonDocument(whole).toJson(QJsonDocument::Compact));
    }
    const QJsonValue think = body.value(u"think"_s);
    if (!think.isUndefined() && model != reasoningModel()) {
        return error(400, u"\"%1\" does not support thinking"_s.arg(model));
    }
    const QStringList pieces = SampleAnalysis::tokens(analysis);
    // Like newer servers, the reasoning model thinks unless told not to.
    const QStringList thoughts = model == reasoningModel() && think != QJsonValue(false)
        ? SampleAnalysis::tokens(SampleAnalysis::reasoning(facts))
        : QStringList();
    if (m_pace == StandinPace::Immediate) {
        return ModelStream::thinkingStreamScript(thoughts, pieces);
    }
    return FakeHttpScript().wait(warmUpMs).append(
        ModelStream::thinkingStreamScript(thoughts, pieces, pieceMs));
}

FakeHttpScript OllamaStandin::show(const RecordedRequest& request) const
{
    const QString model = QJsonDocument::fromJson(request.body).object().value(u"model"_s).toString();
    if (!modelNames().contains(model)) {
        return error(404, u"model '%1' not found"_s.arg(model));
    }
    QStringList capabilities {u"completion"_s};
    if (model == reasoningModel()) {
        capabilities.append(u"thinking"_s);
    }
    return FakeHttpScript::json(200, ModelStream::showBody(capabilities, {}, model.section(u':', 0, 0)));
}
