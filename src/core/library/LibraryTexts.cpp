#include "library/LibraryTexts.h"

#include "library/LibraryConnection.h"
#include "library/LibraryFile.h"
#include "library/LibraryRows.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using LibraryRows::TextPart;

namespace {

// The file version that has pieces.
constexpr int piecesSince = 2;

} // namespace

LibraryTexts::LibraryTexts(LibraryFile& file)
    : m_file(file)
{ }

bool LibraryTexts::write(qint64 id, const RunText& text, TextWrite how)
{
    return (!text.answer || writePart(id, int(TextPart::Answer), *text.answer, how))
        && (!text.reasoning || writePart(id, int(TextPart::Reasoning), *text.reasoning, how));
}

bool LibraryTexts::writePart(qint64 id, int part, const QString& text, TextWrite how)
{
    LibraryConnection& connection = m_file.connection();
    if (how == TextWrite::Append) {
        // The next number comes from the key's index: no need to read what is there.
        return text.isEmpty()
            || connection.run(
                u"INSERT INTO analysis_text_pieces (analysis_id, part, piece, body) VALUES (?, ?, "
                u"(SELECT coalesce(max(piece), 0) + 1 FROM analysis_text_pieces "
                u"WHERE analysis_id = ? AND part = ?), ?)"_s,
                {id, part, id, part, text});
    }
    return connection.run(u"INSERT INTO analysis_texts (analysis_id, part, body) VALUES (?, ?, ?) "
                          u"ON CONFLICT (analysis_id, part) DO UPDATE SET body = excluded.body"_s,
               {id, part, text})
        && connection.run(
            u"DELETE FROM analysis_text_pieces WHERE analysis_id = ? AND part = ?"_s, {id, part});
}

bool LibraryTexts::join(qint64 id)
{
    const std::optional<QVariant> pieces = m_file.connection().single(
        u"SELECT count(*) FROM analysis_text_pieces WHERE analysis_id = ?"_s, {id});
    if (!pieces) {
        return false;
    }
    if (pieces->toLongLong() == 0) {
        return true;
    }
    const LibraryResult<Texts> texts = read(id);
    return texts.ok()
        && write(id, RunText {texts.value().answer, texts.value().reasoning}, TextWrite::Replace);
}

LibraryResult<LibraryTexts::Texts> LibraryTexts::read(qint64 id)
{
    using Result = LibraryResult<Texts>;
    LibraryConnection& connection = m_file.connection();
    const bool pieces = m_file.schemaVersion() >= piecesSince;
    QSqlQuery* query = pieces
        ? connection.exec(u"SELECT part, 0, body FROM analysis_texts WHERE analysis_id = ? UNION ALL "
                          u"SELECT part, piece, body FROM analysis_text_pieces WHERE analysis_id = ? "
                          u"ORDER BY 1, 2"_s,
            {id, id})
        : connection.exec(u"SELECT part, 0, body FROM analysis_texts WHERE analysis_id = ?"_s, {id});
    if (!query) {
        return Result::failure(m_file.readFailed());
    }
    const FinishQuery finish(*query);
    Texts texts;
    while (query->next()) {
        const int part = query->value(0).toInt();
        if (part == int(TextPart::Answer)) {
            texts.answer.append(query->value(2).toString());
        } else if (part == int(TextPart::Reasoning)) {
            texts.reasoning.append(query->value(2).toString());
        }
    }
    if (query->lastError().isValid()) {
        connection.setLastError(query->lastError());
        return Result::failure(m_file.readFailed());
    }
    return Result::success(texts);
}
