#include "RevenueBounds.h"

#include <limits>

std::optional<qint64> parseWholeDollars(QStringView text)
{
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.sliced(1);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Accumulate towards the negative side, which holds one more value than the positive side.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const int digit = c.unicode() - u'0';
        if (value < (lowest + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    if (value == lowest) {
        return std::nullopt;
    }
    return -value;
}

qint64 dollarsToCents(qint64 dollars)
{
    qint64 cents = 0;
    if (qMulOverflow(dollars, qint64(100), &cents)) {
        return dollars < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return cents;
}

RevenueBounds revenueBoundsFromText(QStringView minimumText, QStringView maximumText)
{
    return {dollarsToCents(parseWholeDollars(minimumText).value_or(0)),
        dollarsToCents(parseWholeDollars(maximumText).value_or(1000))};
}
