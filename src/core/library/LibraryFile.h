#pragma once

#include "library/LibraryError.h"
#include "library/LibraryOpening.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class LibraryConnection;

// The library's file and its life: made with the folder when there is none, checked when opened,
// moved aside (never deleted) when it is damaged or not ours, only read when a newer version wrote
// it or when it or its folder cannot be written, and taken to this version's schema otherwise. A
// write that finds the file or its folder no longer writable leaves the connection stale; the next
// open() opens the file again, which is how saving resumes once it can.
class LibraryFile final
{
    Q_DECLARE_TR_FUNCTIONS(LibraryFile)
    Q_DISABLE_COPY_MOVE(LibraryFile)

public:
    explicit LibraryFile(const QString& folder);
    ~LibraryFile();

    static QString fileName();
    QString filePath() const;

    // Opens the file unless it is open already.
    LibraryResult<LibraryOpening> open();
    bool isOpen() const;
    // A file from a newer version, or one that cannot be written: read, never written.
    bool isReadOnly() const { return m_readOnly; }
    // Why a write cannot be done in a read-only file.
    LibraryError readOnlyError() const;
    // A file read only because it or its folder could not be written, which now can: true, and the
    // next open() opens it for writing.
    bool writableAgain();
    // The schema version of the open file: this build's, a newer one's, or an older one's when the
    // file could not be written to take it to this build's.
    int schemaVersion() const { return m_version; }
    // What the last successful open came to.
    const LibraryOpening& opening() const { return m_opening; }

    // The connection of the last successful open().
    LibraryConnection& connection() const { return *m_connection; }
    // What the connection's last failure means to the caller.
    LibraryError readFailed() const;
    // The same for a write, which may also leave the connection stale.
    LibraryError writeFailed();

private:
    enum class Inspection { Current, Newer, Unusable, Failed };
    enum class Access { ReadWrite, ReadOnly, Immutable };

    LibraryResult<std::unique_ptr<LibraryConnection>> connect(Access access);
    Inspection inspect(LibraryConnection& connection, LibraryError& error, int& version);
    LibraryResult<LibraryOpening> openUnwritable(int version);
    bool canWrite() const;
    LibraryStatus moveAside(LibraryOpening& opening);
    LibraryStatus prepareForWriting(LibraryConnection& connection);
    LibraryError errorOf(const LibraryConnection& connection) const;

    QString m_folder;
    std::unique_ptr<LibraryConnection> m_connection;
    LibraryOpening m_opening;
    bool m_readOnly = false;
    bool m_unwritable = false; // read only because it could not be written
    int m_version = 0;
    bool m_reopen = false; // the connection is stale: open the file again before the next call
    int m_connectionCount = 0;
};
