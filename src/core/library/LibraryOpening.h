#pragma once

#include <QMetaType>
#include <QString>

// What opening the library file came to.
struct LibraryOpening
{
    enum class State {
        Ready, // opened or created, for reading and writing
        ReadOnly, // written by a newer version of the app: read, never written
        Replaced, // the file was damaged or not ours: moved aside, a new one started
        Unwritable, // the file or its folder cannot be written: read until they can
    };

    State state = State::Ready;
    QString notice; // words for the user when there is something to tell
    QString movedTo; // where the old file went (Replaced)
};

Q_DECLARE_METATYPE(LibraryOpening)
