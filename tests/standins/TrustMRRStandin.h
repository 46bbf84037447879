#pragma once

#include "FakeHttpServer.h"
#include "StandinPace.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// A TrustMRR-like service on 127.0.0.1 serving the stand-in catalogue:
//   GET /api/v1/startups?minRevenue=&maxRevenue=&page=&limit=   pages filtered by the revenue of
//       the last 30 days in cents (bounds inclusive), {"data": [...], "meta": {...}}
//   GET /api/v1/startups/<slug>    {"data": {...}} for every listed slug; 404 for any other,
//       "missing" among them
//   GET /logos/<file>              the startups' logos (StandinLogos), no key needed
// The API answers 401 without an "Authorization: Bearer ..." header; any key is accepted.
class TrustMRRStandin final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TrustMRRStandin)

public:
    explicit TrustMRRStandin(StandinPace pace, QObject* parent = nullptr);
    ~TrustMRRStandin() override;

    bool isListening() const { return m_server.isListening(); }
    QUrl url() const { return m_server.url(); }
    const FakeHttpServer& server() const { return m_server; }

    // The whole catalogue in list order (highest revenue first).
    const QList<QJsonObject>& startups() const { return m_startups; }

private:
    FakeHttpScript answer(const RecordedRequest& request) const;
    FakeHttpScript list(const RecordedRequest& request) const;
    FakeHttpScript lookup(const QString& slug) const;
    FakeHttpScript logo(const QString& file) const;
    FakeHttpScript after(int milliseconds, const FakeHttpScript& script) const;

    FakeHttpServer m_server;
    StandinPace m_pace;
    QList<QJsonObject> m_startups;
    QHash<QString, qsizetype> m_indexBySlug;
};
