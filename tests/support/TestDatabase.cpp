/*
 * Sets up a database under a random name in a fixed order: create it as root, load the schema,
 * make the program's account, then write the settings files that carry the same name and password.
 * The root connection opened on the way stays as the one for fixtures and checks, while
 * connections for the program are built separately with the account's credentials. The destructor
 * drops the databases and accounts by the names derived from the first.
 */
#include "TestDatabase.h"

#include "core/data/SqlQuery.h"
#include "TestFileAccess.h"
#include "TestServer.h"

#include <QFile>
#include <QRandomGenerator>

namespace Sobrela {

namespace {

QByteArray readSourceFile(const char *relativePath)
{
    QFile file(QStringLiteral(SOBRELA_SOURCE_DIR "/") + QLatin1String(relativePath));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", relativePath);
    return file.readAll();
}

// Letters and digits only, so the password needs no escaping inside the quotes of sobrela.cnf. The
// bound leaves out the array's closing zero byte.
QByteArray newPassword()
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray password;
    for (int i = 0; i < 24; ++i)
        password += digits[QRandomGenerator::system()->bounded(int(sizeof(digits) - 1))];
    return password;
}

} // namespace

TestDatabase::TestDatabase(const QString &purpose, TestServer *server)
    : m_server(server ? server : &TestServer::instance())
{
    // Characters other than ASCII letters and digits become underscores: "Preço-1" gives
    // "pre_o_1".
    QString tag = purpose.isEmpty() ? QStringLiteral("db") : purpose.toLower();
    for (QChar &c : tag) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    }
    // At most 2 + 40 + 1 + 8 = 51 characters, and 56 with the journal's "_hist", within the
    // server's limit of 64 for a database name. The random part keeps tests with the same purpose
    // apart.
    m_name = QStringLiteral("t_%1_%2")
                 .arg(tag.left(40))
                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    TestServer &host = *m_server;
    {
        // Connects without naming a database, as this one does not exist yet.
        auto root = host.connect();
        // Digits and letters only, so the name is safe as written.
        root->runScript("CREATE DATABASE " + m_name.toLatin1() + " CHARACTER SET utf8mb4");
    }
    m_admin = host.connect(m_name);
    m_admin->runScript(readSourceFile("db/schema.sql"));

    m_password = newPassword();
    // Needs m_admin, which runs the account script, and comes before the settings so that they
    // name an account that exists.
    makeAccount(m_name, m_password);

    writeSetting(QStringLiteral("sys.txt"), "127.0.0.1\n");
    writeSetting(QStringLiteral("porta.txt"), QByteArray::number(host.port()) + "\n");
    writeSetting(QStringLiteral("sobrela.cnf"),
        "[client]\nuser=" + m_name.toLatin1() + "\npassword=\"" + m_password + "\"\ndatabase="
            + m_name.toLatin1() + "\n[sobrela]\nhistorico=" + journalName().toLatin1() + "\n");
    TestFileAccess::makePrivate(m_settingsDir.filePath(QStringLiteral("sobrela.cnf")));
}

void TestDatabase::makeAccount(const QString &name, const QByteArray &secret)
{
    // The account as an installation makes it; the name and the password reach
    // the script as bound values in its session variables.
    SqlParam account;
    account.setText(name);
    SqlParam password;
    password.setText(QString::fromLatin1(secret));
    SqlParam journal;
    journal.setText(journalName());
    // Must run on the same connection as the script below: session variables are visible only to
    // the connection that set them.
    m_admin->run(
        QStringLiteral("SET @sobrela_user = ?, @sobrela_password = ?, @sobrela_journal = ?"),
        { &account, &password, &journal }, nullptr);
    m_admin->runScript(readSourceFile("db/sobrela-account.sql"));
}

std::unique_ptr<DbConnection> TestDatabase::connectAsSecondAccount()
{
    // An empty password means the account has not been made yet; later calls reuse the stored one.
    if (m_secondPassword.isEmpty()) {
        m_secondPassword = newPassword();
        makeAccount(secondAccount(), m_secondPassword);
    }
    auto connection = connect();
    connection->setUser(secondAccount());
    connection->setPassword(m_secondPassword);
    return connection;
}

// Uses a new connection, since the server may have been restarted and left m_admin's dead. IF
// EXISTS covers a journal database or second account the test never created. Nothing may be thrown
// out of a destructor, so errors end here.
TestDatabase::~TestDatabase()
{
    try {
        auto root = m_server->connect();
        root->runScript("DROP DATABASE IF EXISTS " + m_name.toLatin1() + ";DROP DATABASE IF EXISTS "
            + journalName().toLatin1() + ";DROP USER IF EXISTS " + m_name.toLatin1()
            + "@'%';DROP USER IF EXISTS " + secondAccount().toLatin1() + "@'%'");
    } catch (const std::exception &) {
        // A test that stopped the server leaves its database to the server's folder.
    }
}

std::unique_ptr<DbConnection> TestDatabase::connect() const
{
    auto connection = std::make_unique<DbConnection>();
    connection->setHost(QStringLiteral("127.0.0.1"));
    connection->setPort(m_server->port());
    connection->setUser(m_name);
    connection->setPassword(m_password);
    connection->setDatabase(m_name);
    return connection;
}

void TestDatabase::reconnect()
{
    // The old connection is replaced only once the new one is made; if connecting throws, m_admin
    // still points to the old one.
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
    // Reads the first column of the row the query stands on after opening, so the statement should
    // return the one value wanted.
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

// Replaces the whole file, so a test can rewrite one setting, such as the port, and then read
// settings() again.
void TestDatabase::writeSetting(const QString &fileName, const QByteArray &contents) const
{
    QFile file(m_settingsDir.filePath(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write a settings file");
    file.write(contents);
}

} // namespace Sobrela
