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

// What each of two processes writes at once, run after run over seven startups named after
// `prefix`: begun, saved three times and finished (its answer ends with prefix and number), then a
// star and a note. A step the other process kept waiting past the busy timeout is tried again on
// the next call, as the app's recorder does; any other failure ends the writing.
class RunWriter
{
public:
    RunWriter(AnalysisLibrary& library, const QString& prefix)
        : m_library(library)
        , m_prefix(prefix)
    { }

    // Writes until the current run is complete; the failure of a step, if one failed.
    std::optional<LibraryError> writeNext()
    {
        while (m_step <= lastStep) {
            if (std::optional<LibraryError> error = step(); error) {
                return error;
            }
            ++m_step;
        }
        m_step = 0;
        ++m_written;
        return std::nullopt;
    }

    int written() const { return m_written; }

private:
    static constexpr int lastStep = 6;

    std::optional<LibraryError> step()
    {
        const int i = m_written;
        const QString slug = m_prefix + u'-' + QString::number(i % 7);
        if (m_step == 0) {
            const LibraryResult<qint64> begun = m_library.beginRun(runOf(slug));
            if (!begun.ok()) {
                return begun.error();
            }
            m_id = begun.value();
            return std::nullopt;
        }
        LibraryStatus status = LibraryStatus::success(Done {});
        if (m_step <= 3) {
            status = m_library.saveProgress(m_id, {streamedText(m_step * 3), {}});
        } else if (m_step == 4) {
            status = m_library.finishRun(m_id,
                RunEnd {RunOutcome::Finished, {}, {{u"eval_count"_s, i}},
                    {streamedText(10) + m_prefix + QString::number(i), u"思考"_s}});
        } else if (m_step == 5) {
            status = m_library.setStarred(record(slug), i % 2 == 0);
        } else {
            status = m_library.setNote(record(slug), u"笔记 %1"_s.arg(i));
        }
        return status.ok() ? std::nullopt : std::optional<LibraryError>(status.error());
    }

    AnalysisLibrary& m_library;
    QString m_prefix;
    int m_written = 0;
    int m_step = 0;
    qint64 m_id = 0;
};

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
