#pragma once

#include <QJsonObject>
#include <QList>
#include <QUrl>

// The startups the TrustMRR stand-in serves: the sample records of the test fixtures, varied the
// way real data varies (Chinese and other non-Latin names, growth absent, zero or negative,
// revenue absent, descriptions absent or empty, websites absent, without a scheme or not http at
// all, logos absent, missing on the server or broken). Logos point at `logoBase`/logos/...
namespace StandinCatalogue {

// Sorted by revenue over the last 30 days, highest first, as the service lists them. Most of them
// fall inside the sidebar's initial range of 0 to 1000 dollars.
QList<QJsonObject> startups(const QUrl& logoBase);

// The revenue over the last 30 days in cents that the list filter compares; 0 when absent.
double last30Days(const QJsonObject& startup);

} // namespace StandinCatalogue
