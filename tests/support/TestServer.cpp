#include "TestServer.h"

#include "core/data/DbConnection.h"
#include "core/settings/OptionFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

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

// Through the shell rather than QProcess, so that it also works while the
// program is ending, after the application object is gone.
void runScript(const QStringList &args)
{
    QByteArray command = quoted(scriptPath());
    for (const QString &arg : args)
        command += ' ' + quoted(arg);
    command += " >&2";
    if (std::system(command.constData()) != 0) {
        std::fprintf(stderr, "private-mariadb.sh %s failed\n", qPrintable(args.join(u' ')));
        std::exit(3);
    }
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
        runScript({ QStringLiteral("start"), m_dir });
    }
    readSettings();
}

TestServer::TestServer(Role role, const TestServer *primary)
    : m_dir(newServerDir())
    , m_ownsServer(true)
{
    if (role == Role::Primary)
        runScript({ QStringLiteral("start-primary"), m_dir });
    else
        runScript({ QStringLiteral("start-replica"), m_dir, primary->dir() });
    readSettings();
}

TestServer::~TestServer()
{
    if (m_ownsServer) {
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
