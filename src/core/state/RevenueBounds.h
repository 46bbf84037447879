#pragma once

#include <QStringView>
#include <QtGlobal>

#include <optional>

// The revenue range typed by the user, in whole dollars, as sent to the service in cents.

// An optional "+" or "-" followed by one or more ASCII digits and nothing else, fitting in 64 bits.
std::optional<qint64> parseWholeDollars(QStringView text);

// Dollars to cents, clamped to the 64-bit range: a bound that large means "no bound" in practice,
// and clamping keeps it on the side the user meant.
qint64 dollarsToCents(qint64 dollars);

struct RevenueBounds
{
    qint64 minimumCents = 0;
    qint64 maximumCents = 0;

    friend bool operator==(const RevenueBounds&, const RevenueBounds&) = default;
};

// A text that is not a whole number falls back to 0 for the minimum and 1000 for the maximum.
RevenueBounds revenueBoundsFromText(QStringView minimumText, QStringView maximumText);
