#pragma once

#include <QString>
#include <QStringList>

// A business analysis as a local model writes it (headings, lists, a table, a quote, a code
// block), for the card preview and the rendering benchmark.
namespace SampleAnswer {

// About 2 KB of Markdown.
QString markdown();

// At least `bytes` bytes of UTF-8 Markdown: the analysis repeated as numbered parts.
QString markdown(qsizetype bytes);

// The text cut into `count` pieces of nearly equal length, as a stream delivers it.
QStringList pieces(const QString& text, int count);

} // namespace SampleAnswer
