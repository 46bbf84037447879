#pragma once

#include "FakeHttpServer.h"
#include "SampleStartups.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <initializer_list>

// Startups for queue tests whose names tell the model server which one a request is for.
namespace QueuedStartups {

inline Startup queued(int i)
{
    using namespace Qt::StringLiterals;
    Startup startup = SampleStartups::listStartup(i);
    startup.name = u"Queued-%1"_s.arg(i);
    startup.slug = u"queued-%1"_s.arg(i);
    return startup;
}

inline QList<Startup> queued(std::initializer_list<int> numbers)
{
    QList<Startup> startups;
    for (int i : numbers) {
        startups.append(queued(i));
    }
    return startups;
}

// The startup a generate request is for, -1 for another request.
inline int startupOf(const RecordedRequest& request)
{
    using namespace Qt::StringLiterals;
    if (request.path() != "/api/generate") {
        return -1;
    }
    const QString prompt = QJsonDocument::fromJson(request.body).object().value(u"prompt"_s).toString();
    for (int i = 0; i < 10; ++i) {
        if (prompt.contains(u"Queued-%1"_s.arg(i))) {
            return i;
        }
    }
    return -1;
}

} // namespace QueuedStartups
