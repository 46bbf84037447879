#pragma once

#include "library/AnalysisLibrary.h"
#include "library/LibraryError.h"
#include "service/Startup.h"

#include <QString>

#include <optional>

using namespace Qt::StringLiterals;

// What the library tests and their helper process share.
namespace LibraryFixture {

// A small record of a startup.
inline Startup record(const QString& slug, const QString& name = QString())
{
    Startup startup;
    startup.slug = slug;
    startup.name = name.isEmpty() ? slug : name;
    startup.revenue.mrr = 123456.0;
    startup.website = u"https://"_s + slug + u".example.invalid"_s;
    return startup;
}

// Piece `i` of a streamed answer.
inline QString streamedChunk(int i)
{
    return u"第 %1 段：收入稳定增长，客户留存良好。\n"_s.arg(i);
}

// The answer after `chunks` pieces: the text after fewer pieces is a prefix of it.
inline QString streamedText(int chunks)
{
    QString text;
    for (int i = 0; i < chunks; ++i) {
        text += streamedChunk(i);
    }
    return text;
}

inline RunStart runOf(const QString& slug)
{
    return RunStart {
        record(slug), RunSettings {u"qwen3:8b"_s, u"zh"_s, u"auto"_s, {{u"num_ctx"_s, 8192}}}, {}};
}

// What each of two processes writes at once, run number i over seven startups named after
// `prefix`: begun, saved three times and finished (its answer ends with prefix and number), then a
// star and a note.
inline std::optional<LibraryError> writeRun(AnalysisLibrary& library, const QString& prefix, int i)
{
    const QString slug = prefix + u'-' + QString::number(i % 7);
    const LibraryResult<qint64> begun = library.beginRun(runOf(slug));
    if (!begun.ok()) {
        return begun.error();
    }
    for (int part = 1; part <= 3; ++part) {
        if (const LibraryStatus saved = library.saveProgress(begun.value(), {streamedText(part * 3), {}});
            !saved.ok()) {
            return saved.error();
        }
    }
    const RunEnd end {RunOutcome::Finished, {}, {{u"eval_count"_s, i}},
        {streamedText(10) + prefix + QString::number(i), u"思考"_s}};
    if (const LibraryStatus finished = library.finishRun(begun.value(), end); !finished.ok()) {
        return finished.error();
    }
    if (const LibraryStatus starred = library.setStarred(record(slug), i % 2 == 0); !starred.ok()) {
        return starred.error();
    }
    if (const LibraryStatus noted = library.setNote(record(slug), u"笔记 %1"_s.arg(i)); !noted.ok()) {
        return noted.error();
    }
    return std::nullopt;
}

// A failure's kind as the helper prints it.
inline QString kindName(LibraryError::Kind kind)
{
    switch (kind) {
    case LibraryError::Kind::NotWritable:
        return u"NotWritable"_s;
    case LibraryError::Kind::DiskFull:
        return u"DiskFull"_s;
    case LibraryError::Kind::Busy:
        return u"Busy"_s;
    case LibraryError::Kind::ReadOnly:
        return u"ReadOnly"_s;
    case LibraryError::Kind::Unavailable:
        return u"Unavailable"_s;
    case LibraryError::Kind::Damaged:
        return u"Damaged"_s;
    case LibraryError::Kind::NotFound:
        return u"NotFound"_s;
    case LibraryError::Kind::Invalid:
        return u"Invalid"_s;
    case LibraryError::Kind::Failed:
        return u"Failed"_s;
    }
    return u"?"_s;
}

} // namespace LibraryFixture
