/*
 * Checks how a connection is opened, from the settings files through to the login. Some tests log
 * in to a real MariaDB server with accounts created in initTestCase, and one starts a second
 * server with certificates of its own. Another talks to ClearPasswordServer, a small imitation on
 * its own thread that asks for the password in clear and records what the client sends. Each test
 * writes the option file it needs, then opens a DbConnection whose before-connect hook applies the
 * settings.
 */
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "TestDatabase.h"
#include "TestFileAccess.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>

using namespace Sobrela;

namespace {

// A throwaway account whose password holds the characters that option files
// treat specially.
constexpr char SpecialPassword[] = "a#b\"c\\d";

// No row and a null value both give a null string, so a caller comparing with a name sees a
// mismatch in either case.
QString firstValue(DbConnection &connection, const QString &sql)
{
    ResultSet result;
    connection.run(sql, {}, &result);
    if (result.rowCount() == 0 || result.isNull(0, 0))
        return QString();
    return result.textAt(0, 0);
}

// Truncates first, so a file left by an earlier data row leaves nothing behind in this one. The
// access is set again after each write, since the option file must be its owner's alone.
void writeOwnerOnly(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    QVERIFY(TestFileAccess::makePrivate(path));
}

// Just enough of a server to greet a client and then ask it for the password
// in clear, as a server on the network could. Runs on its own thread, since
// the client blocks while it connects; keeps every byte the client sends.
class ClearPasswordServer : public QThread
{
public:
    // An empty switchMethod means that the greeting itself names the method under test and no
    // switch is asked for afterwards.
    explicit ClearPasswordServer(QByteArray greetingMethod, QByteArray switchMethod)
        : m_greetingMethod(std::move(greetingMethod))
        , m_switchMethod(std::move(switchMethod))
    {
        // Bound here, so that the port is known before the client starts.
        m_server.listen(QHostAddress::LocalHost);
        // Sockets are to be used from the thread they belong to, and the waiting and reading
        // happen in run().
        m_server.moveToThread(this);
    }
    // The thread uses the members, so it must have ended before they are destroyed.
    ~ClearPasswordServer() override { wait(); }

    // 0 when listening failed, which the test checks before it starts the thread.
    quint16 port() const { return m_server.serverPort(); }
    // There is no lock: call it only after wait() has seen the thread end.
    QByteArray received() const { return m_received; }

protected:
    void run() override
    {
        // Gives up after 30 seconds, so a client that never connects does not keep the thread, and
        // the destructor waiting for it, forever.
        if (!m_server.waitForNewConnection(30000))
            return;
        std::unique_ptr<QTcpSocket> client(m_server.nextPendingConnection());
        // Packets of one exchange are numbered in turn: the greeting is 0, the client's answer 1
        // and the switch request 2.
        send(*client, 0, greeting());
        if (!readPacket(*client))
            return;
        if (!m_switchMethod.isEmpty()) {
            // 0xFE: use another authentication method, with fresh data for it.
            send(*client, 2, '\xfe' + m_switchMethod + '\0' + QByteArray(20, 'x') + '\0');
            // The result is not needed: an answer cut short is kept in m_received as well, and the
            // loop below ends when the client has gone.
            readPacket(*client);
        }
        // Whatever else comes, until the client hangs up.
        while (client->state() == QAbstractSocket::ConnectedState && client->waitForReadyRead(5000))
            m_received += client->readAll();
        // Takes the bytes still buffered when the client closed; a password among them must not be
        // missed.
        m_received += client->readAll();
    }

private:
    // The client finds the fields by their position, so their order and lengths must stay as they
    // are. The repeated letters take the place of the random data with which a real server has the
    // password hashed.
    QByteArray greeting() const
    {
        // Together 0x00088209, sent lowest byte first and in two halves: 09 82 here below, then 08
        // 00 after the status.
        const quint32 capabilities = 0x00000001 /* long password */ | 0x00000008 /* with db */
            | 0x00000200 /* 4.1 protocol */ | 0x00008000 /* secure connection */
            | 0x00080000 /* authentication methods */;
        QByteArray g;
        g += '\x0a';
        g += QByteArray("5.5.5-10.11.0-MariaDB") + '\0';
        // The length is given because the text holds zero bytes; without it the array would end at
        // the first one.
        g += QByteArray("\x01\x00\x00\x00", 4); // connection id
        g += QByteArray(8, 's') + '\0';
        g += char(capabilities & 0xff);
        g += char((capabilities >> 8) & 0xff);
        g += '\x21'; // utf8
        g += QByteArray("\x02\x00", 2); // autocommit
        g += char((capabilities >> 16) & 0xff);
        g += char((capabilities >> 24) & 0xff);
        // The length of the authentication data: the 8 bytes above, the 12 below and the closing
        // zero, 21 in all.
        g += char(21);
        g += QByteArray(10, '\0');
        g += QByteArray(12, 's') + '\0';
        g += m_greetingMethod + '\0';
        return g;
    }

    // Puts the header before the payload: three bytes of length, lowest first, and the sequence
    // number. The switch to mysql_clear_password has 1 + 20 + 1 + 20 + 1 = 43 bytes, so its header
    // is 2B 00 00 02.
    static void send(QTcpSocket &socket, char sequence, const QByteArray &payload)
    {
        QByteArray packet;
        packet += char(payload.size() & 0xff);
        packet += char((payload.size() >> 8) & 0xff);
        packet += char((payload.size() >> 16) & 0xff);
        packet += sequence;
        packet += payload;
        socket.write(packet);
        socket.waitForBytesWritten(5000);
    }

    // Reads one whole packet into m_received; false when the client went.
    bool readPacket(QTcpSocket &socket)
    {
        QByteArray packet;
        // Fills the packet up to `size` bytes in total, not by `size` more. It reads no more than
        // is lacking, so the start of a following packet stays in the socket.
        auto need = [&](qsizetype size) {
            while (packet.size() < size) {
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
                    return false;
                packet += socket.read(size - packet.size());
            }
            return true;
        };
        // Even an incomplete header is kept, since the test searches everything the client sent.
        if (!need(4))
            return m_received += packet, false;
        // The lowest byte comes first: 2C 01 00 is 0x2C + 0x01 × 256 = 300. Without quint8, a byte
        // from 0x80 up could count as negative where char is signed.
        const qsizetype size = quint8(packet[0]) | quint8(packet[1]) << 8 | quint8(packet[2]) << 16;
        const bool whole = need(4 + size);
        m_received += packet;
        return whole;
    }

    QTcpServer m_server;
    QByteArray m_greetingMethod;
    QByteArray m_switchMethod;
    // Holds packet headers as well as payloads, in the order received.
    QByteArray m_received;
};

// A CA, a certificate it signs for this machine's loopback names, and a
// second CA that signed nothing of the server's.
class TestCertificates
{
public:
    // The steps are joined by &&, so the first failure ends them and leaves isReady() false. Their
    // order matters: the CA and the server's request must exist, and the extension file be
    // written, before the last command signs the certificate.
    TestCertificates()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            return;
        auto run = [&](const QStringList &args) {
            QProcess p;
            // The commands name their files without a folder, so they have to run in the temporary
            // one.
            p.setWorkingDirectory(m_dir.path());
            p.start(openssl, args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit
                && p.exitCode() == 0;
        };
        // Short-lived is enough, as each object makes its certificates anew.
        const QString days = QStringLiteral("2");
        m_ok = run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca-key.pem",
                   "-out", "ca.pem", "-days", days, "-subj", "/CN=Sobrela test CA" })
            && run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "other-ca-key.pem",
                "-out", "other-ca.pem", "-days", days, "-subj", "/CN=Unrelated CA" })
            && run({ "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server-key.pem", "-out",
                "server.csr", "-subj", "/CN=127.0.0.1" })
            && writeExtensions()
            && run({ "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca-key.pem",
                "-CAcreateserial", "-out", "server.pem", "-days", days, "-extfile", "server.ext" });
    }

    bool isReady() const { return m_ok; }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

private:
    bool writeExtensions() const
    {
        QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
        return ext.open(QIODevice::WriteOnly)
            && ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n") > 0;
    }

    // Deleted with the object, so the object must outlive any server that uses the files.
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace

// The opening of the connection: the option file as the mariadb client reads
// it, the authentication methods allowed, and encryption.
class tst_Connection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void optionFileReadAsTheMariadbClientReadsIt_data();
    void optionFileReadAsTheMariadbClientReadsIt();
    void hashingMethodsLogIn_data();
    void hashingMethodsLogIn();
    void passwordIsNeverSentInClear_data();
    void passwordIsNeverSentInClear();
    void encryptedConnection();

private:
    // Gives null and fills `error` when the connection is refused; otherwise `error` is left as it
    // was.
    std::unique_ptr<DbConnection> openWithSettings(QString *error);

    std::unique_ptr<TestDatabase> m_db;
    QString m_specialUser;
    QString m_ed25519User;
};

// Creates two accounts that may use only the test database, one for each hashing method. The first
// password passes through two levels of escaping: the four backslashes in the source are two in
// the SQL text and one in the password, a#b"c\d.
void tst_Connection::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("connection"));
    // Accounts belong to the whole server, not to the test database, so a random tag keeps runs on
    // the same server from colliding.
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    m_specialUser = QStringLiteral("cnf_") + tag;
    m_ed25519User = QStringLiteral("ed_") + tag;
    // Test accounts; their names are made of letters and digits only.
    DB_TRY(m_db->exec("CREATE USER " + m_specialUser.toLatin1()
        + "@'127.0.0.1' IDENTIFIED BY 'a#b\"c\\\\d';"
          "GRANT ALL ON "
        + m_db->name().toLatin1() + ".* TO " + m_specialUser.toLatin1() + "@'127.0.0.1'"));
    // The plugin may already be there from an earlier run on the same server; it is installed only
    // when the server does not list it.
    ResultSet plugin;
    DB_TRY(m_db->admin().run(QStringLiteral("select plugin_status from information_schema.plugins "
                                            "where plugin_name = 'ed25519'"),
        {}, &plugin));
    if (plugin.rowCount() == 0)
        DB_TRY(m_db->exec("INSTALL SONAME 'auth_ed25519'"));
    DB_TRY(m_db->exec("CREATE USER " + m_ed25519User.toLatin1()
        + "@'127.0.0.1' IDENTIFIED VIA ed25519 USING PASSWORD('ed-secret-1');"
          "GRANT ALL ON "
        + m_db->name().toLatin1() + ".* TO " + m_ed25519User.toLatin1() + "@'127.0.0.1'"));
}

void tst_Connection::cleanupTestCase()
{
    // Dropping the database would leave the accounts on the server, so they are dropped by name,
    // and first, while there is still a connection to do it with. IF EXISTS covers an initTestCase
    // that stopped before creating both.
    if (m_db) {
        m_db->exec("DROP USER IF EXISTS " + m_specialUser.toLatin1() + "@'127.0.0.1', "
            + m_ed25519User.toLatin1() + "@'127.0.0.1'");
    }
    m_db.reset();
}

std::unique_ptr<DbConnection> tst_Connection::openWithSettings(QString *error)
{
    auto connection = std::make_unique<DbConnection>();
    const ConnectionSettings settings = m_db->settings();
    // The settings are captured by copy, because the connection is returned and the local variable
    // ends here.
    connection->setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection->open();
    } catch (const Error &e) {
        *error = e.message();
        return nullptr;
    }
    return connection;
}

// Each row is a whole option file and whether a login with it must succeed. A refused row shows
// that the file was read differently from a plain one, since the account and the server are the
// same.
void tst_Connection::optionFileReadAsTheMariadbClientReadsIt_data()
{
    // In the files, PW stands for root's password, DB for the test database
    // and SU for the account whose password is a#b"c\d.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    const QByteArray db = "database=DB\n";
    QTest::newRow("plain") << "[client]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("comment after a value")
        << "[client]\nuser=root\npassword=PW # root\n" + db << true;
    QTest::newRow("comment after a quoted value")
        << "[client]\nuser=root\npassword=\"PW\" # root\n" + db << true;
    // The login succeeds only if the value read is the password alone, without #x.
    QTest::newRow("# without a blank starts a comment")
        << "[client]\nuser=root\npassword=PW#x\n" + db << true;
    QTest::newRow("blanks around")
        << "[client]\n  user = root  \npassword =  'PW'  \n" + db << true;
    QTest::newRow("group in capitals") << "[CLIENT]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("client-server group")
        << "[client-server]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("CR LF lines") << "[client]\r\nuser=root\r\npassword=PW\r\n" + db << true;
    // A client does not read the server's group, so it gets neither user nor password from this
    // file.
    QTest::newRow("server group only") << "[mysqld]\nuser=root\npassword=PW\n" + db << false;
    // Inside quotes \s stands for a blank, so the value is the password with a blank after it,
    // which is wrong.
    QTest::newRow("escape that adds a blank")
        << "[client]\nuser=root\npassword=\"PW\\s\"\n" + db << false;
    QTest::newRow("quote not closed") << "[client]\nuser=root\npassword=\"PW\n" + db << false;
    QTest::newRow("option before any group") << "password=PW\n[client]\nuser=root\n" + db << false;
    // In the file the value is "a#b\"c\\d"; with the quotes and escapes resolved it is a#b"c\d.
    QTest::newRow("escapes in double quotes")
        << "[client]\nuser=SU\npassword=\"a#b\\\"c\\\\d\"\n" + db << true;
    // The file holds 'a#b"c\d': the # is protected by the quotes, and \d, which is no known
    // escape, keeps its backslash.
    QTest::newRow("single quotes keep an unknown escape")
        << "[client]\nuser=SU\npassword='a#b\"c\\d' # note\n" + db << true;
    // The same password without quotes ends at the #, leaving just "a", and the login fails.
    QTest::newRow("unquoted # cuts the password")
        << "[client]\nuser=SU\npassword=a#b\"c\\d\n" + db << false;
}

// Each file is tried by the mariadb client, where it is installed, and by the program's own
// reader, and both must agree with the row. A wrong expectation in the table therefore shows up as
// a failure of the client's part.
void tst_Connection::optionFileReadAsTheMariadbClientReadsIt()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    // The replacement minds upper and lower case, so option names such as "password" and
    // "database" are not touched.
    file.replace("PW", TestServer::instance().password())
        .replace("DB", m_db->name().toLatin1())
        .replace("SU", m_specialUser.toLatin1());
    const QString path = QDir(m_db->settingsDir()).filePath(QStringLiteral("sobrela.cnf"));
    writeOwnerOnly(path, file);

    // The reference: the mariadb client on the same file.
    const QString mariadb = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    if (!mariadb.isEmpty()) {
        QProcess client;
        // --defaults-file must come first, or the client does not accept it. User, password and
        // database are left out here, so that they can only come from the file.
        client.start(mariadb,
            { QStringLiteral("--defaults-file=") + path, QStringLiteral("--protocol=tcp"),
                QStringLiteral("--host=127.0.0.1"),
                QStringLiteral("--port=%1").arg(TestServer::instance().port()),
                QStringLiteral("--batch"), QStringLiteral("--execute=select 1") });
        // Closes the client's standard input, so that it cannot sit waiting for it.
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(60000));
        // A crash counts as a refusal, like an exit code other than 0.
        QCOMPARE(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, accepted);
    }

    QString error;
    const std::unique_ptr<DbConnection> connection = openWithSettings(&error);
    QCOMPARE(connection != nullptr, accepted);
    // The database is named only in the file, so this shows that the file's last line was read
    // too.
    if (connection)
        QCOMPARE(firstValue(*connection, QStringLiteral("select database()")), m_db->name());
    // Holds for the refused rows above all: the message must not show root's password.
    QVERIFY(!error.contains(TestServer::instance().password()));
}

// `user` only selects the account: empty means the one with the special password, anything else
// the ed25519 one. The real names carry the random tag.
void tst_Connection::hashingMethodsLogIn_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::newRow("mysql_native_password") << QString() << QByteArray(SpecialPassword);
    QTest::newRow("ed25519") << QStringLiteral("ed") << QByteArray("ed-secret-1");
}

void tst_Connection::hashingMethodsLogIn()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, password);
    const QString account = user.isEmpty() ? m_specialUser : m_ed25519User;
    QByteArray escaped = password;
    // Backslashes are doubled first; the other way round, those added before the quotes would be
    // doubled too. For example a#b"c\d becomes a#b\"c\\d.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    writeOwnerOnly(QDir(m_db->settingsDir()).filePath(QStringLiteral("sobrela.cnf")),
        "[client]\nuser=" + account.toLatin1() + "\npassword=\"" + escaped
            + "\"\ndatabase=" + m_db->name().toLatin1() + "\n");
    QString error;
    const std::unique_ptr<DbConnection> connection = openWithSettings(&error);
    QVERIFY2(connection, qPrintable(error));
    // current_user() gives the account that the server matched, host included, so a login through
    // some other account would be noticed.
    QCOMPARE(firstValue(*connection, QStringLiteral("select current_user()")),
        account + QStringLiteral("@127.0.0.1"));
}

// The server can ask for the clear password in two ways: by a switch request after an ordinary
// greeting, or in the greeting itself, where the empty second column leaves the switch out.
void tst_Connection::passwordIsNeverSentInClear_data()
{
    QTest::addColumn<QByteArray>("greetingMethod");
    QTest::addColumn<QByteArray>("switchMethod");
    QTest::newRow("switch to mysql_clear_password")
        << QByteArray("mysql_native_password") << QByteArray("mysql_clear_password");
    QTest::newRow("switch to the PAM dialog")
        << QByteArray("mysql_native_password") << QByteArray("dialog");
    QTest::newRow("greeting names mysql_clear_password")
        << QByteArray("mysql_clear_password") << QByteArray();
}

void tst_Connection::passwordIsNeverSentInClear()
{
    QFETCH(QByteArray, greetingMethod);
    QFETCH(QByteArray, switchMethod);
    // A text found nowhere else in the exchange, so finding it in the received bytes can only mean
    // that the password was sent.
    const QByteArray password = "must-not-leave-in-clear";
    ClearPasswordServer server(greetingMethod, switchMethod);
    QVERIFY(server.port() != 0);
    // Started before open(), which blocks this thread until the server has greeted it.
    server.start();

    QTemporaryDir settingsDir, fixedDir;
    auto write = [&](const char *name, const QByteArray &contents) {
        writeOwnerOnly(settingsDir.filePath(QString::fromLatin1(name)), contents);
    };
    // The settings point to the imitation server: the address in sys.txt, its port in porta.txt.
    write("sys.txt", "127.0.0.1\n");
    write("porta.txt", QByteArray::number(server.port()) + "\n");
    write("sobrela.cnf", "[client]\nuser=root\npassword=" + password + "\n");
    DbConnection connection;
    const ConnectionSettings settings(settingsDir.path(), fixedDir.path());
    connection.setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection.open();
        QFAIL("a server asking for the password in clear was logged into");
    } catch (const DbError &error) {
        // The wording matters: a connection that failed for another reason, such as a timeout,
        // must not pass for a refusal to send the password.
        QVERIFY2(error.message().contains(QStringLiteral("a senha não foi enviada")),
            qPrintable(error.message()));
        QVERIFY(!error.message().contains(QString::fromLatin1(password)));
    }
    // Only once the thread has ended is received() complete and readable without a lock.
    QVERIFY(server.wait(60000));
    if (!switchMethod.isEmpty())
        QVERIFY(!server.received().isEmpty()); // the client did answer the greeting
    // Searches all recorded bytes, so a password sent in any of the client's packets fails the
    // test.
    QVERIFY(!server.received().contains(password));
}

// Starts a server with a certificate and connects to it twice, with the CA that signed it and with
// an unrelated one. Only the CA differs between the attempts, so the second refusal can be put
// down to the certificate check.
void tst_Connection::encryptedConnection()
{
    // Declared before the server, and so destroyed after it: the certificate files stay in place
    // until the server has stopped.
    TestCertificates certificates;
    if (!certificates.isReady())
        QSKIP("openssl could not make the certificates");
    // The script that starts the server inherits these variables from this program. They are
    // removed right after the start, so that servers started later do not get them.
    qputenv("SOBRELA_DB_SSL_CA", QFile::encodeName(certificates.path("ca.pem")));
    qputenv("SOBRELA_DB_SSL_CERT", QFile::encodeName(certificates.path("server.pem")));
    qputenv("SOBRELA_DB_SSL_KEY", QFile::encodeName(certificates.path("server-key.pem")));
    // The empty folder asks for a new server of this object's own, started while the variables are
    // set.
    TestServer server { QString() };
    qunsetenv("SOBRELA_DB_SSL_CA");
    qunsetenv("SOBRELA_DB_SSL_CERT");
    qunsetenv("SOBRELA_DB_SSL_KEY");
    // Declared after the server, so it is cleaned up while the server still runs.
    TestDatabase db(QStringLiteral("tls"), &server);

    const QString cnf = QDir(db.settingsDir()).filePath(QStringLiteral("sobrela.cnf"));
    // Rewrites the option file with the given CA and opens a new connection; a refusal leaves it
    // as an exception, which the callers deal with.
    auto connectWith = [&](const char *ca) {
        writeOwnerOnly(cnf,
            "[client]\nuser=root\npassword=\"" + server.password() + "\"\ndatabase="
                + db.name().toLatin1() + "\nssl-ca=" + QFile::encodeName(certificates.path(ca))
                + "\nssl-verify-server-cert\n");
        auto connection = std::make_unique<DbConnection>();
        const ConnectionSettings settings = db.settings();
        connection->setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
        connection->open();
        return connection;
    };

    std::unique_ptr<DbConnection> verified;
    DB_TRY(verified = connectWith("ca.pem"));
    ResultSet status;
    // The result is one row of name and value, and the value is empty when the session is not
    // encrypted. A successful login alone would not prove encryption.
    DB_TRY(verified->run(QStringLiteral("show status like 'Ssl_cipher'"), {}, &status));
    QCOMPARE(status.rowCount(), 1);
    QVERIFY2(!status.textAt(0, 1).isEmpty(), "the session is not encrypted");
    verified.reset();

    try {
        connectWith("other-ca.pem");
        QFAIL("a server whose certificate the configured CA did not sign was accepted");
    } catch (const DbError &error) {
        // The message has to name the encrypted connection, so that a wrong password or a stopped
        // server does not pass for a rejected certificate.
        QVERIFY2(error.message().contains(QStringLiteral("conexão criptografada")),
            qPrintable(error.message()));
        QVERIFY(!error.message().contains(QString::fromLatin1(server.password())));
    }
}

SOBRELA_TEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
