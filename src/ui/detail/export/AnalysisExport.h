#pragma once

#include "state/AnalysisRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>

// What an exported analysis is made of, as pure functions: the Markdown document with its header
// block, the self-contained HTML page around a rendered body, a safe file name, the paper size. The
// record and the answer come from outside: the header escapes the record's texts, the HTML page
// runs no script and fetches nothing, and a file name never leaves the folder it is meant for.
class AnalysisExport final
{
    Q_DECLARE_TR_FUNCTIONS(AnalysisExport)

public:
    AnalysisExport() = delete;

    enum class Format { Markdown, Pdf, Html };

    static QString suffix(Format format);

    // The header block (name, website, the record's figures as they were when the run began, model,
    // date, how it ended, statistics), a rule, then the answer as it was written. The reasoning is
    // never part of it. A run saved as still running (no ending) is said to be unfinished.
    static QString markdown(const AnalysisRun& run);

    // The record's text for Markdown: its marks escaped, on one line.
    static QString escapeMarkdown(const QString& text);

    // A whole HTML page around the rendered body: our stylesheets inline, a policy that lets
    // nothing load or run, the title escaped, the language the analysis's ("zh" or "en").
    static QString htmlDocument(const QString& title, const QString& renderedBody, const QString& styleSheet,
        const QString& language);
    // The page's lang for an analysis's language: English as "en", anything else Chinese.
    static QString htmlLanguage(const QString& language);
    // The renderer page's own stylesheets for the light theme, with what a page of its own needs.
    static QString styleSheet();

    // "<name>-<yyyyMMdd-HHmm>.<suffix>": no folder separators, reserved or control characters,
    // leading dots or names a system keeps for itself; the slug, else "analysis", when the name
    // leaves nothing. The name is cut to fit a file system's 255 bytes with any suffix, in UTF-8.
    static QString fileName(const Startup& record, const QDateTime& at, Format format);

    // Letter where it is the usual paper, A4 elsewhere.
    static QPageSize::PageSizeId paperFor(QLocale::Territory territory);
};
