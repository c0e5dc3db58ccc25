#pragma once

#include "core/data/DbConnection.h"
#include "core/settings/ConnectionSettings.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace Sobrela {

// Fails the test with the error's own message when a database step throws,
// so that a red test says why.
#define DB_TRY(statement)                                                                          \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
        } catch (const std::exception &dbTryError) {                                               \
            QFAIL(dbTryError.what());                                                              \
        }                                                                                          \
    } while (false)

// A fresh database with the sales tables, on the test server, dropped again
// when the object goes, with its own account made by db/sobrela-account.sql:
// the program under test connects as that account, so a statement needing
// more than the installation grants fails here as it would there; fixtures
// and checks go through admin(), as root. settingsDir() holds the three
// settings files that point the program at it, as they would lie beside the
// executable.
class TestServer;

class TestDatabase
{
public:
    // On the shared test server unless another is given.
    explicit TestDatabase(const QString &purpose = QString(), TestServer *server = nullptr);
    ~TestDatabase();

    QString name() const { return m_name; }
    // The price journal's database of this one, named in its sobrela.cnf and
    // granted to its account; dropped with it.
    QString journalName() const { return m_name + QStringLiteral("_hist"); }
    // The program's account (name and password, host "%").
    QString account() const { return m_name; }
    QByteArray password() const { return m_password; }
    // A new connection as the program's account to this database, as the
    // program's own connection (not yet open).
    std::unique_ptr<DbConnection> connect() const;
    // A new connection to this database as a second account made as the first
    // one (another user of the same installation); the account is made on
    // first use and goes with the database.
    std::unique_ptr<DbConnection> connectAsSecondAccount();
    QString secondAccount() const { return m_name + QStringLiteral("_2"); }
    // A connection as root to this database, for fixtures and checks.
    DbConnection &admin() { return *m_admin; }
    // Opens admin() afresh. After the server was stopped and started its old
    // socket is dead, and the connection only notices that after idling a while.
    void reconnect();
    // Runs a script of statements separated by ";" (fixtures).
    void exec(const QByteArray &sql);
    // A single number read back, for checks ("select ptabela from ...").
    double value(const QString &sql);
    bool isNull(const QString &sql);

    QString settingsDir() const { return m_settingsDir.path(); }
    QString emptyDir() const { return m_emptyDir.path(); }
    // Settings read from settingsDir(), with an empty fixed folder.
    ConnectionSettings settings() const;
    // Writes a settings file into settingsDir() (port, server, credentials).
    void writeSetting(const QString &fileName, const QByteArray &contents) const;

private:
    void makeAccount(const QString &name, const QByteArray &password);

    TestServer *m_server;
    QString m_name;
    QByteArray m_password;
    QByteArray m_secondPassword;
    std::unique_ptr<DbConnection> m_admin;
    QTemporaryDir m_settingsDir;
    QTemporaryDir m_emptyDir;
};

} // namespace Sobrela
