#include "library/lists/LibrarySearch.h"

using namespace Qt::StringLiterals;

namespace LibrarySearch {

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') {
            escaped.append(u'\\');
        }
        escaped.append(c);
    }
    return u"%"_s + escaped + u"%"_s;
}

Clause where(const LibraryFilter& filter)
{
    Clause clause;
    clause.sql = u"WHERE (a.versions > 0 OR st.starred <> 0 OR st.note <> '') "_s;
    if (filter.starredOnly) {
        clause.sql += u"AND st.starred <> 0 "_s;
    }
    if (const QString text = filter.text.trimmed(); !text.isEmpty()) {
        // The name and slug are kept case-folded; LIKE ignores the case of ASCII letters in the
        // note and the answers (the reasoning is not the analysis, and is left out).
        const QString pattern = containsPattern(text);
        clause.sql += u"AND (instr(st.search_key, ?) > 0 OR st.note LIKE ? ESCAPE '\\' "
                      u"OR EXISTS (SELECT 1 FROM analyses x JOIN analysis_texts t ON t.analysis_id = x.id "
                      u"WHERE x.slug = st.slug AND t.part = 0 AND t.body LIKE ? ESCAPE '\\')) "_s;
        clause.values = {text.toCaseFolded(), pattern, pattern};
    }
    clause.sql += u"ORDER BY coalesce(a.latest, st.starred_at, st.note_saved_at) DESC, st.slug"_s;
    return clause;
}

} // namespace LibrarySearch
