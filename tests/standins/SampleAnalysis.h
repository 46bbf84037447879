#pragma once

#include <QString>
#include <QStringList>

// The analysis the model stand-in writes: a sample business breakdown in the four sections the
// prompt asks for, in the prompt's language, naming the startup and its figures from the prompt.
namespace SampleAnalysis {

// What the answer takes from the prompt. Fields the prompt lacks stay empty.
struct Facts
{
    bool english = false; // the English template; the Chinese one otherwise
    QString name;
    QString revenue; // last 30 days, dollars as the prompt writes them
    QString growth; // percent
    QString followers;
    QString techStack;
};

Facts factsOf(const QString& prompt);

QString text(const Facts& facts);

// What a reasoning model thinks before it writes that analysis.
QString reasoning(const Facts& facts);

// The text cut into pieces the size a model emits: a word with its leading blank, one or two
// Chinese characters, a run of line feeds. Joined, they give the text back.
QStringList tokens(const QString& text);

} // namespace SampleAnalysis
