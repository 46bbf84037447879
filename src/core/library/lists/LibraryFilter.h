#pragma once

#include <QString>

// Which of the library's startups a list shows: those whose name, slug, note or saved analyses hold
// `text` (all when it is blank), and with starredOnly only the starred ones.
struct LibraryFilter
{
    QString text;
    bool starredOnly = false;

    friend bool operator==(const LibraryFilter&, const LibraryFilter&) = default;
};
