#pragma once

#include <QDateTime>
#include <QString>

// When something happened, as every screen and export writes it: local time to the minute.
namespace DateText {

inline QString minutes(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace DateText
