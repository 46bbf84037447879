#include "library/LibraryConnection.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

LibraryConnection::LibraryConnection(const QString& name)
    : m_name(name)
    , m_database(QSqlDatabase::addDatabase(u"QSQLITE"_s, name))
{ }

LibraryConnection::~LibraryConnection()
{
    m_statements.clear();
    m_database.close();
    m_database = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery* LibraryConnection::exec(const QString& sql, const QList<QVariant>& values)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto query = std::make_unique<QSqlQuery>(m_database);
        query->setForwardOnly(true);
        if (!query->prepare(sql)) {
            m_lastError = query->lastError();
            return nullptr;
        }
        found = m_statements.emplace(sql, std::move(query)).first;
    }
    QSqlQuery& query = *found->second;
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Qt binds a null QString as SQL NULL; for the library it is an empty text.
        const QVariant& value = values.at(i);
        const bool nullText = value.typeId() == QMetaType::QString && value.toString().isNull();
        query.bindValue(static_cast<int>(i), nullText ? QVariant(u""_s) : value);
    }
    if (!query.exec()) {
        m_lastError = query.lastError();
        query.finish();
        return nullptr;
    }
    return &query;
}

bool LibraryConnection::run(const QString& sql, const QList<QVariant>& values)
{
    QSqlQuery* query = exec(sql, values);
    if (query) {
        query->finish();
    }
    return query != nullptr;
}

std::optional<QVariant> LibraryConnection::single(const QString& sql, const QList<QVariant>& values)
{
    QSqlQuery* query = exec(sql, values);
    if (!query) {
        return std::nullopt;
    }
    const FinishQuery finish(*query);
    if (query->next()) {
        return query->value(0);
    }
    if (query->lastError().isValid()) {
        m_lastError = query->lastError();
        return std::nullopt;
    }
    return QVariant();
}

FinishQuery::~FinishQuery()
{
    m_query.finish();
}

WriteTransaction::WriteTransaction(LibraryConnection& connection)
    : m_connection(connection)
    , m_begun(connection.run(u"BEGIN IMMEDIATE"_s))
{ }

WriteTransaction::~WriteTransaction()
{
    if (m_begun && !m_committed) {
        const QSqlError error = m_connection.lastError();
        m_connection.run(u"ROLLBACK"_s);
        m_connection.setLastError(error);
    }
}

bool WriteTransaction::commit()
{
    m_committed = m_connection.run(u"COMMIT"_s);
    return m_committed;
}
