#pragma once

#include "service/Startup.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Startup records as a CSV file (RFC 4180) for spreadsheet programs: UTF-8 with a byte order mark,
// so that they read Chinese names as such; a header line; CR LF line ends; a field quoted when it
// holds a comma, a quote or a line break. Money is in dollars with cents, percentages and multiples
// as plain numbers with a decimal point; a figure the record does not have is an empty field.
// A text that begins like a formula (= + - @, a tab or a carriage return) is written with a
// leading apostrophe, so that opening the file never runs what a record holds.
namespace StartupCsv {

QByteArray write(const QList<Startup>& startups);

// One field as it goes into a line: quoted where it must be.
QString field(const QString& text);
// A text of a record, defused where it could start a formula.
QString text(const QString& recordText);

} // namespace StartupCsv
