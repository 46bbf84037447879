#pragma once

#include "service/Startup.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The record's figures as the detail pane shows them, as pure functions of the record. A figure the
// record does not have is left out, never shown as 0.
namespace FigureFormatting {

// Colour of a value: plain text, or the green and red of growth.
enum class Tone { Plain, Positive, Negative };

struct Figure
{
    QString label;
    QString value;
    Tone tone = Tone::Plain;
    std::optional<QUrl> link; // a checked address the value opens

    friend bool operator==(const Figure&, const Figure&) = default;
};

// "$1,234,568" for 123456789 cents: whole dollars, rounded, with thousands separators; "-$12" below
// zero. Nothing for an absent, infinite or NaN amount.
std::optional<QString> money(std::optional<double> cents);

// "18,342".
std::optional<QString> count(std::optional<qint64> value);

// Growth in percent as both the figures and the sidebar's rows write it: the sign always, one
// decimal under 10 % ("+0.4%", "-3.7%"), whole percent above (truncated: "+12%" for 12.9); green
// for a rise, red for a fall, "0%" plain for what rounds to nothing. Nothing for an absent, NaN or
// infinite value, or one too large for 64 bits.
struct GrowthText
{
    QString text;
    Tone tone = Tone::Plain;

    friend bool operator==(const GrowthText&, const GrowthText&) = default;
};
std::optional<GrowthText> growthText(std::optional<double> percent);
// The same as a labelled tile.
std::optional<Figure> growth(const QString& label, std::optional<double> percent);

// "7.06×": at most two decimals, float noise rounded away.
std::optional<QString> multiple(std::optional<double> value);

// The day of an ISO date or date-time ("2021-03-14T00:00:00.000Z" → "2021-03-14"); other text as
// the service sent it. Nothing for blank text.
std::optional<QString> founded(const std::optional<QString>& text);

// The handle without its "@" when it is one X allows (letters, digits and "_", at most 15), else
// nothing: only such a handle becomes part of an address.
std::optional<QString> xHandle(const std::optional<QString>& text);
QUrl xProfileUrl(const QString& validHandle);

// Whether the record is offered for sale: the service says so, or gives a price without saying.
bool isOnSale(const Startup& startup);

// The figures shown as tiles: revenue, growth, customers and, when on sale, price and multiple.
QList<Figure> metrics(const Startup& startup);
// The facts shown as labelled lines: category, country, founding, payment, audience, founder, and
// what a lookup by slug adds (technologies, the record's insights).
QList<Figure> facts(const Startup& startup);

} // namespace FigureFormatting
