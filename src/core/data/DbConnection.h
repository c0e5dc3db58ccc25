#pragma once

#include "SqlParam.h"
#include "StatementRunner.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Connector/C's handles.
struct st_mysql;
struct st_mysql_stmt;

namespace Sobrela {

class ResultSet;

// The one connection to the sales database, over MariaDB Connector/C.
//
// It opens on demand: the first statement opens it, and so does the first
// statement after the connection was lost. Before every opening it calls the
// before-connect step, which may change the settings (or throw, and then
// nothing is opened). Statements are sent as server-side prepared statements
// with bound values, kept in a small cache by their text. The connection
// reports matched rows for updates, not only changed ones, and every
// statement commits by itself.
//
// A lost connection costs no error where that is safe: a connection idle for a
// while is pinged, and reopened, before the next statement; a read (SELECT)
// that finds the connection lost before it has fetched a row opens it again and
// runs once more. Any other statement reports the loss, since it may have been
// applied.
//
// Errors are thrown as DbError carrying the client's message, never an empty
// one. The password is held only to connect; it never appears in a message,
// and it is never sent in clear: only authentication methods that do not
// reveal it are allowed. Which those are is decided from the settings before
// connecting: mysql_native_password and ed25519 always; caching_sha2_password
// and sha256_password, which may ask for the password itself, only when it
// goes over encryption with the server's certificate verified or under the
// server's public key given in the settings.
class DbConnection : public StatementRunner
{
public:
    using BeforeConnect = std::function<void(DbConnection &)>;

    DbConnection();
    ~DbConnection() override;
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Settings in force; an empty host stands for "localhost", port 0 for 3306.
    QString host() const { return m_host; }
    void setHost(const QString &host) { m_host = host; }
    // Where the host was given, as the messages about the server's
    // certificate name it ("sys.txt" unless set).
    void setHostSetting(const QString &setting) { m_hostSetting = setting; }
    int port() const { return m_port; }
    void setPort(int port) { m_port = port; }
    QString database() const { return m_database; }
    void setDatabase(const QString &database) { m_database = database; }
    QString user() const { return m_user; }
    void setUser(const QString &user) { m_user = user; }
    void setPassword(const QByteArray &password) { m_password = password; }
    // Options in the syntax of the client library's option-file reader
    // (see OptionFile), applied from their [client] groups at every opening:
    // encryption and certificates among them. Their user, password and
    // database take the place of those set above, which stay as defaults;
    // the host and port set above win over theirs.
    void setClientOptions(const QByteArray &options) { m_clientOptions = options; }
    // Encryption, set here rather than through the options above, since a
    // later line of those could switch it off again. When required, a server
    // that does not offer it is left before anything of the login is sent,
    // and its certificate must chain to the CA given (the system's CAs
    // without one) and name the server as host() gives it: the client
    // library insists on TLS only together with that check.
    struct Tls
    {
        bool ssl = false; // "ssl" (or ssl-enforce) asked for
        bool verifyServerCert = false; // "ssl-verify-server-cert" asked for
        QByteArray ca, caPath, cert, key, cipher, crl, crlPath, version;

        // Whether encryption is asked for in any way, and so required.
        bool isRequested() const
        {
            return ssl || verifyServerCert || !ca.isEmpty() || !caPath.isEmpty() || !cert.isEmpty();
        }
    };
    void setTls(const Tls &tls) { m_tls = tls; }
    // The server's RSA public key (PEM) that a password asked for over a
    // plain link is encrypted under; empty for none.
    void setServerPublicKey(const QByteArray &pem) { m_serverPublicKey = pem; }
    // Whether a login method that sends the password itself, protected only
    // by the link or the key, is allowed with the settings in force.
    bool allowsPasswordSendingMethods() const;
    int connectTimeout() const { return m_connectTimeout; }
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    void setBeforeConnect(BeforeConnect step) { m_beforeConnect = std::move(step); }
    // How long the connection may stay idle before the next statement pings it
    // first; negative: never pinged.
    void setPingAfterIdle(qint64 ms) { m_pingAfterIdleMs = ms; }

    QString effectiveHost() const;
    int effectivePort() const;

    bool isOpen() const { return m_mysql != nullptr; }
    void open(); // no-op when open
    void close();

    // Runs one statement whose parameters are written as "?" and bound in
    // order. Fills `result` (when given and the statement returns rows) and
    // returns the count of rows the statement matched or returned.
    qint64 run(const QString &sql, const std::vector<const SqlParam *> &params,
        ResultSet *result) override;
    // A statement that only reads (SELECT), and so may be run again after a
    // lost connection without changing anything twice.
    static bool isReadStatement(const QString &sql);
    // Counts what may have changed data on the server: statements other than
    // reads, scripts and commits, sent whether or not they succeeded. Reads
    // elsewhere that must see those changes compare it with what they saw.
    quint64 writeCount() const { return m_writes; }

    // One transaction over every statement up to commit() or rollback().
    // While it is open a lost connection is never reopened behind it: the
    // statement that finds it lost throws, and so does every later one until
    // rollback(), since the server has already undone what the transaction held.
    void begin();
    void commit();
    // Commits and opens the next transaction at once, in one request.
    void commitAndBegin();
    // Undoes the open transaction; never throws (a lost connection has undone it already).
    void rollback() noexcept;
    bool inTransaction() const { return m_transaction != TransactionState::None; }

    // Runs a script of statements separated by ";" with no parameters, for
    // setting up databases in tools and tests. Not for values from outside.
    void runScript(const QByteArray &script);

    // Lets runStatements() send several statements in one request, until
    // switched off again (a request each way). Only texts fixed in the
    // program are ever sent so; values go as bound parameters through run().
    void setMultiStatements(bool on);
    // Statements separated by ";", fixed in the program, sent in one request
    // (several only while setMultiStatements is on): one round trip where a
    // transaction's store and its COMMIT AND CHAIN go together. Returns the
    // rows the first statement matched; stops at the first that fails and
    // throws its error. A COMMIT AND CHAIN among them keeps the transaction open.
    qint64 runStatements(const QByteArray &statements);

private:
    struct CachedStatement
    {
        st_mysql_stmt *stmt;
        std::list<std::string>::iterator lru;
    };

    st_mysql_stmt *preparedStatement(const std::string &sql);
    bool ensureLive();
    qint64 execute(
        const std::string &sql, const std::vector<const SqlParam *> &params, ResultSet &fetched);
    [[noreturn]] void failConnection();
    [[noreturn]] void failStatement(st_mysql_stmt *stmt);
    void dropStatements();
    void fetchInto(st_mysql_stmt *stmt, ResultSet &result);
    // Fetches a value longer than its column's buffer again, whole.
    void fetchWhole(
        st_mysql_stmt *stmt, unsigned column, unsigned long length, std::vector<char> &into);

    QString m_host = QStringLiteral("localhost");
    QString m_hostSetting = QStringLiteral("sys.txt");
    int m_port = 3306;
    QString m_database = QStringLiteral("beleza");
    QString m_user = QStringLiteral("root");
    QByteArray m_password;
    QByteArray m_clientOptions;
    Tls m_tls;
    QByteArray m_serverPublicKey;
    int m_connectTimeout = 15;
    BeforeConnect m_beforeConnect;
    qint64 m_pingAfterIdleMs = 2000;

    enum class TransactionState { None, Open, Lost };
    void sendTransactionStatement(const char *sql);
    [[noreturn]] void failLostTransaction();

    st_mysql *m_mysql = nullptr;
    TransactionState m_transaction = TransactionState::None;
    quint64 m_writes = 0;
    bool m_multiStatements = false;
    QElapsedTimer m_lastUse;
    std::unordered_map<std::string, CachedStatement> m_statements;
    std::list<std::string> m_statementOrder; // most recently used first
};

} // namespace Sobrela
