#pragma once

#include <QByteArray>

namespace Sobrela {

class DbConnection;

// One transaction on a connection, begun when made and rolled back when it
// goes unless committed: whatever leaves the scope early, an exception
// included, takes nothing half done along.
//
//     Transaction transaction(connection);
//     connection.run(...);
//     transaction.commit();
class Transaction
{
public:
    explicit Transaction(DbConnection &connection);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    // Commits and opens the next transaction at once, in one request; this
    // object then guards the new one.
    void commitAndContinue();
    // Sends `statements` (fixed texts, see DbConnection::runStatements) and
    // COMMIT AND CHAIN in one request. Returns the rows the first statement
    // matched. The connection must take several statements at once.
    qint64 runThenCommitAndContinue(const QByteArray &statements);
    // Rolls back and begins anew: after the server undid the transaction
    // (a deadlock) or what it held must go.
    void restart();
    void rollback() noexcept;

    bool isOpen() const { return m_open; }

private:
    DbConnection &m_connection;
    bool m_open = false;
};

} // namespace Sobrela
