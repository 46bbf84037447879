/*
 * Reads one line of a generate answer in a single pass over its bytes. It picks out the
 * "response", "thinking" and "error" string members of a top-level object and checks the rest of
 * the line against the JSON grammar without building any values. FastLineReader::read wraps a
 * Reader over the line: Reader::read walks the members, skipValue, skipString and skipNumber step
 * over everything else, and readString decodes the wanted texts through utf8Text. Whatever it does
 * not settle returns Unsure so the caller falls back to Qt's parser, and the result is written
 * only on the way to Sure.
 */
#include "analysis/FastLineReader.h"

#include <QStringDecoder>

namespace {

// Keeps only a cursor and a fixed end pointer into the caller's line, so the line must outlive the
// reader. Every helper advances the cursor and reports failure by returning false, leaving it
// wherever it stopped, since any failure ends the whole read.
class Reader
{
public:
    using Result = FastLineReader::Result;

    explicit Reader(QByteArrayView line)
        : m_pos(line.data())
        , m_end(line.data() + line.size())
    { }

    // Example: {"response":"Hi","done":false} gives a chunk with text "Hi" and empty thinking.
    // {"error":"x"} gives an error. {"model":"m","response":null} gives Sure with no line, as Qt
    // would find no text member either.
    Result read(std::optional<GenerateLine>& result)
    {
        skipSpace();
        // Anything but an object opening, an empty line too, is left to Qt.
        if (m_pos == m_end || *m_pos != '{')
            return Result::Unsure;
        ++m_pos;
        Member response;
        Member thinking;
        Member error;
        bool seenDone = false;
        bool done = false;

        skipSpace();
        // An empty object ends here and reaches Sure with every member Absent, so the result is
        // reset.
        if (m_pos != m_end && *m_pos == '}') {
            ++m_pos;
        } else {
            for (;;) {
                skipSpace();
                const char* keyStart = m_pos;
                bool escaped = false;
                // A backslash in a key means its raw bytes differ from its value, so comparing
                // them below could miss a wanted member; such keys go to Qt.
                if (!skipString(escaped) || escaped)
                    return Result::Unsure;
                // The key view leaves out both quotes: for "done" keyStart is at the opening quote
                // and m_pos after the closing one, six bytes apart, giving four.
                const QByteArrayView key(keyStart + 1, m_pos - keyStart - 2);
                skipSpace();
                if (m_pos == m_end || *m_pos != ':')
                    return Result::Unsure;
                ++m_pos;
                skipSpace();

                // Unknown keys get no target and their values are only checked.
                Member* wanted = key == "response" ? &response
                    : key == "thinking"            ? &thinking
                    : key == "error"               ? &error
                                                   : nullptr;
                // A chat answer carries its texts in a "message" object: Qt reads those.
                if (key == "message")
                    return Result::Unsure;
                const bool isDone = key == "done";
                // A member given twice is left to Qt, which keeps the last.
                if ((wanted && wanted->state != Member::State::Absent) || (isDone && seenDone))
                    return Result::Unsure;
                // Only a string value is decoded. A wanted member with any other value is marked
                // NotText, so "response": 5 gives no text, as Qt's isString check would.
                if (wanted && m_pos != m_end && *m_pos == '"') {
                    if (!readString(wanted->text))
                        return Result::Unsure;
                    wanted->state = Member::State::Text;
                } else {
                    const char* value = m_pos;
                    // Member values of the top object start at depth 1, so nesting under them is
                    // bounded by maxDepth.
                    if (!skipValue(1))
                        return Result::Unsure;
                    if (wanted)
                        wanted->state = Member::State::NotText;
                    if (isDone) {
                        seenDone = true;
                        // The value has already been checked as JSON, so only the bare literal
                        // counts: a string "true" keeps its quotes here and compares unequal.
                        done = QByteArrayView(value, m_pos - value) == "true";
                    }
                }

                skipSpace();
                if (m_pos == m_end)
                    return Result::Unsure;
                // A comma leads to another member; a trailing comma as in {"a":1,} then fails in
                // skipString on the next turn.
                if (*m_pos == ',') {
                    ++m_pos;
                    continue;
                }
                if (*m_pos != '}')
                    return Result::Unsure;
                ++m_pos;
                break;
            }
        }
        skipSpace();
        // Bytes after the closing brace, such as a second object, go to Qt.
        if (m_pos != m_end)
            return Result::Unsure;
        // The final object comes once per answer: Qt reads its statistics.
        if (done)
            return Result::Unsure;

        // Texts win over an error, as in parseWithQt: a line with both a "response" text and an
        // "error" text gives a chunk.
        if (response.state == Member::State::Text || thinking.state == Member::State::Text)
            result = GenerateLine {
                GenerateLine::Kind::Chunk, std::move(response.text), std::move(thinking.text), {}};
        else if (error.state == Member::State::Text)
            result = GenerateLine {GenerateLine::Kind::Error, std::move(error.text), {}, {}};
        else
            result.reset();
        return Result::Sure;
    }

private:
    // Deeper nesting makes skipValue fail and the line go to Qt, which bounds the recursion.
    static constexpr int maxDepth = 64;

    // One of the members the reader looks for.
    struct Member
    {
        // NotText records a member that was present with a non-string value, so a repeat of it
        // still counts as given twice.
        enum class State { Absent, Text, NotText };
        State state = State::Absent;
        QString text;
    };

    void skipSpace()
    {
        // Only the four JSON whitespace bytes are skipped.
        while (m_pos != m_end && (*m_pos == ' ' || *m_pos == '\t' || *m_pos == '\n' || *m_pos == '\r'))
            ++m_pos;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    static int hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads exactly four hex digits as one UTF-16 unit, "00e9" giving 0x00E9. It fails without
    // moving the cursor when fewer than four bytes remain or one is not hex.
    bool readHex4(char16_t& unit)
    {
        if (m_end - m_pos < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = hexValue(m_pos[i]);
            if (v < 0)
                return false;
            unit = char16_t(unit * 16 + v);
        }
        m_pos += 4;
        return true;
    }

    // At an opening quote; leaves m_pos after the closing one. The line is valid UTF-8.
    bool skipString(bool& escaped)
    {
        // Sets escaped on any backslash so a caller can tell that the raw bytes differ from the
        // string's value.
        if (m_pos == m_end || *m_pos != '"')
            return false;
        ++m_pos;
        while (m_pos != m_end) {
            const char c = *m_pos;
            if (c == '"') {
                ++m_pos;
                return true;
            }
            // JSON strings may not hold raw control bytes below 0x20.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c == '\\') {
                escaped = true;
                ++m_pos;
                if (m_pos == m_end)
                    return false;
                const char e = *m_pos++;
                // Escapes are only validated here, not decoded, so surrogate pairing is not
                // checked for skipped strings.
                if (e == 'u') {
                    char16_t unit = 0;
                    if (!readHex4(unit))
                        return false;
                } else if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r'
                    && e != 't') {
                    return false;
                }
                continue;
            }
            ++m_pos;
        }
        return false;
    }

    // Encodes a code point as one to four UTF-8 bytes. U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
    // 0x80|(0xE9&0x3F) = 0xA9.
    static void appendUtf8(QByteArray& out, char32_t code)
    {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // run marks the start of the current stretch without escapes. A string without escapes
    // converts straight from the line's bytes. Once a backslash appears, each plain stretch and
    // each decoded escape is collected as UTF-8 in unescaped and converted once at the closing
    // quote.
    bool readString(QString& out)
    {
        ++m_pos; // the opening quote
        const char* run = m_pos;
        QByteArray unescaped; // used only once an escape turns up
        bool escaped = false;
        while (m_pos != m_end) {
            const char c = *m_pos;
            if (c == '"') {
                if (!escaped) {
                    out = FastLineReader::utf8Text(QByteArrayView(run, m_pos - run));
                } else {
                    unescaped.append(run, m_pos - run);
                    out = FastLineReader::utf8Text(unescaped);
                }
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            escaped = true;
            unescaped.append(run, m_pos - run);
            ++m_pos;
            if (m_pos == m_end)
                return false;
            const char e = *m_pos++;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                unescaped += e;
                break;
            case 'b':
                unescaped += '\b';
                break;
            case 'f':
                unescaped += '\f';
                break;
            case 'n':
                unescaped += '\n';
                break;
            case 'r':
                unescaped += '\r';
                break;
            case 't':
                unescaped += '\t';
                break;
            case 'u': {
                char16_t unit = 0;
                // A low surrogate with no high one before it is a lone surrogate, left to Qt.
                if (!readHex4(unit) || QChar::isLowSurrogate(unit))
                    return false;
                if (QChar::isHighSurrogate(unit)) {
                    char16_t low = 0;
                    // The low half needs six bytes: the backslash, 'u' and four hex digits.
                    if (m_end - m_pos < 6 || m_pos[0] != '\\' || m_pos[1] != 'u')
                        return false;
                    m_pos += 2;
                    if (!readHex4(low) || !QChar::isLowSurrogate(low))
                        return false;
                    appendUtf8(unescaped, QChar::surrogateToUcs4(unit, low));
                } else {
                    appendUtf8(unescaped, unit);
                }
                break;
            }
            default:
                return false;
            }
            // The next plain stretch starts after the escape just decoded.
            run = m_pos;
        }
        return false;
    }

    // Accepts an optional minus, then a lone 0 or digits not starting with 0, then an optional
    // fraction with at least one digit. With "012" it stops after the 0, and the caller then fails
    // on the '1'. Any other first byte fails, which covers every value that skipValue has no case
    // for.
    bool skipNumber()
    {
        const char* start = m_pos;
        if (*m_pos == '-')
            ++m_pos;
        if (m_pos == m_end)
            return false;
        if (*m_pos == '0') {
            ++m_pos;
        } else if (isDigit(*m_pos)) {
            while (m_pos != m_end && isDigit(*m_pos))
                ++m_pos;
        } else {
            return false;
        }
        if (m_pos != m_end && *m_pos == '.') {
            ++m_pos;
            if (m_pos == m_end || !isDigit(*m_pos))
                return false;
            while (m_pos != m_end && isDigit(*m_pos))
                ++m_pos;
        }
        if (m_pos != m_end && (*m_pos == 'e' || *m_pos == 'E')) {
            // Exponents may overflow a double, which Qt judges on its own.
            return false;
        }
        // Longer numbers, such as a 50-digit integer, go to Qt.
        return m_pos - start <= 40;
    }

    // Needs the exact bytes: "nul" at the end of the line fails. With "truex" the literal matches,
    // and the caller then fails on the 'x'.
    bool skipLiteral(QByteArrayView literal)
    {
        if (QByteArrayView(m_pos, m_end - m_pos).startsWith(literal)) {
            m_pos += literal.size();
            return true;
        }
        return false;
    }

    // Checks one value of any kind without keeping it. depth grows by one for each object or array
    // level. Keys are not compared here, so escaped keys pass.
    bool skipValue(int depth)
    {
        if (m_pos == m_end || depth > maxDepth)
            return false;
        switch (*m_pos) {
        case '"': {
            bool escaped = false;
            return skipString(escaped);
        }
        case '{': {
            ++m_pos;
            skipSpace();
            if (m_pos != m_end && *m_pos == '}') {
                ++m_pos;
                return true;
            }
            for (;;) {
                skipSpace();
                bool escaped = false;
                if (!skipString(escaped))
                    return false;
                skipSpace();
                if (m_pos == m_end || *m_pos != ':')
                    return false;
                ++m_pos;
                skipSpace();
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
                if (m_pos == m_end)
                    return false;
                if (*m_pos == '}') {
                    ++m_pos;
                    return true;
                }
                if (*m_pos != ',')
                    return false;
                ++m_pos;
            }
        }
        case '[': {
            ++m_pos;
            skipSpace();
            if (m_pos != m_end && *m_pos == ']') {
                ++m_pos;
                return true;
            }
            for (;;) {
                skipSpace();
                if (!skipValue(depth + 1))
                    return false;
                skipSpace();
                if (m_pos == m_end)
                    return false;
                if (*m_pos == ']') {
                    ++m_pos;
                    return true;
                }
                if (*m_pos != ',')
                    return false;
                ++m_pos;
            }
        }
        case 't':
            return skipLiteral("true");
        case 'f':
            return skipLiteral("false");
        case 'n':
            return skipLiteral("null");
        default:
            return skipNumber();
        }
    }

    const char* m_pos;
    const char* const m_end;
};

} // namespace

namespace FastLineReader {

// Only text starting with a byte order mark takes the stateless decoder. ConvertInitialBom turns
// the mark into U+FEFF instead of dropping it; all other text takes the plain fromUtf8 path.
QString utf8Text(QByteArrayView bytes)
{
    if (!bytes.startsWith("\xef\xbb\xbf")) {
        return QString::fromUtf8(bytes);
    }
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// A fresh Reader per call, so nothing is shared between lines.
Result read(QByteArrayView line, std::optional<GenerateLine>& result)
{
    return Reader(line).read(result);
}

} // namespace FastLineReader
