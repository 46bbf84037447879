#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Small logos as startups' sites serve them: PNG, ICO (a PNG inside, as modern favicons are) and
// SVG, each drawn from its name so every startup looks different and the same one looks the same
// on every run.
namespace StandinLogos {

struct Logo
{
    QByteArray contentType;
    QByteArray bytes;
};

// The logo served at /logos/<file>: "<slug>.png", "<slug>.ico", "<slug>.svg"; "<slug>-broken.png"
// answers bytes that are no image; anything else has no logo (the server answers 404).
std::optional<Logo> logo(const QString& file);

QByteArray png(const QString& seed, int size);
QByteArray ico(const QString& seed);
QByteArray svg(const QString& seed);

} // namespace StandinLogos
