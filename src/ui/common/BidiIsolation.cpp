#include "common/BidiIsolation.h"

namespace BidiIsolation {

namespace {

// LRE, RLE, PDF, LRO, RLO and LRI, RLI, FSI, PDI.
bool isExplicitControl(char32_t codePoint)
{
    return (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

bool isRightToLeft(char32_t codePoint)
{
    const QChar::Direction direction = QChar::direction(codePoint);
    return direction == QChar::DirR || direction == QChar::DirAL || direction == QChar::DirAN;
}

// A paragraph separator ends every embedding and isolate: each line is isolated on its own.
bool isParagraphSeparator(char32_t codePoint)
{
    return QChar::direction(codePoint) == QChar::DirB;
}

// Calls `visit` with each code point and its length in UTF-16 units; a lone surrogate is a code
// point of its own.
template<class Visit>
void forEachCodePoint(const QString& text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(unit, text.at(i + 1)), i, qsizetype(2));
            i += 2;
        } else {
            visit(char32_t(unit.unicode()), i, qsizetype(1));
            ++i;
        }
    }
}

} // namespace

QString isolate(const QString& recordText)
{
    bool needsWork = false;
    forEachCodePoint(recordText, [&needsWork](char32_t codePoint, qsizetype, qsizetype) {
        needsWork = needsWork || isExplicitControl(codePoint) || isRightToLeft(codePoint);
    });
    if (!needsWork) {
        return recordText;
    }

    QString result;
    result.reserve(recordText.size() + 8);
    QString line;
    bool lineIsRightToLeft = false;
    const auto endLine = [&] {
        if (lineIsRightToLeft) {
            result += QChar(firstStrongIsolate) + line + QChar(popDirectionalIsolate);
        } else {
            result += line;
        }
        line.clear();
        lineIsRightToLeft = false;
    };
    forEachCodePoint(recordText, [&](char32_t codePoint, qsizetype at, qsizetype length) {
        if (isExplicitControl(codePoint)) {
            return;
        }
        if (isParagraphSeparator(codePoint)) {
            endLine();
            result += QStringView(recordText).mid(at, length);
            return;
        }
        lineIsRightToLeft = lineIsRightToLeft || isRightToLeft(codePoint);
        line += QStringView(recordText).mid(at, length);
    });
    endLine();
    return result;
}

} // namespace BidiIsolation
