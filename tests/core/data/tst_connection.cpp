/*
 * Checks how DbConnection opens against a real MariaDB server and two scripted ones: which option
 * files it accepts, which logins succeed, and which bytes leave the client when it refuses. A test
 * writes an option file into a settings folder, applies that folder through the callback given to
 * setBeforeConnect(), calls open() and then judges the connection or the error text. Each scripted
 * server runs on its own thread, serves a single connection and records the bytes it reads. Those
 * records have no lock, so a test reads them after wait() has returned. initTestCase() makes the
 * database and the two accounts that the tests of option files and hashing methods log in with.
 */
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "ResultReads.h"
#include "TestCertificates.h"
#include "TestDatabase.h"
#include "TestFileAccess.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>
#include <utility>

using namespace Sobrela;

namespace {

// A throwaway account whose password holds the characters that option files
// treat specially.
constexpr char SpecialPassword[] = "a#b\"c\\d";

// A failed QVERIFY returns from this helper alone: the test is marked as failed, but its body goes
// on. Truncating lets successive rows write the same path with nothing left over from a longer
// file.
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
    // With an empty switchMethod the server sends nothing after its greeting, so the method named
    // in the greeting is the whole request.
    explicit ClearPasswordServer(QByteArray greetingMethod, QByteArray switchMethod)
        : m_greetingMethod(std::move(greetingMethod))
        , m_switchMethod(std::move(switchMethod))
    {
        // Bound here, so that the port is known before the client starts.
        m_server.listen(QHostAddress::LocalHost);
        // A Qt socket has to be used from the thread it belongs to, and run() is what waits on
        // this one. The move has to come before start(), while the creating thread still owns the
        // server.
        m_server.moveToThread(this);
    }
    // run() uses the members, so they may not be destroyed until it has returned. The waits in
    // run() have time limits, so a client that never connects holds this up for 30 seconds at
    // most.
    ~ClearPasswordServer() override { wait(); }

    // Zero when listen() failed, which the tests check before they start the thread.
    quint16 port() const { return m_server.serverPort(); }
    // Written by run() without a lock: call it only after wait() has returned.
    QByteArray received() const { return m_received; }

protected:
    void run() override
    {
        if (!m_server.waitForNewConnection(30000))
            return;
        // The socket is owned here, so it is closed and deleted on the thread that uses it as soon
        // as run() ends.
        std::unique_ptr<QTcpSocket> client(m_server.nextPendingConnection());
        // The sequence number counts the packets of one exchange across both sides: greeting 0,
        // the client's login 1, and so the switch request below is 2.
        send(*client, 0, greeting());
        if (!readPacket(*client))
            return;
        if (!m_switchMethod.isEmpty()) {
            // 0xFE: use another authentication method, with fresh data for it.
            send(*client, 2, '\xfe' + m_switchMethod + '\0' + QByteArray(20, 'x') + '\0');
            // The answer to the switch, where a client that obeyed would put its password. The
            // result does not matter, as the bytes are recorded either way.
            readPacket(*client);
        }
        // Whatever else comes, until the client hangs up.
        while (client->state() == QAbstractSocket::ConnectedState && client->waitForReadyRead(5000))
            m_received += client->readAll();
        // Takes what was still buffered when the loop ended, such as bytes that arrived together
        // with the disconnection.
        m_received += client->readAll();
    }

private:
    QByteArray greeting() const
    {
        // The bit for TLS, 0x00000800, is not among these, so to the client this is a server
        // without encryption. nothingIsSentToAServerWithoutTls() depends on that.
        const quint32 capabilities = 0x00000001 /* long password */ | 0x00000008 /* with db */
            | 0x00000200 /* 4.1 protocol */ | 0x00008000 /* secure connection */
            | 0x00080000 /* authentication methods */;
        QByteArray g;
        g += '\x0a';
        g += QByteArray("5.5.5-10.11.0-MariaDB") + '\0';
        // The length is given because the bytes hold NULs; without it QByteArray would stop at the
        // first one.
        g += QByteArray("\x01\x00\x00\x00", 4); // connection id
        g += QByteArray(8, 's') + '\0';
        // The flags travel in two halves, lowest byte first. Their sum is 0x00088209, so 09 82
        // goes out here and 08 00 after the status.
        g += char(capabilities & 0xff);
        g += char((capabilities >> 8) & 0xff);
        g += '\x21'; // utf8
        g += QByteArray("\x02\x00", 2); // autocommit
        g += char((capabilities >> 16) & 0xff);
        g += char((capabilities >> 24) & 0xff);
        // The length of the login nonce with its closing NUL: 8 bytes above, 12 below and the NUL
        // make 21.
        g += char(21);
        g += QByteArray(10, '\0');
        g += QByteArray(12, 's') + '\0';
        g += m_greetingMethod + '\0';
        return g;
    }

    // Frames a payload as the protocol wants it: three bytes of length, lowest first, then the
    // sequence number. The length leaves out these four bytes, so a payload of 300 bytes starts
    // with 2c 01 00.
    static void send(QTcpSocket &socket, char sequence, const QByteArray &payload)
    {
        QByteArray packet;
        packet += char(payload.size() & 0xff);
        packet += char((payload.size() >> 8) & 0xff);
        packet += char((payload.size() >> 16) & 0xff);
        packet += sequence;
        packet += payload;
        socket.write(packet);
        // No event loop runs on this thread, so the write has to be pushed out here; otherwise it
        // could stay in the socket's buffer.
        socket.waitForBytesWritten(5000);
    }

    // Reads one whole packet into m_received; false when the client went.
    bool readPacket(QTcpSocket &socket)
    {
        QByteArray packet;
        // Fills `packet` up to `size` bytes and asks the socket for no more than are lacking, so
        // the start of a following packet stays unread. False when the client hangs up or is
        // silent for 5 seconds.
        auto need = [&](qsizetype size) {
            while (packet.size() < size) {
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(5000))
                    return false;
                packet += socket.read(size - packet.size());
            }
            return true;
        };
        // Even a broken header is recorded, so that a test looking for leaked bytes sees whatever
        // arrived.
        if (!need(4))
            return m_received += packet, false;
        // The casts keep bytes from 0x80 up from turning negative and spoiling the sum. Example:
        // 2c 01 00 gives 44 + 256 = 300.
        const qsizetype size = quint8(packet[0]) | quint8(packet[1]) << 8 | quint8(packet[2]) << 16;
        const bool whole = need(4 + size);
        m_received += packet;
        return whole;
    }

    QTcpServer m_server;
    QByteArray m_greetingMethod;
    QByteArray m_switchMethod;
    QByteArray m_received;
};

// A MySQL 8 server as far as the login, for an account whose password it
// knows: it greets with caching_sha2_password, checks the hash the client
// answers with, and then either accepts it ("fast authentication") or asks
// for the password itself ("full authentication"), which it takes in clear
// inside TLS or RSA-encrypted under its key on a plain link. Greeting with
// sha256_password, it takes the password in the login packet, the same two ways. With a
// certificate it offers TLS. After the login it answers OK to every command.
// Runs on its own thread; keeps every byte the client sends it, as the
// server reads them (inside TLS: decrypted).
class CachingSha2Server : public QThread
{
public:
    // How caching_sha2_password goes on after a correct hash. With sha256_password run() never
    // looks at it.
    enum class Exchange { Fast, Full };

    // An empty certificate means a server without TLS. The private key is needed in both cases,
    // since it also decrypts a password sent under RSA.
    CachingSha2Server(QByteArray password, Exchange exchange, QByteArray method,
        QString certificate, QString privateKey)
        : m_password(std::move(password))
        , m_exchange(exchange)
        , m_method(std::move(method))
        , m_certificate(std::move(certificate))
        , m_privateKey(std::move(privateKey))
    {
        // Twenty letters, so the nonce cannot hold a NUL, which ends each of its two parts in the
        // greeting. It is fixed before the thread starts and the hash and the RSA check both use
        // it.
        for (int i = 0; i < 20; ++i)
            m_nonce += char('a' + QRandomGenerator::global()->bounded(26));
        m_server.listen(QHostAddress::LocalHost);
        m_server.moveToThread(this);
    }
    ~CachingSha2Server() override { wait(); }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray received() const { return m_received; }
    // Whether the client proved it knows the password, and how.
    bool loggedIn() const { return m_loggedIn; }
    // How the password itself came, when it was asked for.
    QString passwordSent() const { return m_passwordSent; }
    // The reasons for which run() gave up, one to a line; the tests add it to their failure
    // messages.
    QString log() const { return m_log; }

protected:
    // Plays one connection from greeting to goodbye. A return before m_loggedIn is set means the
    // client did not prove the password, and in most such cases note() has recorded why.
    void run() override
    {
        if (!m_server.waitForNewConnection(30000))
            return;
        // Created here and not in the constructor, so that it belongs to this thread.
        QSslSocket socket;
        socket.setSocketDescriptor(m_server.takeDescriptor());
        const bool tls = !m_certificate.isEmpty();
        // The client sends its TLS hello right behind its TLS request, and
        // what the socket has buffered in clear the TLS engine never sees: so
        // no more than the request is read in clear.
        if (tls)
            socket.setReadBufferSize(4 + 32);
        send(socket, 0, greeting(tls));
        QByteArray packet = readPacket(socket);
        if (tls) {
            // Zero means no limit. The small limit served only to keep the TLS hello out of the
            // clear-text buffer, and the handshake needs more room.
            socket.setReadBufferSize(0);
            // The TLS request is the fixed head of a login packet, 32 bytes, without the user's
            // name. Any other size means that the client stayed in clear or left.
            if (packet.size() != 4 + 32)
                return note("no TLS request");
            QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
            configuration.setLocalCertificate(QSslCertificate::fromPath(m_certificate).value(0));
            QFile keyFile(m_privateKey);
            keyFile.open(QIODevice::ReadOnly);
            configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Rsa));
            // The server asks the client for no certificate; only the client judges the other
            // side.
            configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
            socket.setSslConfiguration(configuration);
            socket.startServerEncryption();
            // A client that rejects the certificate ends the run here or, if the handshake
            // completes on this side first, at the empty packet below.
            if (!socket.waitForEncrypted(30000))
                return note("TLS handshake failed: " + socket.errorString());
            // The login proper, now inside TLS. The packet read before held only the request for
            // encryption.
            packet = readPacket(socket);
        }
        if (packet.isEmpty())
            return note("no login");
        if (m_method == "sha256_password") {
            // No hash: the password itself, in the login packet, unless the
            // client asks for the server's key first.
            QByteArray answer = loginAnswer(packet);
            // A single byte 1 asks for the public key. It is sent as PEM behind another byte 1,
            // and the client's next packet, less its 4-byte header, is the password encrypted
            // under it.
            if (answer == "\x01") {
                send(socket, nextSequence(), '\x01' + openssl({ "pkey", "-pubout" }, QByteArray()));
                answer = readPacket(socket).mid(4);
            }
            if (!isPassword(answer, tls))
                return fail(socket, "wrong password");
            m_loggedIn = true;
        } else if (loginAnswer(packet) != expectedHash()) {
            return fail(socket, "wrong hash");
        } else if (m_exchange == Exchange::Fast) {
            send(socket, nextSequence(), QByteArray("\x01\x03", 2));
            m_loggedIn = true;
        } else {
            // No key is handed out in this exchange: the client has to send the password at once,
            // in clear inside TLS or under a key it already has. Any other answer, a request for
            // the key included, is refused.
            send(socket, nextSequence(), QByteArray("\x01\x04", 2));
            if (!isPassword(readPacket(socket).mid(4), tls))
                return fail(socket, "wrong password");
            m_loggedIn = true;
        }
        // In the fast exchange this follows another packet from the server with no read between
        // them. On a plain link the numbers are then greeting 0, login 1, fast 2 and this OK 3.
        send(socket, nextSequence(), ok());
        // Every command gets an OK, until COM_QUIT or the client goes.
        for (;;) {
            packet = readPacket(socket);
            // Byte 4, the first after the header, is the command. The size is tested first because
            // readPacket() returns an empty array when the client has gone.
            if (packet.size() < 5 || packet[4] == '\x01')
                return;
            // Each command starts its numbering again at 0, so its answer is 1 and not the next
            // number of the login.
            send(socket, 1, ok());
        }
    }

private:
    // Keeps the bare descriptor of a new connection. The base class would wrap it in a QTcpSocket,
    // while run() needs it inside a QSslSocket to start TLS on it later.
    class Listener : public QTcpServer
    {
    public:
        // Hands the descriptor over and leaves -1 behind, so it has one owner: the socket that
        // receives it.
        qintptr takeDescriptor() { return std::exchange(m_descriptor, -1); }

    protected:
        void incomingConnection(qintptr descriptor) override { m_descriptor = descriptor; }

    private:
        qintptr m_descriptor = -1;
    };

    // The TLS bit follows the argument, so the client is offered encryption exactly when run() is
    // ready to start it.
    QByteArray greeting(bool tls) const
    {
        const quint32 capabilities = 0x00000001 /* long password */ | 0x00000008 /* with db */
            | 0x00000200 /* 4.1 protocol */ | 0x00002000 /* transactions */
            | 0x00008000 /* secure connection */ | 0x00080000 /* authentication methods */
            | 0x00200000 /* answers longer than 250 bytes */ | (tls ? 0x00000800 : 0) /* TLS */;
        QByteArray g;
        g += '\x0a';
        g += QByteArray("8.4.3") + '\0';
        g += QByteArray("\x07\x00\x00\x00", 4); // connection id
        // The nonce goes out in two pieces, 8 letters here and the other 12 further down. With the
        // closing NUL that makes the 21 announced between them.
        g += m_nonce.left(8) + '\0';
        g += char(capabilities & 0xff);
        g += char((capabilities >> 8) & 0xff);
        g += '\xff'; // utf8mb4_0900_ai_ci
        g += QByteArray("\x02\x00", 2); // autocommit
        g += char((capabilities >> 16) & 0xff);
        g += char((capabilities >> 24) & 0xff);
        g += char(21);
        g += QByteArray(10, '\0');
        g += m_nonce.mid(8) + '\0';
        g += m_method + '\0';
        return g;
    }

    // An OK packet: marker 0, no rows affected, no insert id, status 2 for autocommit and no
    // warnings. The explicit length is needed because the first byte is already a NUL.
    static QByteArray ok() { return QByteArray("\x00\x00\x00\x02\x00\x00\x00", 7); }

    // The answer in the login packet: after capabilities, packet size,
    // character set, filler and the user's name, its length (one byte, or
    // 0xfc and two) and the bytes.
    static QByteArray loginAnswer(const QByteArray &packet)
    {
        // The name starts after the 4-byte header and 32 fixed bytes. For the user vendas it fills
        // bytes 36 to 41, its NUL is byte 42, the length byte 43, and a short answer starts at 44.
        const qsizetype nameEnd = packet.indexOf('\0', 4 + 32);
        // Makes sure that the three bytes after the name exist before they are read. An empty
        // result equals neither a hash nor a password, so a cut packet is refused.
        if (nameEnd < 0 || nameEnd + 3 >= packet.size())
            return QByteArray();
        const quint8 first = quint8(packet[nameEnd + 1]);
        // The long form moves the answer two bytes on. Length bytes 00 01 mean 0 + 256 = 256
        // bytes, the size of an answer encrypted under a 2048-bit RSA key.
        if (first == 0xfc)
            return packet.mid(
                nameEnd + 4, quint8(packet[nameEnd + 2]) | quint8(packet[nameEnd + 3]) << 8);
        return packet.mid(nameEnd + 2, first);
    }

    // XOR(SHA256(password), SHA256(SHA256(SHA256(password)), nonce))
    QByteArray expectedHash() const
    {
        const QByteArray once = QCryptographicHash::hash(m_password, QCryptographicHash::Sha256);
        const QByteArray twice = QCryptographicHash::hash(once, QCryptographicHash::Sha256);
        // The nonce goes after the double hash; the other order gives another result. Both
        // operands of the XOR below are SHA-256 results of 32 bytes, so the index fits both.
        QByteArray mixed = QCryptographicHash::hash(twice + m_nonce, QCryptographicHash::Sha256);
        for (int i = 0; i < mixed.size(); ++i)
            mixed[i] = char(mixed[i] ^ once[i]);
        return mixed;
    }

    // Whether the client sent the password: RSA-encrypted under the
    // server's key (with OAEP, over the password XOR the nonce), or in clear,
    // which counts only inside TLS.
    bool isPassword(const QByteArray &answer, bool tls)
    {
        // The client sends the password with a closing NUL, in clear as well as encrypted, and the
        // NUL is part of the comparison.
        const QByteArray expected = m_password + '\0';
        if (tls && answer == expected) {
            m_passwordSent = QStringLiteral("in clear inside TLS");
            return true;
        }
        // A password in clear on a plain link also ends up here. It does not decrypt, openssl()
        // returns nothing, and the answer is refused.
        QByteArray plain
            = openssl({ "pkeyutl", "-decrypt", "-pkeyopt", "rsa_padding_mode:oaep" }, answer);
        // Undoes the XOR that the client applied before encrypting. The nonce is repeated when the
        // text is longer: byte 20 uses its first letter again.
        for (int i = 0; i < plain.size(); ++i)
            plain[i] = char(plain[i] ^ m_nonce[i % m_nonce.size()]);
        // `expected` holds at least the NUL, so the empty result of a failed decryption can never
        // match, even for an empty password.
        if (plain != expected)
            return false;
        m_passwordSent = QStringLiteral("encrypted under the key");
        return true;
    }

    // openssl with the server's private key, `input` on its standard input.
    QByteArray openssl(QStringList arguments, const QByteArray &input) const
    {
        // The subcommand has to be the first argument, because it decides the name of the key
        // option: pkey takes -in, pkeyutl takes -inkey.
        arguments << QString::fromLatin1(arguments[0] == QLatin1String("pkey") ? "-in" : "-inkey")
                  << m_privateKey;
        QProcess process;
        process.start(QStringLiteral("openssl"), arguments);
        process.write(input);
        // Without the end of input openssl would go on waiting for more data.
        process.closeWriteChannel();
        // A program that could not be started, ran too long or reported an error gives an empty
        // array, which the callers treat like a wrong answer.
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return QByteArray();
        return process.readAllStandardOutput();
    }

    // One more than the last number sent or received: readPacket() stores the client's number
    // here, and sends in a row keep counting.
    char nextSequence() { return char(++m_sequence); }

    void send(QSslSocket &socket, char sequence, const QByteArray &payload)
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

    void fail(QSslSocket &socket, const char *why)
    {
        note(why);
        // Marker ff, then the error number with its low byte first: 15 04 is 0x0415, or 1045. The
        // size less one leaves out the literal's own NUL.
        static const char error[] = "\xff\x15\x04#28000Access denied";
        send(socket, nextSequence(), QByteArray(error, sizeof error - 1));
    }

    void note(const QString &what) { m_log += what + u'\n'; }

    // One whole packet, header included; empty when the client went.
    QByteArray readPacket(QSslSocket &socket)
    {
        QByteArray packet;
        auto need = [&](qsizetype size) {
            while (packet.size() < size) {
                if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(10000))
                    return false;
                packet += socket.read(size - packet.size());
            }
            return true;
        };
        const bool header = need(4);
        const qsizetype size
            = header ? (quint8(packet[0]) | quint8(packet[1]) << 8 | quint8(packet[2]) << 16) : 0;
        const bool whole = header && need(4 + size);
        // Recorded before the check for completeness, so a packet cut short still counts as
        // received. Bytes of the TLS handshake never come through here.
        m_received += packet;
        if (!whole)
            return QByteArray();
        // Sets the count from the client's packet, so that the next nextSequence() answers it with
        // the number after.
        m_sequence = quint8(packet[3]);
        return packet;
    }

    Listener m_server;
    QByteArray m_password;
    Exchange m_exchange;
    QByteArray m_method;
    QString m_certificate;
    QString m_privateKey;
    QByteArray m_nonce;
    QByteArray m_received;
    int m_sequence = 0;
    bool m_loggedIn = false;
    QString m_passwordSent;
    QString m_log;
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
    void tlsIsRequiredAndVerified_data();
    void tlsIsRequiredAndVerified();
    void nothingIsSentToAServerWithoutTls_data();
    void nothingIsSentToAServerWithoutTls();
    void cachingSha2Login_data();
    void cachingSha2Login();
    void nothingBeyondTheTlsRequestToAnUnverifiedServer_data();
    void nothingBeyondTheTlsRequestToAnUnverifiedServer();

private:
    // Opens a connection with the settings folder of m_db. Returns null and fills `error` when
    // that fails; on success `error` is left alone.
    std::unique_ptr<DbConnection> openWithSettings(QString *error);
    // The server offering TLS with `certificate` (restarted with it when it
    // had another).
    TestServer &tlsServer(const char *certificate);
    const TestCertificates &certificates();

    std::unique_ptr<TestCertificates> m_certificates;
    std::unique_ptr<TestServer> m_tlsServer;
    // The file name m_tlsServer was last started with, compared in tlsServer() to decide on a
    // restart.
    QByteArray m_tlsServerCertificate;

    std::unique_ptr<TestDatabase> m_db;
    QString m_specialUser;
    QString m_ed25519User;
};

// Makes the accounts on the host 127.0.0.1. The first password passes two rounds of escaping: C++
// leaves a#b"c\\d in the statement, and SQL reads that as a#b"c\d, the same text as
// SpecialPassword.
void tst_Connection::initTestCase()
{
    m_db = std::make_unique<TestDatabase>(QStringLiteral("connection"));
    // A random tag keeps the accounts apart from those of another run on the same server.
    const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
    m_specialUser = QStringLiteral("cnf_") + tag;
    m_ed25519User = QStringLiteral("ed_") + tag;
    // Test accounts; their names are made of letters and digits only.
    DB_TRY(m_db->exec("CREATE USER " + m_specialUser.toLatin1()
        + "@'127.0.0.1' IDENTIFIED BY 'a#b\"c\\\\d';"
          "GRANT ALL ON "
        + m_db->name().toLatin1() + ".* TO " + m_specialUser.toLatin1() + "@'127.0.0.1'"));
    ResultSet plugin;
    DB_TRY(m_db->admin().run(QStringLiteral("select plugin_status from information_schema.plugins "
                                            "where plugin_name = 'ed25519'"),
        {}, &plugin));
    // Installing a plugin that is already there is an error, hence the query first.
    if (plugin.rowCount() == 0)
        DB_TRY(m_db->exec("INSTALL SONAME 'auth_ed25519'"));
    DB_TRY(m_db->exec("CREATE USER " + m_ed25519User.toLatin1()
        + "@'127.0.0.1' IDENTIFIED VIA ed25519 USING PASSWORD('ed-secret-1');"
          "GRANT ALL ON "
        + m_db->name().toLatin1() + ".* TO " + m_ed25519User.toLatin1() + "@'127.0.0.1'"));
}

// Runs even when initTestCase() failed, so the database may not exist, and IF EXISTS covers
// accounts that were never made. They are dropped through m_db, so m_db goes last.
void tst_Connection::cleanupTestCase()
{
    m_tlsServer.reset();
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
    // The callback holds its own copy of the settings, as the connection outlives this function.
    connection->setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection->open();
    } catch (const Error &e) {
        *error = e.message();
        return nullptr;
    }
    return connection;
}

// Each row says whether the login must succeed. A wrong reading shows up as a wrong password or
// user, so the file parser is tested through the login itself.
void tst_Connection::optionFileReadAsTheMariadbClientReadsIt_data()
{
    // In the files, PW stands for root's password, DB for the test database
    // and SU for the account whose password is a#b"c\d.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("accepted");
    // Added to the end of each file, so it falls in whichever group was opened last.
    const QByteArray db = "database=DB\n";
    QTest::newRow("plain") << "[client]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("comment after a value")
        << "[client]\nuser=root\npassword=PW # root\n" + db << true;
    QTest::newRow("comment after a quoted value")
        << "[client]\nuser=root\npassword=\"PW\" # root\n" + db << true;
    QTest::newRow("# without a blank starts a comment")
        << "[client]\nuser=root\npassword=PW#x\n" + db << true;
    QTest::newRow("blanks around")
        << "[client]\n  user = root  \npassword =  'PW'  \n" + db << true;
    QTest::newRow("group in capitals") << "[CLIENT]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("client-server group")
        << "[client-server]\nuser=root\npassword=PW\n" + db << true;
    QTest::newRow("CR LF lines") << "[client]\r\nuser=root\r\npassword=PW\r\n" + db << true;
    QTest::newRow("server group only") << "[mysqld]\nuser=root\npassword=PW\n" + db << false;
    // Inside the quotes \s stands for a blank, so the password read is one character too long and
    // the server must refuse it.
    QTest::newRow("escape that adds a blank")
        << "[client]\nuser=root\npassword=\"PW\\s\"\n" + db << false;
    QTest::newRow("quote not closed") << "[client]\nuser=root\npassword=\"PW\n" + db << false;
    QTest::newRow("option before any group") << "password=PW\n[client]\nuser=root\n" + db << false;
    // After C++ the line is password="a#b\"c\\d", which reads as a#b"c\d. The # inside the quotes
    // starts no comment.
    QTest::newRow("escapes in double quotes")
        << "[client]\nuser=SU\npassword=\"a#b\\\"c\\\\d\"\n" + db << true;
    // The file holds 'a#b"c\d'. As \d is no known escape, its backslash stays and the password is
    // right.
    QTest::newRow("single quotes keep an unknown escape")
        << "[client]\nuser=SU\npassword='a#b\"c\\d' # note\n" + db << true;
    // Without quotes the value ends at the #, which leaves the password a.
    QTest::newRow("unquoted # cuts the password")
        << "[client]\nuser=SU\npassword=a#b\"c\\d\n" + db << false;
}

void tst_Connection::optionFileReadAsTheMariadbClientReadsIt()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, accepted);
    // Text put in by one step is searched again by the next, so root's password may not contain DB
    // or SU, nor the database name SU.
    file.replace("PW", TestServer::instance().password())
        .replace("DB", m_db->name().toLatin1())
        .replace("SU", m_specialUser.toLatin1());
    const QString path = QDir(m_db->settingsDir()).filePath(QStringLiteral("sobrela.cnf"));
    writeOwnerOnly(path, file);

    // The reference: the mariadb client on the same file.
    const QString mariadb = QStandardPaths::findExecutable(QStringLiteral("mariadb"));
    // Without the client on the path only DbConnection is checked. With it, the same expected
    // value is applied to both, which proves that the table describes the client's behaviour.
    if (!mariadb.isEmpty()) {
        QProcess client;
        client.start(mariadb,
            { QStringLiteral("--defaults-file=") + path, QStringLiteral("--protocol=tcp"),
                QStringLiteral("--host=127.0.0.1"),
                QStringLiteral("--port=%1").arg(TestServer::instance().port()),
                QStringLiteral("--batch"), QStringLiteral("--execute=select 1") });
        client.closeWriteChannel();
        QVERIFY(client.waitForFinished(60000));
        QCOMPARE(client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0, accepted);
    }

    QString error;
    const std::unique_ptr<DbConnection> connection = openWithSettings(&error);
    QCOMPARE(connection != nullptr, accepted);
    if (connection)
        QCOMPARE(firstText(*connection, QStringLiteral("select database()")), m_db->name());
    // A refused login may describe the problem but not repeat the password. On success the text is
    // empty and this holds by itself.
    QVERIFY(!error.contains(TestServer::instance().password()));
}

void tst_Connection::hashingMethodsLogIn_data()
{
    // A marker and not a login name, since the real names carry a random tag: empty selects
    // m_specialUser, anything else m_ed25519User.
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
    // Backslashes have to be doubled first: a#b"c\d becomes a#b"c\\d and then a#b\"c\\d. In the
    // other order the backslash put before the quote would be doubled too, and the quote would end
    // the value early.
    escaped.replace('\\', "\\\\").replace('"', "\\\"");
    writeOwnerOnly(QDir(m_db->settingsDir()).filePath(QStringLiteral("sobrela.cnf")),
        "[client]\nuser=" + account.toLatin1() + "\npassword=\"" + escaped
            + "\"\ndatabase=" + m_db->name().toLatin1() + "\n");
    QString error;
    const std::unique_ptr<DbConnection> connection = openWithSettings(&error);
    QVERIFY2(connection, qPrintable(error));
    // current_user() gives the account the server matched, with its host part, so this shows that
    // the login was made as the intended account.
    QCOMPARE(firstText(*connection, QStringLiteral("select current_user()")),
        account + QStringLiteral("@127.0.0.1"));
}

// A server can ask for the clear password at two moments: in a switch after the client has
// answered, or in the greeting itself. The empty switchMethod marks the second.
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
    const QByteArray password = "must-not-leave-in-clear";
    // Declared before the connection and so destroyed after it: when a check returns early, the
    // client's end is closed before the destructor waits for the thread.
    ClearPasswordServer server(greetingMethod, switchMethod);
    QVERIFY(server.port() != 0);
    server.start();

    // The host, port and options all go into the first folder; the second one is handed over
    // empty.
    QTemporaryDir settingsDir, fixedDir;
    auto write = [&](const char *name, const QByteArray &contents) {
        writeOwnerOnly(settingsDir.filePath(QString::fromLatin1(name)), contents);
    };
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
        // The expected Portuguese text says that the password was not sent. Asking for it tells
        // this refusal apart from a mere network error.
        QVERIFY2(error.message().contains(QStringLiteral("a senha não foi enviada")),
            qPrintable(error.message()));
        QVERIFY(!error.message().contains(QString::fromLatin1(password)));
    }
    // Joins the thread; only then may received() be read.
    QVERIFY(server.wait(60000));
    // Without this the next check would also pass for a client that never got as far as the
    // switch. When the greeting names the clear method, the client may leave without a byte.
    if (!switchMethod.isEmpty())
        QVERIFY(!server.received().isEmpty()); // the client did answer the greeting
    QVERIFY(!server.received().contains(password));
}

// Call certificates() first: m_certificates is used here without a check. A restart keeps the same
// TestServer object, so references returned earlier stay valid, but the server behind them then
// shows another certificate.
TestServer &tst_Connection::tlsServer(const char *certificate)
{
    if (m_tlsServer && m_tlsServerCertificate == certificate)
        return *m_tlsServer;
    // The certificate reaches the server through the environment, so the variables have to be set
    // before the restart or the construction below.
    qputenv("SOBRELA_DB_SSL_CA", QFile::encodeName(m_certificates->path("ca.pem")));
    qputenv("SOBRELA_DB_SSL_CERT", QFile::encodeName(m_certificates->path(certificate)));
    qputenv("SOBRELA_DB_SSL_KEY", QFile::encodeName(m_certificates->path("server-key.pem")));
    if (m_tlsServer)
        m_tlsServer->control(QStringLiteral("restart"));
    else
        m_tlsServer = std::make_unique<TestServer>(QString());
    // Removed again, so that no process started later from this test inherits them.
    qunsetenv("SOBRELA_DB_SSL_CA");
    qunsetenv("SOBRELA_DB_SSL_CERT");
    qunsetenv("SOBRELA_DB_SSL_KEY");
    m_tlsServerCertificate = certificate;
    return *m_tlsServer;
}

void tst_Connection::tlsIsRequiredAndVerified_data()
{
    // The server: "plain" offers no TLS, "right" a certificate the CA signed
    // for 127.0.0.1, "elsewhere" one the CA signed for another host. In the
    // options, @CA@ is that CA and @OTHER_CA@ one that signed nothing of theirs.
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("options");
    QTest::addColumn<QString>("refusal"); // empty: connects, encrypted
    // Pieces of the Portuguese messages: the server offers no encrypted connection, the
    // certificate does not carry the name, the certificate was not signed. A row passes only with
    // its own reason for the refusal.
    const QString noTls = QStringLiteral("não oferece conexão criptografada");
    const QString wrongName = QStringLiteral("não traz o nome");
    const QString unsigned_ = QStringLiteral("não foi assinado");
    QTest::newRow("ssl-ca and ssl-verify-server-cert, server without TLS")
        << "plain" << QByteArray("ssl-ca=@CA@\nssl-verify-server-cert\n") << noTls;
    QTest::newRow("ssl-ca alone, server without TLS")
        << "plain" << QByteArray("ssl-ca=@CA@\n") << noTls;
    QTest::newRow("ssl alone, server without TLS") << "plain" << QByteArray("ssl\n") << noTls;
    QTest::newRow("ssl-capath, server without TLS")
        << "plain" << QByteArray("ssl-capath=@CADIR@\n") << noTls;
    QTest::newRow("ssl-cert, server without TLS")
        << "plain" << QByteArray("ssl-cert=@CERT@\nssl-key=@KEY@\n") << noTls;
    QTest::newRow("ssl-verify-server-cert alone, server without TLS")
        << "plain" << QByteArray("ssl-verify-server-cert\n") << noTls;
    // A later skip-ssl does not cancel the demand made by ssl-ca: the connection must still be
    // refused.
    QTest::newRow("skip-ssl after ssl-ca")
        << "plain" << QByteArray("ssl-ca=@CA@\nskip-ssl\n") << noTls;
    QTest::newRow("ssl-ca and ssl-verify-server-cert")
        << "right" << QByteArray("ssl-ca=@CA@\nssl-verify-server-cert\n") << QString();
    QTest::newRow("ssl-ca alone") << "right" << QByteArray("ssl-ca=@CA@\n") << QString();
    QTest::newRow("ssl alone, certificate of a CA the system does not know")
        << "right" << QByteArray("ssl\n") << unsigned_;
    QTest::newRow("CA that did not sign the certificate")
        << "right" << QByteArray("ssl-ca=@OTHER_CA@\nssl-verify-server-cert\n") << unsigned_;
    QTest::newRow("certificate names another host")
        << "elsewhere" << QByteArray("ssl-ca=@CA@\nssl-verify-server-cert\n") << wrongName;
    QTest::newRow("ssl-ca alone, certificate names another host")
        << "elsewhere" << QByteArray("ssl-ca=@CA@\n") << wrongName;
    // Even with both checks switched off in the file, the wrong name must lead to a refusal.
    QTest::newRow("verification switched off after ssl-ca")
        << "elsewhere" << QByteArray("ssl-ca=@CA@\nssl-verify-server-cert=0\ntls-verify-peer=0\n")
        << wrongName;
}

void tst_Connection::tlsIsRequiredAndVerified()
{
    QFETCH(QString, server);
    QFETCH(QByteArray, options);
    QFETCH(QString, refusal);
    if (!certificates().isReady())
        QSKIP("openssl could not make the certificates");
    // certificates() has already run above, as tlsServer() requires. The rows for "plain" share
    // the ordinary server.
    TestServer &target = server == QLatin1String("plain")
        ? TestServer::instance()
        : tlsServer(server == QLatin1String("right") ? "server.pem" : "elsewhere.pem");
    TestDatabase db(QStringLiteral("tls"), &target);
    // No marker is contained in another, as each begins and ends with @; @CA@ does not match
    // within @CADIR@ or @OTHER_CA@.
    options.replace("@OTHER_CA@", QFile::encodeName(m_certificates->path("other-ca.pem")))
        .replace("@CADIR@", QFile::encodeName(QFileInfo(m_certificates->path("ca.pem")).path()))
        .replace("@CA@", QFile::encodeName(m_certificates->path("ca.pem")))
        .replace("@CERT@", QFile::encodeName(m_certificates->path("server.pem")))
        .replace("@KEY@", QFile::encodeName(m_certificates->path("server-key.pem")));
    // The row's options come last and so belong to the same [client] group.
    writeOwnerOnly(QDir(db.settingsDir()).filePath(QStringLiteral("sobrela.cnf")),
        "[client]\nuser=root\npassword=\"" + target.password()
            + "\"\ndatabase=" + db.name().toLatin1() + "\n" + options);

    auto connection = std::make_unique<DbConnection>();
    const ConnectionSettings settings = db.settings();
    connection->setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection->open();
    } catch (const DbError &error) {
        // A refusal is checked in three steps: the password is not quoted, the row expected a
        // refusal, and the reason is the expected one.
        QVERIFY(!error.message().contains(QString::fromLatin1(target.password())));
        QVERIFY2(!refusal.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
        return;
    }
    QVERIFY2(refusal.isEmpty(), "connected where it had to refuse");
    ResultSet status;
    // The server's own view of the session: it reports an empty cipher when the connection is not
    // encrypted. A successful open() alone would not show that.
    DB_TRY(connection->run(QStringLiteral("show status like 'Ssl_cipher'"), {}, &status));
    QCOMPARE(status.rowCount(), 1);
    QVERIFY2(!status.textAt(0, 1).isEmpty(), "the session is not encrypted");
}

void tst_Connection::nothingIsSentToAServerWithoutTls_data()
{
    QTest::addColumn<QByteArray>("options");
    // The CA file does not exist, yet the error expected is still the one about a server without
    // TLS.
    QTest::newRow("ssl-ca and ssl-verify-server-cert")
        << QByteArray("ssl-ca=/nonexistent/ca.pem\nssl-verify-server-cert\n");
    QTest::newRow("ssl") << QByteArray("ssl\n");
}

void tst_Connection::nothingIsSentToAServerWithoutTls()
{
    QFETCH(QByteArray, options);
    // The switch method is empty because the client should be gone before a switch could be sent.
    // The greeting offers no TLS, which is what this test needs.
    ClearPasswordServer server("mysql_native_password", QByteArray());
    QVERIFY(server.port() != 0);
    server.start();
    QTemporaryDir settingsDir, fixedDir;
    auto write = [&](const char *name, const QByteArray &contents) {
        writeOwnerOnly(settingsDir.filePath(QString::fromLatin1(name)), contents);
    };
    write("sys.txt", "127.0.0.1\n");
    write("porta.txt", QByteArray::number(server.port()) + "\n");
    write("sobrela.cnf", "[client]\nuser=vendas\npassword=not-for-this-server\n" + options);
    DbConnection connection;
    const ConnectionSettings settings(settingsDir.path(), fixedDir.path());
    connection.setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection.open();
        QFAIL("a server without TLS was logged into");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(QStringLiteral("não oferece conexão criptografada")),
            qPrintable(error.message()));
    }
    QVERIFY(server.wait(60000));
    // Not even the user's name: the client leaves on the greeting.
    QCOMPARE(server.received(), QByteArray());
}

// Made on first use and kept for the later tests. A failed attempt is kept too, so each test asks
// isReady() and skips itself.
const TestCertificates &tst_Connection::certificates()
{
    if (!m_certificates)
        m_certificates = std::make_unique<TestCertificates>();
    return *m_certificates;
}

void tst_Connection::cachingSha2Login_data()
{
    // The protection in the options: TLS with the CA, the server's public
    // key, or neither. `sent`: how the password itself reached the server
    // (empty: only the hash was asked for).
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("protection");
    QTest::addColumn<bool>("full");
    QTest::addColumn<QString>("sent");
    const QByteArray sha2 = "caching_sha2_password";
    const QString inTls = QStringLiteral("in clear inside TLS");
    const QString underKey = QStringLiteral("encrypted under the key");
    // Fast means that the hash was enough, so `sent` is empty: the password itself never
    // travelled.
    QTest::newRow("fast, under a configured key") << sha2 << "key" << false << QString();
    QTest::newRow("fast, over verified TLS") << sha2 << "tls" << false << QString();
    QTest::newRow("full, over verified TLS") << sha2 << "tls" << true << inTls;
    QTest::newRow("full, under a configured key") << sha2 << "key" << true << underKey;
    // Refused before anything is sent, so the test returns without looking at `sent`.
    QTest::newRow("full, plain link without a key") << sha2 << "none" << true << QString();
    QTest::newRow("fast, plain link without a key") << sha2 << "none" << false << QString();
    // Over TLS the library asks the (verified) server for its key first.
    QTest::newRow("sha256_password, over verified TLS")
        << QByteArray("sha256_password") << "tls" << true << underKey;
    QTest::newRow("sha256_password, under a configured key")
        << QByteArray("sha256_password") << "key" << true << underKey;
    QTest::newRow("sha256_password, plain link without a key")
        << QByteArray("sha256_password") << "none" << true << QString();
}

void tst_Connection::cachingSha2Login()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, protection);
    QFETCH(bool, full);
    QFETCH(QString, sent);
    if (!certificates().isReady())
        QSKIP("openssl could not make the certificates");
    const QByteArray password = "only-for-mysql-8";
    const bool tls = protection == QLatin1String("tls");
    // The certificate decides whether the server offers TLS. The private key is passed on in any
    // case, to decrypt what a client encrypts under server-public.pem.
    CachingSha2Server server(password,
        full ? CachingSha2Server::Exchange::Full : CachingSha2Server::Exchange::Fast, method,
        tls ? certificates().path("server.pem") : QString(), certificates().path("server-key.pem"));
    QVERIFY(server.port() != 0);
    server.start();

    QByteArray options;
    if (tls)
        options = "ssl-ca=" + QFile::encodeName(certificates().path("ca.pem")) + "\n";
    else if (protection == QLatin1String("key"))
        options = "server-public-key-path="
            + QFile::encodeName(certificates().path("server-public.pem")) + "\n";
    QTemporaryDir settingsDir, fixedDir;
    auto write = [&](const char *name, const QByteArray &contents) {
        writeOwnerOnly(settingsDir.filePath(QString::fromLatin1(name)), contents);
    };
    write("sys.txt", "127.0.0.1\n");
    write("porta.txt", QByteArray::number(server.port()) + "\n");
    write("sobrela.cnf", "[client]\nuser=vendas\npassword=" + password + "\n" + options);
    DbConnection connection;
    const ConnectionSettings settings(settingsDir.path(), fixedDir.path());
    connection.setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    QString error;
    try {
        connection.open();
        // Ends the server's command loop. With the connection left open, the thread would sit in
        // readPacket() until its 10 seconds ran out.
        connection.close();
    } catch (const DbError &e) {
        error = e.message();
    }
    QVERIFY(server.wait(60000));
    QVERIFY(!error.contains(QString::fromLatin1(password)));
    if (protection == QLatin1String("none")) {
        // The message has to say that the password was not sent and to name both options that
        // would allow the login.
        QVERIFY2(error.contains(QStringLiteral("a senha não foi enviada"))
                && error.contains(QStringLiteral("ssl-ca"))
                && error.contains(QStringLiteral("server-public-key-path")),
            qPrintable(error));
        // Not even the hash: the client leaves on the greeting.
        QCOMPARE(server.received(), QByteArray());
        return;
    }
    QVERIFY2(error.isEmpty(), qPrintable(error + u' ' + server.log()));
    QVERIFY2(server.loggedIn(), qPrintable(server.log()));
    // Compares the route the server saw, which catches a login that worked in another way than the
    // row describes.
    QCOMPARE(server.passwordSent(), sent);
    // Inside TLS received() holds the decrypted bytes, where the password may rightly appear, so
    // the check means something only on a plain link.
    if (!tls) // on a plain link, as it crossed the wire
        QVERIFY(!server.received().contains(password));
}

void tst_Connection::nothingBeyondTheTlsRequestToAnUnverifiedServer_data()
{
    QTest::addColumn<QByteArray>("certificate");
    // The private key that belongs to the certificate: without the pair the server could not
    // complete its side of the handshake, and the client would not get to judge the certificate.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("certificate names another host")
        << QByteArray("elsewhere.pem") << QByteArray("server-key.pem")
        << QStringLiteral("não traz o nome");
    // The other CA's own certificate serves as the server's, signed by nobody the client was told
    // to accept.
    QTest::newRow("certificate of another CA")
        << QByteArray("other-ca.pem") << QByteArray("other-ca-key.pem")
        << QStringLiteral("não foi assinado");
}

void tst_Connection::nothingBeyondTheTlsRequestToAnUnverifiedServer()
{
    QFETCH(QByteArray, certificate);
    QFETCH(QByteArray, key);
    QFETCH(QString, refusal);
    if (!certificates().isReady())
        QSKIP("openssl could not make the certificates");
    const QByteArray password = "not-for-an-impostor";
    // A hashing method that works without TLS or a key, so the refusal has to come from the
    // certificate and not from the login method.
    CachingSha2Server server(password, CachingSha2Server::Exchange::Full, "mysql_native_password",
        certificates().path(certificate.constData()), certificates().path(key.constData()));
    QVERIFY(server.port() != 0);
    server.start();
    QTemporaryDir settingsDir, fixedDir;
    auto write = [&](const char *name, const QByteArray &contents) {
        writeOwnerOnly(settingsDir.filePath(QString::fromLatin1(name)), contents);
    };
    write("sys.txt", "127.0.0.1\n");
    write("porta.txt", QByteArray::number(server.port()) + "\n");
    write("sobrela.cnf",
        "[client]\nuser=vendas\npassword=" + password
            + "\nssl-ca=" + QFile::encodeName(certificates().path("ca.pem")) + "\n");
    DbConnection connection;
    const ConnectionSettings settings(settingsDir.path(), fixedDir.path());
    connection.setBeforeConnect([settings](DbConnection &c) { settings.apply(c); });
    try {
        connection.open();
        QFAIL("a server whose certificate does not hold was logged into");
    } catch (const DbError &error) {
        QVERIFY2(error.message().contains(refusal), qPrintable(error.message()));
    }
    // Joins the thread before its records are read. The client's refusal ends the handshake or the
    // wait for the login, so run() returns soon after.
    QVERIFY(server.wait(60000));
    QVERIFY(!server.loggedIn());
    // The TLS request, a header and 32 bytes of capabilities and sizes, and
    // nothing after it inside TLS.
    QCOMPARE(server.received().size(), 4 + 32);
}

// The test class is declared with Q_OBJECT in a source file, so moc's output for it has to be
// included below, after the class.
SOBRELA_TEST_GUILESS_MAIN(tst_Connection)
#include "tst_connection.moc"
