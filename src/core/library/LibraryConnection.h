#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

class QSqlQuery;

// One open SQLite connection of the library, and the statements prepared on it.
class LibraryConnection final
{
    Q_DISABLE_COPY_MOVE(LibraryConnection)

public:
    // `name` names the connection among Qt's connections of this process.
    explicit LibraryConnection(const QString& name);
    ~LibraryConnection();

    QSqlDatabase& database() { return m_database; }
    const QSqlError& lastError() const { return m_lastError; }
    void setLastError(const QSqlError& error) { m_lastError = error; }

    // Runs a statement, prepared once per connection, with its values; nullptr when it failed
    // (lastError() says why). A query that returns rows is left for the caller to read and finish.
    QSqlQuery* exec(const QString& sql, const QList<QVariant>& values = {});
    // A statement whose rows, if any, do not matter.
    bool run(const QString& sql, const QList<QVariant>& values = {});
    // The first column of the first row; an invalid value without a row, nullopt on failure.
    std::optional<QVariant> single(const QString& sql, const QList<QVariant>& values = {});

private:
    QString m_name;
    QSqlDatabase m_database;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
    QSqlError m_lastError;
};

// Ends a read so it lets go of its snapshot of the file, whichever way the reading went.
class FinishQuery final
{
    Q_DISABLE_COPY_MOVE(FinishQuery)

public:
    explicit FinishQuery(QSqlQuery& query)
        : m_query(query)
    { }
    ~FinishQuery();

private:
    QSqlQuery& m_query;
};

// BEGIN IMMEDIATE takes the write lock at once (waiting for it up to the busy timeout): a deferred
// transaction that reads first could not wait for it when it comes to write. Rolled back unless
// committed.
class WriteTransaction final
{
    Q_DISABLE_COPY_MOVE(WriteTransaction)

public:
    explicit WriteTransaction(LibraryConnection& connection);
    ~WriteTransaction();

    bool begun() const { return m_begun; }
    bool commit();

private:
    LibraryConnection& m_connection;
    bool m_begun = false;
    bool m_committed = false;
};
