#pragma once

#include "FakeHttpServer.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The model server's side of the wire, as it really writes it, for fake servers and stand-ins.
namespace ModelStream {

// One line of a streamed generate answer carrying `text`, ending in "\n".
QByteArray generateLine(const QString& text);

// One line per text, then the final line the server ends every answer with.
QList<QByteArray> generateLines(const QStringList& texts);

// A complete streamed answer: 200, application/x-ndjson, chunked, one line per chunk with
// delayMs between them.
FakeHttpScript generateStreamScript(const QStringList& texts, int delayMs = 0);

// The body of GET /api/tags listing `names` in that order, each with the details the server adds.
QByteArray tagsBody(const QStringList& names);

} // namespace ModelStream
