#pragma once

#include "service/Startup.h"
#include "service/TrustMRRResponse.h"

#include <QByteArray>
#include <QUrl>

// Realistic bodies as the startup service sends them (many keys the app ignores, nulls, fractional
// cents, non-Latin names, long descriptions) with the records they must decode to.
namespace SampleStartups {

// A bare startup object with every field the app reads, and its record.
QByteArray detailBody();
Startup detailStartup();

// The same startup inside the {"data": ...} envelope.
QByteArray singleBody();

// One list page of `count` startups numbered from `first`; meta is left out when withMeta is false.
QByteArray listBody(
    int count, int first = 0, qint64 total = 137, qint64 page = 1, bool hasMore = true, bool withMeta = true);
TrustMRRResponse listResponse(
    int count, int first = 0, qint64 total = 137, qint64 page = 1, bool hasMore = true, bool withMeta = true);

// The body with the sample logos' host (files.example.invalid) replaced by `host`, a loopback server
// of the test: a test that shows the logos never has a name looked up outside the machine.
QByteArray withLogoHost(QByteArray body, const QUrl& host);

// Startup number i of the list pages.
QByteArray listStartupJson(int i);
Startup listStartup(int i);

} // namespace SampleStartups
