/*
 * Ties a database transaction to the life of an object, with m_open telling whether the destructor
 * still has to roll back.
 */
#include "Transaction.h"

#include "DbConnection.h"

namespace Sobrela {

Transaction::Transaction(DbConnection &connection)
    : m_connection(connection)
{
    m_connection.begin();
    m_open = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    // Closed first: a commit that fails has ended the transaction all the same.
    m_open = false;
    m_connection.commit();
}

void Transaction::commitAndContinue()
{
    try {
        m_connection.commitAndBegin();
    } catch (...) {
        // The failed request may or may not have ended the transaction, so the connection is
        // asked.
        m_open = m_connection.inTransaction();
        throw;
    }
}

qint64 Transaction::runThenCommitAndContinue(const QByteArray &statements)
{
    return m_connection.runStatements(statements + QByteArrayLiteral(";commit and chain"));
}

void Transaction::restart()
{
    // Does nothing when no transaction is open, so restart() also works after commit().
    rollback();
    m_connection.begin();
    m_open = true;
}

void Transaction::rollback() noexcept
{
    if (!m_open)
        return;
    m_open = false;
    m_connection.rollback();
}

} // namespace Sobrela
