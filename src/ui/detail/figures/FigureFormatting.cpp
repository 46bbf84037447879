/*
 * Turns a Startup record into display strings and labelled Figure lists for the detail pane. Each
 * formatter maps an optional raw value to an optional string and gives nothing for absent or
 * unusable input. metrics and facts call the formatters in a fixed order and append only the
 * figures that came back. Numbers use one fixed English locale, and free text from the record is
 * wrapped by BidiIsolation before it is shown.
 */
#include "detail/figures/FigureFormatting.h"

#include "common/BidiIsolation.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace FigureFormatting {

namespace {

// Grouping with commas and a decimal point, whatever the system's locale: the figures read the
// same as the "$" amounts of the rows.
const QLocale& numberLocale()
{
    // Built once, on the first call, and shared by every formatter below.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

// Whitespace-only text counts as absent; any other text is isolated as sent, untrimmed.
std::optional<QString> text(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return BidiIsolation::isolate(*value);
}

// Appends a plain, unlinked figure only when the formatter gave a value, so a missing field leaves
// no tile or line.
void add(QList<Figure>& figures, const QString& label, const std::optional<QString>& value)
{
    if (value) {
        figures.append(Figure {label, *value, Tone::Plain, std::nullopt});
    }
}

} // namespace

std::optional<QString> money(std::optional<double> cents)
{
    if (!cents || !std::isfinite(*cents)) {
        return std::nullopt;
    }
    // Rounding is done on dollars, half away from zero: 149 cents gives $1, 150 cents gives $2,
    // and -4000 cents gives -$40.
    const double dollars = std::round(*cents / 100.0);
    if (dollars == 0) {
        return u"$0"_s; // also for -0.4 dollars: no "-$0"
    }
    // The sign is removed before grouping and put back in front of the "$", so -123456 dollars
    // reads "-$123,456".
    const QString digits = numberLocale().toString(std::fabs(dollars), 'f', 0);
    return dollars < 0 ? u"-$"_s + digits : u"$"_s + digits;
}

std::optional<QString> count(std::optional<qint64> value)
{
    if (!value) {
        return std::nullopt;
    }
    return numberLocale().toString(*value);
}

std::optional<GrowthText> growthText(std::optional<double> percent)
{
    // 2^63 is the first value whose integer part no longer fits; NaN fails every comparison.
    constexpr double limit = 9223372036854775808.0;
    // Infinities fail the bound as well, so the cast to qint64 below always fits.
    if (!percent || !(std::fabs(*percent) < limit)) {
        return std::nullopt;
    }
    const double size = std::fabs(*percent);
    QString digits;
    // Tenths are rounded; a value that rounds up to 10 is written as a whole percent.
    if (const double tenths = std::round(size * 10.0); tenths < 100.0) {
        // A size under 0.05 rounds to zero tenths and reads "0%" whatever its sign, so -0.04 gives
        // "0%", not "-0.0%".
        if (tenths == 0) {
            return GrowthText {u"0%"_s, Tone::Plain};
        }
        digits = numberLocale().toString(tenths / 10.0, 'f', 1);
    } else {
        // Worked example: 9.96 gives round(99.6) = 100 tenths, so this branch truncates 9.96 to 9,
        // and the max lifts it to "+10%".
        digits = QString::number(std::max<qint64>(10, static_cast<qint64>(std::trunc(size))));
    }
    const bool falling = *percent < 0;
    return GrowthText {
        (falling ? u"-"_s : u"+"_s) + digits + u"%"_s, falling ? Tone::Negative : Tone::Positive};
}

std::optional<Figure> growth(const QString& label, std::optional<double> percent)
{
    const std::optional<GrowthText> text = growthText(percent);
    if (!text) {
        return std::nullopt;
    }
    return Figure {label, text->text, text->tone, std::nullopt};
}

std::optional<QString> multiple(std::optional<double> value)
{
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    // Rounding to hundredths before formatting is what removes float noise: 7.0599999 becomes
    // 7.06.
    QString digits = numberLocale().toString(std::round(*value * 100.0) / 100.0, 'f', 2);
    // The loop stops at the decimal point that the 'f', 2 format always writes, so 100.00 becomes
    // "100" and 1234.50 becomes "1,234.5".
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    if (digits.endsWith(u'.')) {
        digits.chop(1);
    }
    // A small negative such as -0.001 rounds to -0, is formatted as "-0.00", and would otherwise
    // be left as "-0".
    if (digits == u"-0"_s) {
        digits = u"0"_s;
    }
    return digits + u"×"_s;
}

std::optional<QString> founded(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    const QString trimmed = text->trimmed();
    QDate date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid()) {
        const QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (moment.isValid()) {
            date = moment.date(); // the day where it was written
        }
    }
    // Text that parses as neither a date nor a date-time is shown whole, untrimmed and isolated,
    // rather than dropped.
    return date.isValid() ? date.toString(Qt::ISODate) : BidiIsolation::isolate(*text);
}

std::optional<QString> xHandle(const std::optional<QString>& text)
{
    if (!text) {
        return std::nullopt;
    }
    // Compiled once. The pattern is anchored at both ends, so text with any other character, or
    // with more than 15 characters, does not match at all rather than being cut short.
    static const QRegularExpression allowed(u"^@?([A-Za-z0-9_]{1,15})$"_s);
    const QRegularExpressionMatch match = allowed.match(text->trimmed());
    // Capture group 1 leaves out the optional "@", so "@abc" and "abc" both give "abc".
    return match.hasMatch() ? std::optional(match.captured(1)) : std::nullopt;
}

QUrl xProfileUrl(const QString& validHandle)
{
    QUrl url(u"https://x.com/"_s);
    url.setPath(u"/"_s + validHandle);
    return url;
}

bool isOnSale(const Startup& startup)
{
    // An explicit onSale value wins, so onSale false hides the price even when askingPrice is set.
    return startup.onSale ? *startup.onSale : startup.askingPrice.has_value();
}

// Tiles come out in the order they are appended here. A growth figure is appended only when
// growthText accepts its value, and price and multiple only for a record on sale.
QList<Figure> metrics(const Startup& startup)
{
    QList<Figure> figures;
    add(figures, QCoreApplication::translate("FigureFormatting", "30 天收入"),
        money(startup.revenue.last30Days));
    add(figures, QCoreApplication::translate("FigureFormatting", "MRR"), money(startup.revenue.mrr));
    add(figures, QCoreApplication::translate("FigureFormatting", "总收入"), money(startup.revenue.total));
    if (std::optional<Figure> rise
        = growth(QCoreApplication::translate("FigureFormatting", "30 天增长"), startup.growth30d)) {
        figures.append(*rise);
    }
    if (std::optional<Figure> rise
        = growth(QCoreApplication::translate("FigureFormatting", "MRR 增长"), startup.growthMRR30d)) {
        figures.append(*rise);
    }
    add(figures, QCoreApplication::translate("FigureFormatting", "客户数"), count(startup.customers));
    add(figures, QCoreApplication::translate("FigureFormatting", "活跃订阅"),
        count(startup.activeSubscriptions));
    if (isOnSale(startup)) {
        add(figures, QCoreApplication::translate("FigureFormatting", "出售要价"), money(startup.askingPrice));
        add(figures, QCoreApplication::translate("FigureFormatting", "收入倍数"), multiple(startup.multiple));
    }
    return figures;
}

QList<Figure> facts(const Startup& startup)
{
    QList<Figure> figures;
    add(figures, QCoreApplication::translate("FigureFormatting", "分类"), text(startup.category));
    add(figures, QCoreApplication::translate("FigureFormatting", "国家/地区"), text(startup.country));
    add(figures, QCoreApplication::translate("FigureFormatting", "成立时间"), founded(startup.foundedDate));
    add(figures, QCoreApplication::translate("FigureFormatting", "支付方式"), text(startup.paymentProvider));
    add(figures, QCoreApplication::translate("FigureFormatting", "目标客群"), text(startup.targetAudience));
    add(figures, QCoreApplication::translate("FigureFormatting", "创始人"), text(startup.xFounderName));
    if (const std::optional<QString> handle = xHandle(startup.xHandle)) {
        figures.append(Figure {QCoreApplication::translate("FigureFormatting", "X 账号"), u"@"_s + *handle,
            Tone::Plain, xProfileUrl(*handle)});
    } else {
        // Not a handle X allows: shown as the text it is, never made into an address.
        add(figures, QCoreApplication::translate("FigureFormatting", "X 账号"), text(startup.xHandle));
    }
    add(figures, QCoreApplication::translate("FigureFormatting", "X 粉丝"), count(startup.xFollowerCount));
    // An empty list is left out just like an absent one. Each slug is isolated on its own before
    // the slugs are joined.
    if (startup.techStack && !startup.techStack->isEmpty()) {
        QStringList slugs;
        for (const TechItem& item : *startup.techStack) {
            slugs.append(BidiIsolation::isolate(item.slug));
        }
        figures.append(Figure {QCoreApplication::translate("FigureFormatting", "技术栈"),
            slugs.join(u" · "_s), Tone::Plain, std::nullopt});
    }
    // All five insight lines need the insights block to exist; within it, each line is still
    // dropped when its text is blank.
    if (const std::optional<StartupInsights>& insights = startup.startupInsights) {
        add(figures, QCoreApplication::translate("FigureFormatting", "价值主张"),
            text(insights->valueProposition));
        add(figures, QCoreApplication::translate("FigureFormatting", "解决的问题"),
            text(insights->problemSolved));
        add(figures, QCoreApplication::translate("FigureFormatting", "定价模式"),
            text(insights->pricingModel));
        add(figures, QCoreApplication::translate("FigureFormatting", "目标用户"),
            text(insights->targetPersona));
        add(figures, QCoreApplication::translate("FigureFormatting", "团队规模"), text(insights->teamSize));
    }
    return figures;
}

} // namespace FigureFormatting
