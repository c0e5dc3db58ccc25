#include "TestServer.h"

#include "core/data/DbConnection.h"
#include "core/settings/OptionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace Sobrela {

namespace {

QString scriptPath()
{
    return QStringLiteral(SOBRELA_SOURCE_DIR "/scripts/private-mariadb.sh");
}

QByteArray quoted(const QString &arg)
{
    QByteArray q = arg.toLocal8Bit();
    q.replace('\'', "'\\''");
    return '\'' + q + '\'';
}

// The folders of the servers this program started and has not stopped yet.
std::vector<QString> &ownedServers()
{
    static std::vector<QString> dirs;
    return dirs;
}

int runCommand(const QStringList &args)
{
    QByteArray command = quoted(scriptPath());
    for (const QString &arg : args)
        command += ' ' + quoted(arg);
    command += " >&2";
    return std::system(command.constData());
}

// Through the shell rather than QProcess, so that it also works while the
// program is ending, after the application object is gone. A failure ends the
// program, but first stops what it started (a primary whose replica would not
// start), so that no server is left running behind it.
void runScript(const QStringList &args)
{
    if (runCommand(args) == 0)
        return;
    std::fprintf(stderr, "private-mariadb.sh %s failed\n", qPrintable(args.join(u' ')));
    for (auto dir = ownedServers().crbegin(); dir != ownedServers().crend(); ++dir) {
        runCommand({ QStringLiteral("stop"), *dir });
        QDir(*dir).removeRecursively();
    }
    std::exit(3);
}

} // namespace

TestServer &TestServer::instance()
{
    static TestServer server(qEnvironmentVariable("SOBRELA_TEST_SERVER_DIR"));
    return server;
}

namespace {

QString newServerDir()
{
    QTemporaryDir made(QDir::tempPath() + QStringLiteral("/sobrela-test-XXXXXX"));
    made.setAutoRemove(false);
    return made.path();
}

} // namespace

TestServer::TestServer(const QString &dir)
    : m_dir(dir)
{
    if (m_dir.isEmpty()) {
        m_dir = newServerDir();
        m_ownsServer = true;
        ownedServers().push_back(m_dir);
        runScript({ QStringLiteral("start"), m_dir });
    }
    readSettings();
}

TestServer::TestServer(Role role, const TestServer *primary)
    : m_dir(newServerDir())
    , m_ownsServer(true)
{
    ownedServers().push_back(m_dir);
    if (role == Role::Primary)
        runScript({ QStringLiteral("start-primary"), m_dir });
    else
        runScript({ QStringLiteral("start-replica"), m_dir, primary->dir() });
    readSettings();
}

TestServer::~TestServer()
{
    if (m_ownsServer) {
        auto &owned = ownedServers();
        owned.erase(std::remove(owned.begin(), owned.end(), m_dir), owned.end());
        runScript({ QStringLiteral("stop"), m_dir });
        QDir(m_dir).removeRecursively();
    }
}

void TestServer::readSettings()
{
    QFile portFile(m_dir + QStringLiteral("/port"));
    if (!portFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no test server in %s\n", qPrintable(m_dir));
        std::exit(3);
    }
    m_port = portFile.readAll().trimmed().toInt();
    m_password = OptionFile::read(m_dir + QStringLiteral("/sobrela.cnf")).password;
}

std::unique_ptr<DbConnection> TestServer::connect(const QString &database) const
{
    auto connection = std::make_unique<DbConnection>();
    connection->setHost(QStringLiteral("127.0.0.1"));
    connection->setPort(m_port);
    connection->setUser(QStringLiteral("root"));
    connection->setPassword(m_password);
    connection->setDatabase(database);
    return connection;
}

void TestServer::control(const QString &command) const
{
    runScript({ command, m_dir });
}

} // namespace Sobrela
