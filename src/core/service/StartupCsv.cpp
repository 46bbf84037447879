#include "service/StartupCsv.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace StartupCsv {

namespace {

QString optionalText(const std::optional<QString>& value)
{
    return value ? text(*value) : QString();
}

// Cents as dollars with two decimals; empty when absent or not a finite number.
QString dollars(std::optional<double> cents)
{
    if (!cents || !std::isfinite(*cents)) {
        return {};
    }
    const double rounded = std::round(*cents) / 100.0;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
}

// At most two decimals, without trailing zeros: float noise (231.35000000000002) stays out.
QString decimal(std::optional<double> value)
{
    if (!value || !std::isfinite(*value)) {
        return {};
    }
    QString digits = QString::number(std::round(*value * 100.0) / 100.0, 'f', 2);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }
    if (digits.endsWith(u'.')) {
        digits.chop(1);
    }
    return digits == u"-0"_s ? u"0"_s : digits;
}

QString integer(std::optional<qint64> value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

QString text(const QString& recordText)
{
    static constexpr char16_t formulaStarts[] = {u'=', u'+', u'-', u'@', u'\t', u'\r'};
    if (!recordText.isEmpty()
        && std::find(std::begin(formulaStarts), std::end(formulaStarts), recordText.front().unicode())
            != std::end(formulaStarts)) {
        return u'\'' + recordText;
    }
    return recordText;
}

QString field(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r')) {
        return text;
    }
    QString quoted = text;
    quoted.replace(u"\""_s, u"\"\""_s);
    return u'"' + quoted + u'"';
}

QByteArray write(const QList<Startup>& startups)
{
    const QStringList header {QCoreApplication::translate("StartupCsv", "名称"),
        QCoreApplication::translate("StartupCsv", "Slug"), QCoreApplication::translate("StartupCsv", "网站"),
        QCoreApplication::translate("StartupCsv", "分类"),
        QCoreApplication::translate("StartupCsv", "国家/地区"),
        QCoreApplication::translate("StartupCsv", "成立时间"),
        QCoreApplication::translate("StartupCsv", "30 天收入 (USD)"),
        QCoreApplication::translate("StartupCsv", "MRR (USD)"),
        QCoreApplication::translate("StartupCsv", "总收入 (USD)"),
        QCoreApplication::translate("StartupCsv", "30 天增长 (%)"),
        QCoreApplication::translate("StartupCsv", "MRR 增长 (%)"),
        QCoreApplication::translate("StartupCsv", "客户数"),
        QCoreApplication::translate("StartupCsv", "活跃订阅"),
        QCoreApplication::translate("StartupCsv", "支付方式"),
        QCoreApplication::translate("StartupCsv", "目标客群"),
        QCoreApplication::translate("StartupCsv", "创始人"),
        QCoreApplication::translate("StartupCsv", "X 账号"),
        QCoreApplication::translate("StartupCsv", "X 粉丝"),
        QCoreApplication::translate("StartupCsv", "在售"),
        QCoreApplication::translate("StartupCsv", "出售要价 (USD)"),
        QCoreApplication::translate("StartupCsv", "收入倍数"),
        QCoreApplication::translate("StartupCsv", "描述")};

    const auto line = [](const QStringList& fields) -> QString {
        QStringList quoted;
        quoted.reserve(fields.size());
        for (const QString& value : fields) {
            quoted.append(field(value));
        }
        return quoted.join(u',') + u"\r\n"_s;
    };

    QString csv = line(header);
    for (const Startup& s : startups) {
        QString onSale;
        if (s.onSale) {
            onSale = *s.onSale ? QCoreApplication::translate("StartupCsv", "是")
                               : QCoreApplication::translate("StartupCsv", "否");
        }
        csv += line({text(s.name), text(s.slug), optionalText(s.website), optionalText(s.category),
            optionalText(s.country), optionalText(s.foundedDate), dollars(s.revenue.last30Days),
            dollars(s.revenue.mrr), dollars(s.revenue.total), decimal(s.growth30d), decimal(s.growthMRR30d),
            integer(s.customers), integer(s.activeSubscriptions), optionalText(s.paymentProvider),
            optionalText(s.targetAudience), optionalText(s.xFounderName), optionalText(s.xHandle),
            integer(s.xFollowerCount), onSale, dollars(s.askingPrice), decimal(s.multiple),
            optionalText(s.description)});
    }
    return "\xEF\xBB\xBF" + csv.toUtf8();
}

} // namespace StartupCsv
