#pragma once

#include "FakeHttpServer.h"
#include "analysis/GenerateStatistics.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

// The model server's side of the wire, as it really writes it, for fake servers and stand-ins.
namespace ModelStream {

// One line of a streamed generate answer carrying `text`, ending in "\n".
QByteArray generateLine(const QString& text);

// One line of a reasoning model's thoughts as newer servers send them: an empty "response" and
// the text under "thinking".
QByteArray thinkingLine(const QString& text);

// The final object the server ends every answer with, with these figures: 1890 prompt tokens
// read in 0.812345678 s, 266 tokens written in 8.123456789 s, the model loaded in 0.041234567 s,
// 9.123456789 s in all.
QByteArray finalLine(const QString& doneReason = QStringLiteral("stop"));
// The statistics finalLine() carries, as the client reads them.
GenerateStatistics finalStatistics(const QString& doneReason = QStringLiteral("stop"));

// One line per text, then the final line.
QList<QByteArray> generateLines(const QStringList& texts, const QString& doneReason = QStringLiteral("stop"));

// A complete streamed answer: 200, application/x-ndjson, chunked, one line per chunk with
// delayMs between them.
FakeHttpScript generateStreamScript(const QStringList& texts, int delayMs = 0);

// A reasoning model's streamed answer: a thinking line per piece of reasoning, then the answer as
// generateStreamScript() writes it.
FakeHttpScript thinkingStreamScript(const QStringList& reasoning, const QStringList& answer, int delayMs = 0);

// One line of a streamed chat answer: its message carries `content` and, when given, `thinking`.
QByteArray chatLine(const QString& content, const QString& thinking = {});

// A complete streamed chat answer: a line per piece of reasoning, a line per piece of the answer,
// then the final line with finalLine()'s figures, as generateStreamScript() frames them.
FakeHttpScript chatStreamScript(const QStringList& reasoning, const QStringList& answer,
    const QString& doneReason = QStringLiteral("stop"), int delayMs = 0);

// The body of POST /api/show for a model listing `capabilities`. `thinking`, when given, is the
// description of the "think" values newer servers add (e.g. {"values":["low","high"]}).
QByteArray showBody(const QStringList& capabilities, const QByteArray& thinking = {},
    const QString& architecture = QStringLiteral("qwen3"));

// The body of GET /api/tags listing `names` in that order, each with the details the server adds.
QByteArray tagsBody(const QStringList& names);
// The same for models given with their sizes in bytes.
QByteArray sizedTagsBody(const QList<std::pair<QString, qint64>>& models);

} // namespace ModelStream
