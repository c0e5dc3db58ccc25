/*
 * Writes small settings files into temporary folders and checks what the program takes from them,
 * what it refuses and with which message. Most tests give ConnectionSettings two folders, the
 * executable's and a fixed one, and look at the DbConnection after apply(); the others call the
 * parsers for lines, ports and option files directly. Refusals are expected as exceptions whose
 * text names the file or the reason, except for a bad replica address or wait, which
 * ReplicaSettings keeps as a problem text. Tests of owners, modes and special files depend on the
 * platform and skip where it cannot provide them.
 */
#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/settings/ConnectionSettings.h"
#include "core/settings/ErrorText.h"
#include "core/settings/MissingServerFile.h"
#include "core/settings/OptionFile.h"
#include "core/settings/ReplicaSettings.h"
#include "core/settings/SettingsFile.h"
#include "TestFileAccess.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Sobrela;

// The settings files, the credentials file and the texts of the error box.
class tst_Settings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLine_data();
    void firstLine();
    void portValue_data();
    void portValue();
    void placesAreLookedUpIndependently();
    void valueReadOnceStaysInForce();
    void missingServerFileThrows();
    void unreadableFileIsAnError();
    void fileThatIsNoRegularFileIsRefused_data();
    void fileThatIsNoRegularFileIsRefused();
    void hugeLineIsRefused();
    void optionFile();
    void optionFileOpenToOthersIsRefused();
    void includesReadAsTheMariadbClientReadsThem();
    void optionFilesHeldToTheSameRules_data();
    void optionFilesHeldToTheSameRules();
    void journalDatabase_data();
    void journalDatabase();
    void readReplica_data();
    void readReplica();
    void clientLibraryDoesNotGetWhatTheProgramSets();
    void serverPublicKeyOthersCanChangeIsRefused();
    void errorText_data();
    void errorText();

private:
    static void write(const QString &path, const QByteArray &contents);
    static void writeOwnerOnly(const QString &path, const QByteArray &contents);
};

// Permissions are narrowed after writing, because the file must exist first. A failing QVERIFY
// marks the test as failed but returns only from this helper, so the caller carries on.
void tst_Settings::writeOwnerOnly(const QString &path, const QByteArray &contents)
{
    write(path, contents);
    QVERIFY(TestFileAccess::makePrivate(path));
}

// WriteOnly truncates, so a test can replace a file with shorter contents. The QFile closes when
// it goes out of scope, and the bytes are on disk before the caller reads them.
void tst_Settings::write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

void tst_Settings::firstLine_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("plain") << QByteArray("3307") << QByteArray("3307");
    QTest::newRow("second line ignored") << QByteArray("a\nb") << QByteArray("a");
    QTest::newRow("CR LF") << QByteArray("3307\r\n") << QByteArray("3307");
    // A CR is dropped wherever it stands in the line, not just before the LF.
    QTest::newRow("CR inside dropped") << QByteArray("ser\rver\n") << QByteArray("server");
    // Everything from Ctrl-Z on is cut, so 07 is lost although no line end came before it. The
    // literal is split because the hex escape would otherwise swallow the digits that follow.
    QTest::newRow("Ctrl-Z ends the file") << QByteArray("33\x1a"
                                                        "07\n")
                                          << QByteArray("33");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("empty first line") << QByteArray("\nhost") << QByteArray();
    QTest::newRow("trailing blank kept") << QByteArray("host \n") << QByteArray("host ");
    // The lengths are given because the data holds a zero byte, at which a plain C string would
    // end. Bytes that are no text pass through unchanged.
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\0z\n", 6)
                            << QByteArray("\x01\x02\xff\0z", 5);
}

// Both overloads, the one on bytes in memory and the one on an open device, must agree on each
// row.
void tst_Settings::firstLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, line);
    QCOMPARE(SettingsFile::firstLine(contents), line);
    QBuffer buffer(&contents);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QByteArray read;
    QVERIFY(SettingsFile::firstLine(buffer, &read));
    QCOMPARE(read, line);
}

// Text that is no number gives 0, which apply() later treats as the default port. Values are
// limited to 32 bits but not to the range of ports, so -1 and 2147483647 come through as they are.
void tst_Settings::portValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("port");
    QTest::newRow("decimal") << QByteArray("3307") << 3307;
    QTest::newRow("leading blanks") << QByteArray("  3307") << 3307;
    // Blanks are skipped in front only; one behind the digits spoils the number. The test of the
    // two folders relies on this to get port 0.
    QTest::newRow("trailing blank") << QByteArray("3307 ") << 0;
    // Three hex prefixes are known: $, 0x and x. CEB is 12 * 256 + 14 * 16 + 11 = 3307, in either
    // letter case.
    QTest::newRow("dollar hex") << QByteArray("$CEB") << 3307;
    QTest::newRow("0x hex") << QByteArray("0xCEB") << 3307;
    QTest::newRow("x hex") << QByteArray("xceb") << 3307;
    QTest::newRow("0x alone") << QByteArray("0x") << 0;
    QTest::newRow("dollar alone") << QByteArray("$") << 0;
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus") << QByteArray("+3307") << 3307;
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    QTest::newRow("too large") << QByteArray("99999999999") << 0;
    QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("past int max") << QByteArray("2147483648") << 0;
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
    // Hex may fill all 32 bits and is then read as a signed number, so eight F digits give -1.
    // Decimal has no such wrap: 2147483648 is already 0.
    QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex past 32 bits") << QByteArray("$100000000") << 0;
    // The sign goes before the prefix: minus hex 10 is -16.
    QTest::newRow("negative hex") << QByteArray("-$10") << -16;
    QTest::newRow("empty") << QByteArray() << 0;
    QTest::newRow("tab is no blank") << QByteArray("\t3307") << 0;
    QTest::newRow("letters") << QByteArray("porta") << 0;
    QTest::newRow("leading zeros") << QByteArray("003307") << 3307;
    QTest::newRow("blank after sign") << QByteArray("- 1") << 0;
}

void tst_Settings::portValue()
{
    QFETCH(QByteArray, line);
    QFETCH(int, port);
    QCOMPARE(SettingsFile::portValue(line), port);
}

void tst_Settings::placesAreLookedUpIndependently()
{
    QTemporaryDir exeDir, fixedDir;
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    write(fixedDir.filePath(QStringLiteral("porta.txt")), "3310\r\n");
    write(fixedDir.filePath(QStringLiteral("sys.txt")), "fixed-host\n");
    // sys.txt is now in both folders and porta.txt only in the fixed one, so host and port must
    // come from different places.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "exe-host\nsecond line\n");

    DbConnection connection;
    settings.apply(connection);
    QCOMPARE(connection.port(), 3310);
    QCOMPARE(connection.host(), QStringLiteral("exe-host"));

    // The executable's folder wins when both places have the file.
    write(exeDir.filePath(QStringLiteral("porta.txt")), "$CEB");
    // The same settings object sees a file that appeared after its first use; nothing has to be
    // built anew.
    settings.apply(connection);
    QCOMPARE(connection.port(), 3307);

    // Empty server and port 0 stand for the defaults.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "");
    write(exeDir.filePath(QStringLiteral("porta.txt")), "3307 ");
    // The empty sys.txt still wins over the one with fixed-host, as being there is what counts.
    // The blank behind 3307 makes the port 0, and the effective values become localhost and 3306.
    settings.apply(connection);
    QCOMPARE(connection.effectiveHost(), QStringLiteral("localhost"));
    QCOMPARE(connection.effectivePort(), 3306);
}

// A file that disappears between two calls of apply() does not bring back the default port.
// Settings and connection are the same objects both times, so the test leaves open which of them
// remembers the 3307.
void tst_Settings::valueReadOnceStaysInForce()
{
    QTemporaryDir exeDir, fixedDir;
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    write(exeDir.filePath(QStringLiteral("porta.txt")), "3307");
    write(exeDir.filePath(QStringLiteral("sys.txt")), "server");
    DbConnection connection;
    settings.apply(connection);
    QVERIFY(QFile::remove(exeDir.filePath(QStringLiteral("porta.txt"))));
    settings.apply(connection);
    QCOMPARE(connection.port(), 3307);
}

// Neither folder has any file. The missing sys.txt has an exception type of its own, so that
// callers can tell it from a file that is there but cannot be used.
void tst_Settings::missingServerFileThrows()
{
    QTemporaryDir exeDir, fixedDir;
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    try {
        settings.apply(connection);
        QFAIL("no warning without sys.txt");
    } catch (const MissingServerFile &missing) {
        QCOMPARE(missing.message(), QStringLiteral("Arquivo SYS.TXT não encontrado"));
    }
}

void tst_Settings::unreadableFileIsAnError()
{
    QTemporaryDir exeDir, fixedDir;
    // The handle stays alive to the end of the test, past the call of apply(). It is null where
    // such a file cannot be made, and then the test is skipped.
    const std::shared_ptr<void> unreadable
        = TestFileAccess::makeUnreadable(exeDir.filePath(QStringLiteral("sys.txt")));
    if (!unreadable)
        QSKIP("no file that exists and cannot be read can be made here");
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    // A value that no file contains, to show at the end that the failed apply() left the host
    // alone.
    connection.setHost(QStringLiteral("before"));
    try {
        settings.apply(connection);
        QFAIL("an unreadable sys.txt was taken");
    } catch (const MissingServerFile &) {
        // Handlers are tried in order, so this one has to stand before the one for Error to notice
        // the wrong type.
        QFAIL("an unreadable sys.txt is no missing one");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(QStringLiteral("sys.txt")), qPrintable(error.message()));
    }
    QCOMPARE(connection.host(), QStringLiteral("before"));
}

void tst_Settings::fileThatIsNoRegularFileIsRefused_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("kind");
    // Three files times three kinds, nine rows: the rule is the same for port, server and
    // credentials.
    for (const char *name : { "porta.txt", "sys.txt", "sobrela.cnf" }) {
        for (const char *kind : { "folder", "fifo", "device" })
            QTest::addRow("%s %s", name, kind)
                << QString::fromLatin1(name) << QString::fromLatin1(kind);
    }
}

void tst_Settings::fileThatIsNoRegularFileIsRefused()
{
    QFETCH(QString, fileName);
    QFETCH(QString, kind);
#ifdef Q_OS_WIN
    if (kind != QLatin1String("folder"))
        QSKIP("FIFOs and devices of Unix");
#endif
    QTemporaryDir exeDir, fixedDir;
    // Present in every row, so that the rows for porta.txt and sobrela.cnf do not fail for want of
    // a server file.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "host\n");
    // A good file in the second place must not be taken instead.
    write(fixedDir.filePath(fileName), "[client]\n");
    // Made private so that, for sobrela.cnf, open permissions cannot be the reason for a refusal.
    TestFileAccess::makePrivate(fixedDir.filePath(fileName));
    const QString path = exeDir.filePath(fileName);
    // Needed when the row is about sys.txt, which was written above and would block the name;
    // otherwise there is nothing to remove.
    QFile::remove(path);
    // The FIFO has no writer, so a plain blocking open for reading would hang the test: the kind
    // of file must be known before that. The device is reached through a link to /dev/null, which
    // would otherwise read as an empty file.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(exeDir.path()).mkdir(fileName));
#ifndef Q_OS_WIN
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
#endif

    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    try {
        settings.apply(connection);
        QFAIL("a settings file that is no regular file was taken");
    } catch (const MissingServerFile &) {
        QFAIL("a settings file that is no regular file is no missing one");
    } catch (const Error &error) {
        // The path must be the one in the executable's folder, which shows that the search stopped
        // there and did not go on to the good file.
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("não é um arquivo comum")),
            qPrintable(error.message()));
    }
}

void tst_Settings::hugeLineIsRefused()
{
    QTemporaryDir exeDir, fixedDir;
    // Ten bytes over the limit and no line end, so the whole file is one line.
    write(exeDir.filePath(QStringLiteral("sys.txt")),
        QByteArray(SettingsFile::MaxLineLength + 10, 'a'));
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    try {
        settings.apply(connection);
        QFAIL("a huge first line was taken");
    } catch (const Error &error) {
        QVERIFY(error.message().contains(QStringLiteral("longa demais")));
    }
    // A huge file whose first line is short is fine.
    QByteArray contents("host\n");
    // The limit is on the first line, not on the file: after the five bytes of the host line come
    // four times the limit, still without another line end.
    contents.append(QByteArray(4 * SettingsFile::MaxLineLength, 'b'));
    write(exeDir.filePath(QStringLiteral("sys.txt")), contents);
    // The refusal before is not remembered; the same settings object reads the corrected file.
    settings.apply(connection);
    QCOMPARE(connection.host(), QStringLiteral("host"));
}

void tst_Settings::optionFile()
{
    // The password under [mysqld] is for another program and must not be taken. Inside quotes the
    // # belongs to the value and the escaped quote loses its backslash; without quotes the #
    // starts a comment, and the blank before it goes too, leaving loja.
    const OptionFile::Values v = OptionFile::parse("# comment\n[mysqld]\npassword=server-side\n"
                                                   "[client]\nuser = vendas\n"
                                                   "password=\"a b#c\\\"d\"\n; note\n"
                                                   "database=loja # the shop\n");
    QVERIFY(v.hasUser && v.hasPassword && v.hasDatabase);
    QCOMPARE(v.user, QStringLiteral("vendas"));
    QCOMPARE(v.password, QByteArray("a b#c\"d"));
    QCOMPARE(v.database, QStringLiteral("loja"));
}

void tst_Settings::optionFileOpenToOthersIsRefused()
{
    QTemporaryDir dir;
    const QString cnf = dir.filePath(QStringLiteral("sobrela.cnf"));
    write(cnf, "[client]\npassword=s3cr3t-value\n");
    // The contents are fine, so permissions alone cause the refusal.
    QVERIFY(TestFileAccess::makeReadableByEveryone(cnf));
    try {
        OptionFile::read(cnf);
        QFAIL("a file readable by others was accepted");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(QStringLiteral("por outros usuários")),
            qPrintable(error.message()));
#ifdef Q_OS_WIN
        QVERIFY(error.message().contains(QStringLiteral("icacls")));
#else
        // The advice is the command that helps on the platform at hand, hence one check for each.
        QVERIFY(error.message().contains(QStringLiteral("chmod 600")));
#endif
        // Error texts end up on the screen, so they must not quote the file's contents.
        QVERIFY(!error.message().contains(QStringLiteral("s3cr3t")));
    }
}

void tst_Settings::includesReadAsTheMariadbClientReadsThem()
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    // Owner-only like the temporary folder, so that what is made in it starts
    // out private on Windows too.
    QVERIFY(QDir(dir.path())
                .mkdir(QStringLiteral("conf.d"),
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString cnf = dir.filePath(QStringLiteral("sobrela.cnf"));
    // After an include the including file goes on in its own group; a folder
    // gives its .cnf files in the order of their names.
    writeOwnerOnly(cnf,
        "[client]\nuser=vendas\n!include " + root + "/senha.cnf\ndatabase=loja\n!includedir " + root
            + "/conf.d\n[sobrela]\nhistorico=hist_loja\n");
    // The file ends in group [mysqld], whose user must not count. The database line that follows
    // the include in sobrela.cnf must still belong to [client].
    writeOwnerOnly(dir.filePath(QStringLiteral("senha.cnf")),
        "[client]\npassword=\"de fora\"\n[mysqld]\nuser=servidor\n");
    // b.cnf is written before a.cnf, so that reading in order of creation would give a different
    // user than reading in order of names.
    writeOwnerOnly(dir.filePath(QStringLiteral("conf.d/b.cnf")), "[client]\nuser=segundo\n");
    writeOwnerOnly(dir.filePath(QStringLiteral("conf.d/a.cnf")),
        "[client]\nuser=primeiro\nssl-ca=/etc/ca.pem\n");
    writeOwnerOnly(dir.filePath(QStringLiteral("conf.d/c.txt")), "[client]\nuser=ignorado\n");

    // load() follows the includes and parse() works on the text it returns. The last value counts:
    // user is vendas, then primeiro from a.cnf, then segundo from b.cnf; c.txt is passed over for
    // its ending.
    const QByteArray contents = OptionFile::load(cnf);
    const OptionFile::Values values = OptionFile::parse(contents, cnf);
    QCOMPARE(values.user, QStringLiteral("segundo"));
    QCOMPARE(values.password, QByteArray("de fora"));
    QCOMPARE(values.database, QStringLiteral("loja"));
    QCOMPARE(values.tls.ca, QByteArray("/etc/ca.pem"));
    QCOMPARE(OptionFile::programOption(contents, "historico", cnf), QByteArray("hist_loja"));
    // Nothing for the client library to include again, nor TLS it could switch off.
    const QByteArray forLibrary = OptionFile::forClientLibrary(contents, cnf);
    QVERIFY2(!forLibrary.contains('!') && !forLibrary.contains("ssl"), forLibrary.constData());

    // The reference: the client's own reader of option files.
    const QString reader = QStandardPaths::findExecutable(QStringLiteral("my_print_defaults"));
    // Not a skip: the checks above have already run and count without the tool.
    if (reader.isEmpty())
        return;
    QProcess process;
    process.start(reader, { QStringLiteral("--defaults-file=") + cnf, QStringLiteral("client") });
    QVERIFY(process.waitForFinished(30000));
    // The tool prints each option in the order read, repeated ones too. The three users in this
    // order confirm the order of includes that the checks above assume.
    QCOMPARE(process.readAllStandardOutput(),
        QByteArray("--user=vendas\n--password=de fora\n--database=loja\n--user=primeiro\n"
                   "--ssl-ca=/etc/ca.pem\n--user=segundo\n"));
}

void tst_Settings::optionFilesHeldToTheSameRules_data()
{
    // sobrela.cnf includes the file "alvo.cnf" (or the folder holding it),
    // which each row spoils in one way; the message must name it.
    QTest::addColumn<QString>("spoil");
    // Whether sobrela.cnf names the file itself or the folder conf.d that holds it.
    QTest::addColumn<bool>("byFolder");
    QTest::addColumn<QString>("message");
    const QString openToOthers = QStringLiteral("chmod 600");
    // What spoil means: an octal mode is set on the file, owner gives it away, link, folder and
    // missing replace it. With "main " in front, the mode or the owner applies to sobrela.cnf
    // instead.
    QTest::newRow("included, writable by all") << "0666" << false << openToOthers;
    QTest::newRow("included, readable by others") << "0644" << false << openToOthers;
    QTest::newRow("included, writable by the group") << "0620" << false << openToOthers;
    QTest::newRow("included from a folder, readable by others") << "0644" << true << openToOthers;
    QTest::newRow("included, a link") << "link" << false << QStringLiteral("link simbólico");
    QTest::newRow("included, another user's")
        << "owner" << false << QStringLiteral("outro usuário");
    QTest::newRow("included, another user's, from a folder")
        << "owner" << true << QStringLiteral("outro usuário");
    // The empty text is contained in any message, so this row checks just that the missing file is
    // named.
    QTest::newRow("included, missing") << "missing" << false << QString();
    QTest::newRow("included, a folder") << "folder" << false << QStringLiteral("arquivo comum");
    QTest::newRow("sobrela.cnf, another user's")
        << "main owner" << false << QStringLiteral("outro usuário");
    // Others may write but not read here: being able to change the file is enough for a refusal.
    QTest::newRow("sobrela.cnf, writable by others") << "main 0602" << false << openToOthers;
}

void tst_Settings::optionFilesHeldToTheSameRules()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix owners and permissions");
#else
    QFETCH(QString, spoil);
    QFETCH(bool, byFolder);
    QFETCH(QString, message);
    // Matches both "owner" and "main owner"; changing a file's owner to another user takes root on
    // Unix.
    if (spoil.endsWith(QLatin1String("owner")) && ::geteuid() != 0)
        QSKIP("giving a file to another user needs root");
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("conf.d")));
    const QString folder = dir.filePath(QStringLiteral("conf.d"));
    const QString target
        = QDir(byFolder ? folder : dir.path()).filePath(QStringLiteral("alvo.cnf"));
    const QString cnf = dir.filePath(QStringLiteral("sobrela.cnf"));
    writeOwnerOnly(cnf,
        "[client]\nuser=vendas\npassword=s3cr3t-value\n"
            + (byFolder ? "!includedir " + QFile::encodeName(folder)
                        : "!include " + QFile::encodeName(target))
            + "\n");
    // What an attacker able to change the included file would put there.
    const QByteArray attack = "[client]\ninit-command=update pedidoitens set ptabela=999\n";
    const QString real = dir.filePath(QStringLiteral("real.cnf"));
    if (spoil == QLatin1String("link")) {
        // The file behind the link is private and has the right owner, so the link is the only
        // thing to object to.
        writeOwnerOnly(real, attack);
        QVERIFY(QFile::link(real, target));
    } else if (spoil == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(target));
    } else if (spoil != QLatin1String("missing")) {
        // Also reached by the rows that spoil sobrela.cnf: the included file is then in order, and
        // the refusal must come from the main file.
        writeOwnerOnly(target, attack);
    }
    QString named = target;
    if (spoil.startsWith(QLatin1String("main"))) {
        named = cnf;
        // Drops the five characters of "main ", so that "main 0602" becomes "0602" and is handled
        // below like any other mode.
        spoil = spoil.mid(5);
    }
    // Owner and mode are changed last, once the contents are written. The mode is read in base 8,
    // and chmod sets it exactly, without the umask that applies when a file is created.
    if (spoil == QLatin1String("owner"))
        QCOMPARE(::chown(QFile::encodeName(named).constData(), 65534, 65534), 0);
    else if (spoil.startsWith(u'0'))
        QCOMPARE(::chmod(QFile::encodeName(named).constData(), spoil.toUInt(nullptr, 8)), 0);

    try {
        OptionFile::load(cnf);
        QFAIL("a spoilt option file was read");
    } catch (const Error &error) {
        // The message has to name the spoilt file, not the one that includes it, or the user would
        // look in the wrong place.
        QVERIFY2(error.message().contains(named), qPrintable(error.message()));
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY(!error.message().contains(QStringLiteral("s3cr3t")));
    }
#endif
}

void tst_Settings::journalDatabase_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("journal"); // empty: refused
    QTest::newRow("not given") << QByteArray("[client]\n") << "sobrela_historico";
    QTest::newRow("a database of its own")
        << QByteArray("[sobrela]\nhistorico=hist_loja\n") << "hist_loja";
    QTest::newRow("the default order database")
        << QByteArray("[sobrela]\nhistorico=beleza\n") << QString();
    // Names are compared without regard to case: Loja is refused because the orders are in loja.
    QTest::newRow("the order database given")
        << QByteArray("[client]\ndatabase=loja\n[sobrela]\nhistorico=Loja\n") << QString();
    // The order database is beleza only while none is given. With database=loja the name is free
    // for the journal.
    QTest::newRow("beleza once the orders are elsewhere")
        << QByteArray("[client]\ndatabase=loja\n[sobrela]\nhistorico=beleza\n") << "beleza";
    // The server's own databases are refused too, here once in capitals.
    for (const char *system : { "mysql", "information_schema", "PERFORMANCE_SCHEMA", "sys" })
        QTest::addRow("%s", system) << "[sobrela]\nhistorico=" + QByteArray(system) + "\n"
                                    << QString();
}

void tst_Settings::journalDatabase()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, journal);
    QTemporaryDir exeDir, fixedDir;
    writeOwnerOnly(exeDir.filePath(QStringLiteral("sobrela.cnf")), file);
    // There is no sys.txt in either folder: asking for the journal database needs the credentials
    // file only.
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    try {
        QCOMPARE(settings.journalDatabase(), journal);
        // Catches an empty name returned where a refusal was expected; the comparison above would
        // let it pass.
        QVERIFY(!journal.isEmpty());
    } catch (const Error &error) {
        QVERIFY2(journal.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("precisa de um banco só dele")),
            qPrintable(error.message()));
    }
}

void tst_Settings::readReplica_data()
{
    // The primary is "principal", port 3307.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("host"); // empty: no replica
    QTest::addColumn<int>("port");
    // In rows without a host the port and the wait are fillers: readReplica() returns before
    // comparing them.
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<QString>("problem");
    const QString badAddress = QStringLiteral("não é um servidor válido");
    const QString badWait = QStringLiteral("não é um tempo válido");
    QTest::newRow("none") << QByteArray("[client]\n[sobrela]\nhistorico=h\n") << QString() << 3307
                          << 2000 << QString();
    QTest::newRow("empty") << QByteArray("[sobrela]\nleitura=\n") << QString() << 3307 << 2000
                           << QString();
    QTest::newRow("host: the primary's port") << QByteArray("[sobrela]\nleitura=replica.loja\n")
                                              << "replica.loja" << 3307 << 2000 << QString();
    // The wait is in seconds, with a comma or a point: 0,5 gives 500 ms.
    QTest::newRow("address and port, wait with a comma")
        << QByteArray("[sobrela]\nleitura = 10.0.0.5:3308\nleitura_espera=0,5\n") << "10.0.0.5"
        << 3308 << 500 << QString();
    // The brackets separate the address from its port and are not part of the host. The dash in
    // leitura-espera is as good as the underscore, and 1.25 gives 1250 ms.
    QTest::newRow("IPv6 in brackets, wait spelt with a dash")
        << QByteArray("[sobrela]\nleitura=[fe80::1]:3309\nleitura-espera=1.25\n") << "fe80::1"
        << 3309 << 1250 << QString();
    // Without brackets every colon belongs to the address, so no port is split off and the
    // primary's 3307 stays. A wait of 0 is allowed.
    QTest::newRow("IPv6 without a port") << QByteArray("[sobrela]\nleitura=::1\nleitura_espera=0\n")
                                         << "::1" << 3307 << 0 << QString();
    // A group may appear twice; the later leitura replaces the earlier one, port included.
    QTest::newRow("the last one counts")
        << QByteArray("[sobrela]\nleitura=a\n[client]\nuser=u\n[sobrela]\nleitura=b:3310\n") << "b"
        << 3310 << 2000 << QString();
    QTest::newRow("port 0") << QByteArray("[sobrela]\nleitura=replica:0\n") << QString() << 3307
                            << 2000 << badAddress;
    // 65535 is the highest TCP port, so this is the first value refused.
    QTest::newRow("port too high") << QByteArray("[sobrela]\nleitura=replica:65536\n") << QString()
                                   << 3307 << 2000 << badAddress;
    QTest::newRow("port by name") << QByteArray("[sobrela]\nleitura=replica:mysql\n") << QString()
                                  << 3307 << 2000 << badAddress;
    QTest::newRow("two names") << QByteArray("[sobrela]\nleitura=replica outra\n") << QString()
                               << 3307 << 2000 << badAddress;
    QTest::newRow("bracket not closed")
        << QByteArray("[sobrela]\nleitura=[::1:3306\n") << QString() << 3307 << 2000 << badAddress;
    // One second over the longest wait taken, 60 seconds.
    QTest::newRow("wait beyond a minute")
        << QByteArray("[sobrela]\nleitura=replica\nleitura_espera=61\n") << QString() << 3307
        << 2000 << badWait;
    QTest::newRow("negative wait") << QByteArray("[sobrela]\nleitura=replica\nleitura_espera=-1\n")
                                   << QString() << 3307 << 2000 << badWait;
}

// The replica's address and wait, and the connection pointed at it: the
// primary's settings but for the host and, when given, the port.
void tst_Settings::readReplica()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, waitMs);
    QFETCH(QString, problem);
    QTemporaryDir exeDir, fixedDir;
    write(exeDir.filePath(QStringLiteral("sys.txt")), "principal\n");
    write(exeDir.filePath(QStringLiteral("porta.txt")), "3307\n");
    // The row's text follows a [client] group with credentials, as in a real file, and opens its
    // own groups.
    writeOwnerOnly(exeDir.filePath(QStringLiteral("sobrela.cnf")),
        "[client]\nuser=vendas\npassword=s3cr3t\ndatabase=loja\n" + file);
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    ReplicaSettings replica;
    try {
        replica = ReplicaSettings::read(settings);
    } catch (const Error &error) {
        // read() must not throw for a bad replica entry: the problem is kept in the object, and
        // the caller can go on with the primary.
        QFAIL(qPrintable(error.message()));
    }
    if (!problem.isEmpty()) {
        // An entry with a problem still counts as named, which tells it from having no replica at
        // all.
        QVERIFY(replica.isNamed());
        QVERIFY2(replica.problem().contains(problem), qPrintable(replica.problem()));
        return;
    }
    QCOMPARE(replica.problem(), QString());
    QCOMPARE(replica.isNamed(), !host.isEmpty());
    if (host.isEmpty())
        return;
    QCOMPARE(replica.waitMs(), waitMs);
    DbConnection connection;
    settings.apply(connection);
    // The order matters: settings.apply() sets host and port to the primary's, and the replica
    // then replaces the host and, if it has one, the port. The other way round the connection
    // would point at principal again.
    replica.apply(connection);
    QCOMPARE(connection.host(), host);
    QCOMPARE(connection.port(), port);
}

void tst_Settings::clientLibraryDoesNotGetWhatTheProgramSets()
{
    // Read by the library after the program's own settings, any of these
    // would undo them: switch verification off, allow other login methods,
    // take the connection to a socket, send local files.
    for (const char *option : { "ssl-verify-server-cert=0", "loose_ssl_verify_server_cert=0",
             "tls-verify-peer=0", "skip-ssl", "ssl-ca=/tmp/other.pem", "restricted-auth=dialog",
             "restricted_auth=mysql_clear_password", "connection=ssl_verify_server_cert=0",
             "protocol=socket", "socket=/tmp/x.sock", "local-infile=1",
             "server-public-key-path=/tmp/k.pem" }) {
        // Each option goes in alone, in its various spellings: dashes, underscores, a loose_
        // prefix. The include line after it must vanish as well.
        const QByteArray forLibrary = OptionFile::forClientLibrary(
            "[client]\nuser=vendas\n" + QByteArray(option) + "\n!include /tmp/x.cnf\n");
        // The whole text is compared, so anything left over would show. The user is kept and
        // written back in quotes.
        QCOMPARE(forLibrary, QByteArray("[client]\nuser=\"vendas\"\n"));
    }
}

void tst_Settings::serverPublicKeyOthersCanChangeIsRefused()
{
#ifndef Q_OS_UNIX
    QSKIP("Unix permissions");
#else
    QTemporaryDir exeDir, fixedDir;
    const QString key = exeDir.filePath(QStringLiteral("server-public.pem"));
    write(key, "-----BEGIN PUBLIC KEY-----\nMIIB\n-----END PUBLIC KEY-----\n");
    // The rest of the settings is valid, so the open mode of the key file is the only reason to
    // refuse.
    QCOMPARE(::chmod(QFile::encodeName(key).constData(), 0666), 0);
    write(exeDir.filePath(QStringLiteral("sys.txt")), "host\n");
    writeOwnerOnly(exeDir.filePath(QStringLiteral("sobrela.cnf")),
        "[client]\npassword=s3cr3t-value\nserver-public-key-path=" + QFile::encodeName(key) + "\n");
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    try {
        settings.apply(connection);
        QFAIL("a key others can replace was taken");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(key), qPrintable(error.message()));
    }
    // Login methods that send the password depend on an accepted key, so a refused one must leave
    // them off.
    QVERIFY(!connection.allowsPasswordSendingMethods());
    // Readable by all but writable by the owner alone is accepted: a public key is no secret, it
    // just must not be exchanged.
    QCOMPARE(::chmod(QFile::encodeName(key).constData(), 0644), 0);
    settings.apply(connection);
    QVERIFY(connection.allowsPasswordSendingMethods());
#endif
}

// A full stop is added when the last character sorts above it in ASCII. Letters, digits and the
// slash (47 against 46) get one; the closing parenthesis (41) and the full stop itself do not, and
// an empty text stays empty.
void tst_Settings::errorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::newRow("letter") << QStringLiteral("Field 'x' not found")
                            << QStringLiteral("Field 'x' not found.");
    QTest::newRow("digit") << QStringLiteral("error 5") << QStringLiteral("error 5.");
    QTest::newRow("closing parenthesis")
        << QStringLiteral("refused (111)") << QStringLiteral("refused (111)");
    QTest::newRow("full stop kept") << QStringLiteral("Done.") << QStringLiteral("Done.");
    QTest::newRow("slash is above the full stop") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("empty") << QString() << QString();
}

void tst_Settings::errorText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorText::boxText(message), text);
    // Folder and extension go, and the name in capitals becomes Sobrela; the lower-case name below
    // stays as it is.
    QCOMPARE(
        ErrorText::programTitle(QStringLiteral("/opt/x/SOBRELA.EXE")), QStringLiteral("Sobrela"));
    QCOMPARE(
        ErrorText::programTitle(QStringLiteral("/usr/bin/sobrela")), QStringLiteral("sobrela"));
}

// The class is declared in a .cpp file, so the moc output included below has to come after it.
SOBRELA_TEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
