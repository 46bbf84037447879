#include "ModelStream.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace ModelStream {

QByteArray generateLine(const QString& text)
{
    const QJsonObject line {{u"model"_s, u"gemma3:4b"_s}, {u"created_at"_s, u"2026-12-16T10:00:00.000000Z"_s},
        {u"response"_s, text}, {u"done"_s, false}};
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

QList<QByteArray> generateLines(const QStringList& texts)
{
    QList<QByteArray> lines;
    for (const QString& text : texts) {
        lines.append(generateLine(text));
    }
    lines.append(QByteArrayLiteral(
        R"({"model":"gemma3:4b","created_at":"2026-12-16T10:00:09.000000Z","response":"","done":true,)"
        R"("done_reason":"stop","context":[105,2364,107],"total_duration":9123456789,)"
        R"("load_duration":41234567,"prompt_eval_count":1890,"prompt_eval_duration":812345678,)"
        R"("eval_count":266,"eval_duration":8123456789})"
        "\n"));
    return lines;
}

FakeHttpScript generateStreamScript(const QStringList& texts, int delayMs)
{
    return FakeHttpScript::chunked(
        200, generateLines(texts), {{"Content-Type", "application/x-ndjson"}}, delayMs);
}

QByteArray tagsBody(const QStringList& names)
{
    QJsonArray models;
    qint64 size = 3338801804;
    for (const QString& name : names) {
        const QString family = name.section(u':', 0, 0);
        const QJsonObject details {{u"parent_model"_s, QString()}, {u"format"_s, u"gguf"_s},
            {u"family"_s, family}, {u"families"_s, QJsonArray {family}}, {u"parameter_size"_s, u"4.3B"_s},
            {u"quantization_level"_s, u"Q4_K_M"_s}};
        models.append(QJsonObject {{u"name"_s, name}, {u"model"_s, name},
            {u"modified_at"_s, u"2026-11-02T09:41:17.123456789+08:00"_s}, {u"size"_s, size},
            {u"digest"_s,
                QString::fromLatin1(
                    QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex())},
            {u"details"_s, details}});
        size += 1234567;
    }
    return QJsonDocument(QJsonObject {{u"models"_s, models}}).toJson(QJsonDocument::Compact);
}

} // namespace ModelStream
