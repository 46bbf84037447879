#pragma once

#include "service/Startup.h"

#include <QDateTime>
#include <QString>

// A startup of the library: its latest record, its star and note, and its saved analyses.
struct LibraryEntry
{
    Startup record;
    bool starred = false;
    QString note;
    QDateTime noteSavedAt; // invalid when it never had a note
    int versionCount = 0;
    QDateTime latestAt; // when its latest analysis began; invalid without one

    friend bool operator==(const LibraryEntry&, const LibraryEntry&) = default;
};
