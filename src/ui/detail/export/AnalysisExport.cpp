/*
 * Builds every piece of an exported analysis as pure functions, with no shared state. markdown()
 * writes a header list of the record's fields, a rule, and then the answer; every record text
 * passes through escapeMarkdown() first. htmlDocument() wraps an already rendered body in a
 * standalone page, using the sheets that styleSheet() reads from resources. fileName() reduces a
 * record's name to a portable file name within a byte budget, with fittingBytes() doing the UTF-8
 * cut. paperFor() picks the paper size for PDF output.
 */
#include "detail/export/AnalysisExport.h"

#include "common/DateText.h"
#include "common/WebLink.h"
#include "detail/run/RunSummary.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A cap in UTF-16 units, applied before the UTF-8 byte budget so that long Latin names are already
// short.
constexpr qsizetype maxFileNameLength = 80;
// File systems allow 255 bytes in a name; saving first writes a temporary file named after it with
// seven characters more. The whole name stays under both, with the longest suffix an export takes.
constexpr qsizetype maxFileNameBytes = 240;
constexpr qsizetype longestSuffixBytes = 5; // ".html"
constexpr qsizetype stampBytes = 14; // "-yyyyMMdd-HHmm"

// The longest start of `name` whose UTF-8 takes at most `bytes`, cut between characters.
QString fittingBytes(const QString& name, qsizetype bytes)
{
    // It walks grapheme clusters rather than code units, so an accented letter or a surrogate pair
    // is either kept whole or dropped whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype kept = 0;
    qsizetype used = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        // Each cluster is encoded on its own and its bytes are added to the total; kept only
        // advances past a cluster that fits. With 221 bytes, 80 three-byte Chinese characters keep
        // 73 (219 bytes), because a 74th would reach 222.
        used += QStringView(name).sliced(kept, end - kept).toUtf8().size();
        if (used > bytes) {
            break;
        }
        kept = end;
    }
    return name.left(kept);
}

// The interface speaks Chinese whatever the system's locale: its digit grouping too.
QLocale chinese()
{
    // A fixed Chinese locale, so grouping does not follow the system's locale.
    return QLocale(QLocale::Chinese, QLocale::China);
}

QString dollars(double cents)
{
    // Cents are rounded to whole dollars: 123456 cents becomes 1234.56 and then 1235, shown as
    // "$1,235".
    return u"$"_s + chinese().toString(qRound64(cents / 100.0));
}

QString resourceText(const QString& path)
{
    QFile file(path);
    // A resource that cannot be opened contributes an empty string instead of failing.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

QString AnalysisExport::suffix(Format format)
{
    switch (format) {
    case Format::Markdown:
        return u"md"_s;
    case Format::Pdf:
        return u"pdf"_s;
    case Format::Html:
        return u"html"_s;
    }
    // Reached only for a value outside the enum's three cases, which falls back to Markdown.
    return u"md"_s;
}

QString AnalysisExport::escapeMarkdown(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            // Line breaks and tabs become spaces so the text stays inside a single list item or
            // heading line.
            escaped.append(u' ');
        } else if (QStringView(u"\\`*_[]<>#!|~&").contains(c)) {
            escaped.append(u'\\');
            escaped.append(c);
        } else {
            escaped.append(c);
        }
    }
    // The trim runs after escaping, so it only removes spaces, including those that came from
    // leading or trailing line breaks.
    return escaped.trimmed();
}

QString AnalysisExport::markdown(const AnalysisRun& run)
{
    const Startup& record = run.record;
    QStringList lines;
    // A record with an empty name is titled by its slug.
    lines.append(u"# "_s + escapeMarkdown(record.name.isEmpty() ? record.slug : record.name));
    lines.append(QString());
    const auto item = [&lines](const QString& text) { lines.append(u"- "_s + text); };

    // A website that parses as an http(s) URL becomes a percent-encoded autolink in angle
    // brackets; any other non-blank value is shown as escaped plain text.
    if (const std::optional<QUrl> website = WebLink::httpUrl(record.website)) {
        item(tr("网站：%1").arg(u'<' + QString::fromLatin1(website->toEncoded()) + u'>'));
    } else if (record.website && !record.website->trimmed().isEmpty()) {
        item(tr("网站：%1").arg(escapeMarkdown(*record.website)));
    }
    item(tr("Slug：%1").arg(escapeMarkdown(record.slug)));
    if (record.category) {
        item(tr("类别：%1").arg(escapeMarkdown(*record.category)));
    }
    QStringList figures;
    if (record.revenue.last30Days) {
        figures.append(tr("30 天收入 %1").arg(dollars(*record.revenue.last30Days)));
    }
    if (record.revenue.mrr) {
        figures.append(tr("MRR %1").arg(dollars(*record.revenue.mrr)));
    }
    if (record.revenue.total) {
        figures.append(tr("总收入 %1").arg(dollars(*record.revenue.total)));
    }
    // NaN or infinite growth is left out; 12.345 is shown as "12.3%".
    if (record.growth30d && std::isfinite(*record.growth30d)) {
        figures.append(tr("30 天增长 %1%").arg(*record.growth30d, 0, 'f', 1));
    }
    if (record.askingPrice) {
        figures.append(tr("售价 %1").arg(dollars(*record.askingPrice)));
    }
    if (!figures.isEmpty()) {
        // The figures line appears only when at least one figure exists, with the figures joined
        // by middle dots.
        item(tr("数据（分析时）：%1").arg(figures.join(u" · "_s)));
    }
    if (!run.model.isEmpty()) {
        item(tr("模型：%1").arg(escapeMarkdown(run.model)));
    }
    if (run.startedAt.isValid()) {
        item(tr("生成时间：%1").arg(DateText::minutes(run.startedAt)));
    }
    // A run with no ending was saved before it finished, so it always gets a status line.
    if (!run.ending) {
        item(tr("状态：未完成，生成过程被中断"));
    } else if (const QString mark = RunSummary::mark(*run.ending, run.failureMessage); !mark.isEmpty()) {
        item(tr("状态：%1").arg(escapeMarkdown(mark)));
    }
    if (const QString statistics = RunSummary::statistics(run); !statistics.isEmpty()) {
        item(tr("统计：%1").arg(escapeMarkdown(statistics)));
    }
    // A blank line, the rule, and two more blank lines keep the header list apart from the answer.
    lines.append(QString());
    lines.append(u"---"_s);
    lines.append(QString());
    lines.append(QString());
    // The answer is appended exactly as written, without escaping, and gets one trailing newline
    // only if it does not already end with one.
    return lines.join(u'\n') + run.answer + (run.answer.endsWith(u'\n') ? QString() : u"\n"_s);
}

QString AnalysisExport::styleSheet()
{
    // The page of its own: on white, at a reading width, without the card's view around it.
    const QString page = u"html { background: #ffffff; }\n"
                         u"body { max-width: 46em; margin: 0 auto; padding: 2.5em 1.5em 3em; }\n"
                         u".caret { display: none; }\n"_s;
    // The page's own rules come last, so they override the sheets loaded before them.
    return resourceText(u":/web/markdown-renderer.css"_s) + u'\n'
        + resourceText(u":/web/highlight/github.min.css"_s) + u'\n' + page;
}

QString AnalysisExport::htmlLanguage(const QString& language)
{
    return language == u"en"_s ? u"en"_s : u"zh-CN"_s;
}

QString AnalysisExport::htmlDocument(
    const QString& title, const QString& renderedBody, const QString& styleSheet, const QString& language)
{
    // A style element may not be closed early by the sheet it holds.
    QString style = styleSheet;
    // Turns any "</" into "<\/", so a "</style>" inside the sheet cannot end the style element
    // early.
    style.replace(u"</"_s, u"<\\/"_s);
    // The policy blocks every fetch, script and form, and allows only the inline style. The title
    // is escaped, but the rendered body is inserted as it is.
    return u"<!DOCTYPE html>\n<html lang=\""_s + htmlLanguage(language)
        + u"\">\n<head>\n<meta charset=\"utf-8\">\n"
          u"<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
          u"'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
          u"<meta name=\"referrer\" content=\"no-referrer\">\n"
          u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
          u"<title>"_s
        + title.toHtmlEscaped() + u"</title>\n<style>\n"_s + style + u"\n</style>\n</head>\n<body>\n"
        + u"<main id=\"content\">\n"_s + renderedBody + u"\n</main>\n</body>\n</html>\n"_s;
}

QString AnalysisExport::fileName(const Startup& record, const QDateTime& at, Format format)
{
    // Folder separators, reserved marks, control, format and surrogate units, and whitespace all
    // become spaces. Runs of spaces then collapse into single hyphens, so "My App: v2" becomes
    // "My-App-v2".
    const auto clean = [](const QString& text) {
        QString name;
        for (const QChar c : text) {
            const QChar::Category category = c.category();
            if (QStringView(u"/\\:*?\"<>|").contains(c) || category == QChar::Other_Control
                || category == QChar::Other_Format || category == QChar::Other_Surrogate || c.isSpace()) {
                name.append(u' ');
            } else {
                name.append(c);
            }
        }
        name = name.simplified().replace(u' ', u'-');
        // A leading dot hides the file (or names the folder above); a trailing one is dropped on
        // some systems.
        while (name.startsWith(u'.') || name.startsWith(u'-')) {
            name.remove(0, 1);
        }
        if (name.size() > maxFileNameLength) {
            name.truncate(maxFileNameLength);
            if (name.back().isHighSurrogate()) {
                name.chop(1);
            }
        }
        // The budget is 240 − 14 − 5 = 221 bytes, which leaves room for the stamp and the longest
        // suffix.
        name = fittingBytes(name, maxFileNameBytes - stampBytes - longestSuffixBytes);
        // The byte cut can leave a dot or hyphen at the end, so trailing ones are removed after
        // cutting.
        while (name.endsWith(u'.') || name.endsWith(u'-')) {
            name.chop(1);
        }
        // Names a system keeps for its devices, whatever follows them.
        static const QRegularExpression reserved(
            u"^(con|prn|aux|nul|com[0-9]|lpt[0-9])$"_s, QRegularExpression::CaseInsensitiveOption);
        // Only the part before the first dot is tested, so "con.v2" and "NUL" become "_con.v2" and
        // "_NUL".
        if (reserved.match(name.section(u'.', 0, 0)).hasMatch()) {
            name.prepend(u'_');
        }
        return name;
    };
    // A name that cleans down to nothing falls back to the slug, and then to "analysis".
    QString base = clean(record.name);
    if (base.isEmpty()) {
        base = clean(record.slug);
    }
    if (base.isEmpty()) {
        base = u"analysis"_s;
    }
    // "yyyyMMdd-HHmm" is 13 characters, and the hyphen before it makes the 14 bytes counted in
    // stampBytes. An invalid time leaves the stamp and its hyphen out.
    const QString stamp = at.isValid() ? at.toLocalTime().toString(u"yyyyMMdd-HHmm"_s) : QString();
    return base + (stamp.isEmpty() ? QString() : u'-' + stamp) + u'.' + suffix(format);
}

QPageSize::PageSizeId AnalysisExport::paperFor(QLocale::Territory territory)
{
    // Where Letter is the usual paper; everywhere else uses A4.
    switch (territory) {
    case QLocale::UnitedStates:
    case QLocale::Canada:
    case QLocale::Mexico:
    case QLocale::Belize:
    case QLocale::Chile:
    case QLocale::Colombia:
    case QLocale::CostaRica:
    case QLocale::ElSalvador:
    case QLocale::Guatemala:
    case QLocale::Nicaragua:
    case QLocale::Panama:
    case QLocale::Philippines:
    case QLocale::PuertoRico:
    case QLocale::Venezuela:
        return QPageSize::Letter;
    default:
        // Every territory not listed above gets A4.
        return QPageSize::A4;
    }
}
