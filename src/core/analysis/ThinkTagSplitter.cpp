#include "analysis/ThinkTagSplitter.h"

#include <algorithm>
#include <utility>

namespace {

constexpr QStringView openTag = u"<think>";
constexpr QStringView closeTag = u"</think>";

qsizetype firstNonBlank(QStringView text)
{
    const auto it = std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    return it - text.begin();
}

} // namespace

ThinkTagSplitter::Split ThinkTagSplitter::feed(const QString& piece)
{
    if (m_state == State::Answer)
        return {piece, {}};

    Split out;
    m_held.append(piece);
    for (;;) {
        switch (m_state) {
        case State::Start: {
            const qsizetype start = firstNonBlank(m_held);
            const QStringView rest = QStringView(m_held).sliced(start);
            if (rest.startsWith(openTag)) {
                m_held.remove(0, start + openTag.size());
                m_state = State::Reasoning;
                continue;
            }
            if (rest.isEmpty() || openTag.startsWith(rest))
                return out; // blanks, or a tag that may still come
            out.answer = std::exchange(m_held, {});
            m_state = State::Answer;
            return out;
        }
        case State::Reasoning: {
            const qsizetype close = m_held.indexOf(closeTag);
            if (close >= 0) {
                out.reasoning += QStringView(m_held).first(close);
                m_held.remove(0, close + closeTag.size());
                m_state = State::AfterReasoning;
                continue;
            }
            // Hold back an end that may be the start of the closing tag.
            qsizetype keep = std::min(m_held.size(), closeTag.size() - 1);
            while (keep > 0 && !m_held.endsWith(closeTag.first(keep)))
                --keep;
            out.reasoning += QStringView(m_held).first(m_held.size() - keep);
            m_held.remove(0, m_held.size() - keep);
            return out;
        }
        case State::AfterReasoning: {
            const qsizetype start = firstNonBlank(m_held);
            if (start == m_held.size()) {
                m_held.clear();
                return out;
            }
            out.answer += QStringView(m_held).sliced(start);
            m_held.clear();
            m_state = State::Answer;
            return out;
        }
        case State::Answer:
            out.answer += m_held;
            m_held.clear();
            return out;
        }
    }
}

ThinkTagSplitter::Split ThinkTagSplitter::finish()
{
    Split out;
    if (m_state == State::Start)
        out.answer = std::exchange(m_held, {});
    else if (m_state == State::Reasoning)
        out.reasoning = std::exchange(m_held, {});
    m_held.clear();
    return out;
}
