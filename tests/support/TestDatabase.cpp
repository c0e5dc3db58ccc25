#include "TestDatabase.h"

#include "TestServer.h"
#include "data/SqlQuery.h"

#include <QFile>
#include <QRandomGenerator>

TestDatabase::TestDatabase(const QString &purpose, TestServer *server)
    : m_server(server ? server : &TestServer::instance())
{
    QString tag = purpose.isEmpty() ? QStringLiteral("db") : purpose.toLower();
    for (QChar &c : tag) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    }
    m_name = QStringLiteral("t_%1_%2").arg(tag.left(40)).arg(QRandomGenerator::global()->generate(), 8,
                                                             16, QLatin1Char('0'));
    TestServer &host = *m_server;
    {
        auto root = host.connect();
        // Digits and letters only, so the name is safe as written.
        root->runScript("CREATE DATABASE " + m_name.toLatin1() + " CHARACTER SET utf8mb4");
    }
    m_admin = host.connect(m_name);
    QFile schema(QStringLiteral(SOBRELA_SOURCE_DIR "/db/schema.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read db/schema.sql");
    m_admin->runScript(schema.readAll());

    writeSetting(QStringLiteral("sys.txt"), "127.0.0.1\n");
    writeSetting(QStringLiteral("porta.txt"), QByteArray::number(host.port()) + "\n");
    writeSetting(QStringLiteral("sobrela.cnf"),
                 "[client]\nuser=root\npassword=\"" + host.password() + "\"\ndatabase="
                     + m_name.toLatin1() + "\n");
    QFile::setPermissions(m_settingsDir.filePath(QStringLiteral("sobrela.cnf")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TestDatabase::~TestDatabase()
{
    try {
        auto root = m_server->connect();
        root->runScript("DROP DATABASE IF EXISTS " + m_name.toLatin1());
    } catch (const std::exception &) {
        // A test that stopped the server leaves its database to the server's folder.
    }
}

void TestDatabase::reconnect()
{
    m_admin = m_server->connect(m_name);
}

void TestDatabase::exec(const QByteArray &sql)
{
    m_admin->runScript(sql);
}

double TestDatabase::value(const QString &sql)
{
    SqlQuery query(m_admin.get(), QStringLiteral("check"));
    query.setSql({ sql });
    query.open();
    return query.field(0).asFloat();
}

bool TestDatabase::isNull(const QString &sql)
{
    SqlQuery query(m_admin.get(), QStringLiteral("check"));
    query.setSql({ sql });
    query.open();
    return query.field(0).isNull();
}

ConnectionSettings TestDatabase::settings() const
{
    return ConnectionSettings(m_settingsDir.path(), m_emptyDir.path());
}

void TestDatabase::writeSetting(const QString &fileName, const QByteArray &contents) const
{
    QFile file(m_settingsDir.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write a settings file");
    file.write(contents);
}
