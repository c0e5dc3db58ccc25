#pragma once

#include <QTest>

#include <QByteArray>
#include <QString>

#include <memory>

// Tests that stop, restart or kill the private server drive its script, a
// Linux program; the Windows build, run under Wine, skips them.
#ifdef Q_OS_WIN
#define SKIP_UNLESS_SERVER_CONTROL()                                                               \
    QSKIP("stops or restarts the test server through its Linux script")
#else
#define SKIP_UNLESS_SERVER_CONTROL()                                                               \
    do {                                                                                           \
    } while (false)
#endif

namespace Sobrela {

class DbConnection;

// The private MariaDB server the database tests talk to. The test command
// starts one and names its folder in SOBRELA_TEST_SERVER_DIR; a test program
// run by itself starts its own in a temporary folder and stops it at exit.
class TestServer
{
public:
    // The shared server of the test run.
    static TestServer &instance();
    // A server of the given folder, or, for an empty one, a new server of
    // this object's own (for tests that stop and restart it).
    explicit TestServer(const QString &dir);
    // A new server of this object's own with a binary log (Primary), or
    // replicating `primary` by GTID (Replica), read-only (see
    // scripts/private-mariadb.sh start-primary and start-replica).
    enum class Role { Primary, Replica };
    explicit TestServer(Role role, const TestServer *primary = nullptr);
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    QString dir() const { return m_dir; }
    int port() const { return m_port; }
    QByteArray password() const { return m_password; }

    // A new connection as root to `database` (empty: none chosen).
    std::unique_ptr<DbConnection> connect(const QString &database = QString()) const;

    // Runs the server script with the given command ("stop", "start",
    // "restart") on this server.
    void control(const QString &command) const;

private:
    void readSettings();

    QString m_dir;
    bool m_ownsServer = false;
    int m_port = 0;
    QByteArray m_password;
};

} // namespace Sobrela
