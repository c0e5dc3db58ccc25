/*
 * Checks how the program's small settings files are found, read and refused, and how error texts
 * are worded for the user. The parsing rules for a first line, a port and an option file are
 * tested on bytes in memory, with tables of input and expected result. The other settings tests
 * write files into temporary folders: ConnectionSettings gets the executable's folder and a fixed
 * one, and apply looks the files up there and sets the connection. Much of the care goes into
 * telling a missing file, which may be looked for elsewhere, from one that exists but cannot be
 * used, which must raise an error.
 */
#include "core/common/Error.h"
#include "core/data/DbConnection.h"
#include "core/settings/ConnectionSettings.h"
#include "core/settings/ErrorText.h"
#include "core/settings/MissingServerFile.h"
#include "core/settings/OptionFile.h"
#include "core/settings/SettingsFile.h"
#include "TestFileAccess.h"
#include "TestMain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#ifdef Q_OS_WIN
#include <windows.h>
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
    void errorText_data();
    void errorText();

private:
    static void write(const QString &path, const QByteArray &contents);
};

// Replaces what the file held, which lets a test change a setting between two calls of apply. The
// file is closed on return, so the contents are on disk for the next reader. A failed QVERIFY in
// here leaves this helper alone; the calling test runs on, already marked as failed.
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
    QTest::newRow("CR inside dropped") << QByteArray("ser\rver\n") << QByteArray("server");
    // The literal is split because a hex escape takes in as many hex digits as follow: written in
    // one piece, the 07 would become part of the escape.
    QTest::newRow("Ctrl-Z ends the file") << QByteArray("33\x1a"
                                                        "07\n")
                                          << QByteArray("33");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("empty first line") << QByteArray("\nhost") << QByteArray();
    QTest::newRow("trailing blank kept") << QByteArray("host \n") << QByteArray("host ");
    // The lengths are given because a QByteArray made from a bare literal ends at the first zero
    // byte. Six bytes go in, and five come out without the line feed.
    QTest::newRow("binary") << QByteArray("\x01\x02\xff\0z\n", 6)
                            << QByteArray("\x01\x02\xff\0z", 5);
}

void tst_Settings::firstLine()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, line);
    QCOMPARE(SettingsFile::firstLine(contents), line);
    // The overload reading from a device must agree with the one taking bytes. The buffer works on
    // contents itself, which therefore has to outlive it.
    QBuffer buffer(&contents);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QByteArray read;
    QVERIFY(SettingsFile::firstLine(buffer, &read));
    QCOMPARE(read, line);
}

void tst_Settings::portValue_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("port");
    QTest::newRow("decimal") << QByteArray("3307") << 3307;
    QTest::newRow("leading blanks") << QByteArray("  3307") << 3307;
    QTest::newRow("trailing blank") << QByteArray("3307 ") << 0;
    // Three prefixes mark hexadecimal, in either letter case: CEB is 12 * 256 + 14 * 16 + 11 =
    // 3307.
    QTest::newRow("dollar hex") << QByteArray("$CEB") << 3307;
    QTest::newRow("0x hex") << QByteArray("0xCEB") << 3307;
    QTest::newRow("x hex") << QByteArray("xceb") << 3307;
    QTest::newRow("0x alone") << QByteArray("0x") << 0;
    QTest::newRow("dollar alone") << QByteArray("$") << 0;
    // The value is not held to the range of a port: negative numbers and the largest int come out
    // as they are, and 0 is the answer for text that is no number.
    QTest::newRow("negative") << QByteArray("-1") << -1;
    QTest::newRow("plus") << QByteArray("+3307") << 3307;
    QTest::newRow("sign alone") << QByteArray("-") << 0;
    QTest::newRow("too large") << QByteArray("99999999999") << 0;
    QTest::newRow("int max") << QByteArray("2147483647") << 2147483647;
    QTest::newRow("past int max") << QByteArray("2147483648") << 0;
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
    // plain literal.
    QTest::newRow("int min") << QByteArray("-2147483648") << int(-2147483647 - 1);
    // Hexadecimal is read as a 32-bit pattern, so eight F digits are accepted and give -1, while
    // the decimal 2147483648 above is already too large. A ninth digit is refused.
    QTest::newRow("hex all ones is -1") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("hex past 32 bits") << QByteArray("$100000000") << 0;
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
    // Built while both folders are still empty: the files are looked for when apply runs, not
    // here.
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    write(fixedDir.filePath(QStringLiteral("porta.txt")), "3310\r\n");
    write(fixedDir.filePath(QStringLiteral("sys.txt")), "fixed-host\n");
    // sys.txt is in both folders and porta.txt in the fixed one alone, so the host must come from
    // the first place and the port from the second within one call.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "exe-host\nsecond line\n");

    DbConnection connection;
    settings.apply(connection);
    QCOMPARE(connection.port(), 3310);
    QCOMPARE(connection.host(), QStringLiteral("exe-host"));

    // The executable's folder wins when both places have the file.
    write(exeDir.filePath(QStringLiteral("porta.txt")), "$CEB");
    settings.apply(connection);
    QCOMPARE(connection.port(), 3307);

    // Empty server and port 0 stand for the defaults.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "");
    // The trailing blank makes the port 0, as in the portValue table. The fixed folder still holds
    // 3310 and fixed-host, so this also shows that a file with an empty or unusable value is not
    // passed over for the second place.
    write(exeDir.filePath(QStringLiteral("porta.txt")), "3307 ");
    settings.apply(connection);
    QCOMPARE(connection.effectiveHost(), QStringLiteral("localhost"));
    QCOMPARE(connection.effectivePort(), 3306);
}

void tst_Settings::valueReadOnceStaysInForce()
{
    QTemporaryDir exeDir, fixedDir;
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    write(exeDir.filePath(QStringLiteral("porta.txt")), "3307");
    write(exeDir.filePath(QStringLiteral("sys.txt")), "server");
    DbConnection connection;
    settings.apply(connection);
    // sys.txt stays, since without it the second apply would throw. A porta.txt that has gone must
    // leave the port at 3307 and not put it back to the default.
    QVERIFY(QFile::remove(exeDir.filePath(QStringLiteral("porta.txt"))));
    settings.apply(connection);
    QCOMPARE(connection.port(), 3307);
}

void tst_Settings::missingServerFileThrows()
{
    QTemporaryDir exeDir, fixedDir;
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    try {
        // porta.txt is missing as well, yet the exception is about sys.txt: a port has a default
        // to fall back on.
        settings.apply(connection);
        QFAIL("no warning without sys.txt");
    } catch (const MissingServerFile &missing) {
        QCOMPARE(missing.message(), QStringLiteral("Arquivo SYS.TXT não encontrado"));
    }
}

void tst_Settings::unreadableFileIsAnError()
{
    QTemporaryDir exeDir, fixedDir;
#ifdef Q_OS_WIN
    // A file another program holds open without sharing it, as an editor or
    // a backup program may.
    const QString locked = exeDir.filePath(QStringLiteral("sys.txt"));
    write(locked, "host\n");
    const std::wstring lockedName = QDir::toNativeSeparators(locked).toStdWString();
    // A share mode of 0 makes other attempts to open the file fail for as long as this handle is
    // open.
    HANDLE holder = CreateFileW(lockedName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    // Closes the handle on an early return too. It is declared after the folders and so runs
    // before they are removed, as Windows does not delete a file held open this way.
    const auto release = qScopeGuard([holder] { CloseHandle(holder); });
#else
    // /proc/self/mem opens but cannot be read at its start: a file that
    // exists and fails to read, whatever the user's rights.
    if (!QFile::exists(QStringLiteral("/proc/self/mem")))
        QSKIP("needs /proc");
    QVERIFY(
        QFile::link(QStringLiteral("/proc/self/mem"), exeDir.filePath(QStringLiteral("sys.txt"))));
#endif
    const ConnectionSettings settings(exeDir.path(), fixedDir.path());
    DbConnection connection;
    // A known value, to show at the end that a failed apply leaves the host as it was.
    connection.setHost(QStringLiteral("before"));
    try {
        settings.apply(connection);
        QFAIL("an unreadable sys.txt was taken");
    } catch (const MissingServerFile &) {
        // This handler stands before the one for Error, so a file wrongly reported as missing is
        // told apart even if one class derives from the other.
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
    // Three files by three kinds give nine rows, named like "porta.txt fifo".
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
    // Present for the porta.txt and sobrela.cnf rows, so that they do not fail merely for want of
    // a server file.
    write(exeDir.filePath(QStringLiteral("sys.txt")), "host\n");
    // A good file in the second place must not be taken instead.
    write(fixedDir.filePath(fileName), "[client]\n");
    // sobrela.cnf is refused when others can read it; made private, the second file has no such
    // fault, and an error can come from the first place alone.
    TestFileAccess::makePrivate(fixedDir.filePath(fileName));
    const QString path = exeDir.filePath(fileName);
    // Clears the sys.txt written above when that is the file under test. For the other two names
    // there is nothing to remove.
    QFile::remove(path);
    // The chain runs on into the conditional block: on Windows the folder branch is the whole
    // statement. Opening a FIFO for reading normally waits for a writer, and none comes here, so
    // code that opened it before checking its kind would hang and not fail.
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
        // The full path is asked for, because the same file name exists in both folders.
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("não é um arquivo comum")),
            qPrintable(error.message()));
    }
}

void tst_Settings::hugeLineIsRefused()
{
    QTemporaryDir exeDir, fixedDir;
    // The limit is passed by ten bytes with no line feed at all, so a reader waiting for the end
    // of the line would take in the whole file.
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
    // The limit applies to the first line and not to the file: four times the limit follows a line
    // of four characters. The same settings object is used again, so an earlier failure must not
    // stick.
    contents.append(QByteArray(4 * SettingsFile::MaxLineLength, 'b'));
    write(exeDir.filePath(QStringLiteral("sys.txt")), contents);
    settings.apply(connection);
    QCOMPARE(connection.host(), QStringLiteral("host"));
}

void tst_Settings::optionFile()
{
    // Once C++ has taken its escapes, the password line reads "a b#c\"d" with the quotes. Inside
    // quotes the # is kept and the escaped quote becomes a plain one, while the unquoted # after
    // loja starts a comment and goes with the blank before it. The password under [mysqld] belongs
    // to another section and must not be taken.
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
    QVERIFY(TestFileAccess::makeReadableByEveryone(cnf));
    try {
        // Goes through read and not parse, as the check on access concerns the file and not its
        // text.
        OptionFile::read(cnf);
        QFAIL("a file readable by others was accepted");
    } catch (const Error &error) {
        QVERIFY2(error.message().contains(QStringLiteral("pode ser lido por outros usuários")),
            qPrintable(error.message()));
#ifdef Q_OS_WIN
        QVERIFY(error.message().contains(QStringLiteral("icacls")));
#else
        QVERIFY(error.message().contains(QStringLiteral("chmod 600")));
#endif
        // The message is shown to the user, so it must not repeat the contents of the file it
        // complains about.
        QVERIFY(!error.message().contains(QStringLiteral("s3cr3t")));
    }
}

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
    // The rows fit one rule: a full stop is added when the last character's code is above that of
    // the full stop, 0x2E. A slash, 0x2F, gets one, and so do digits and letters; a closing
    // parenthesis, 0x29, does not.
    QTest::newRow("slash is above the full stop") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("empty") << QString() << QString();
}

void tst_Settings::errorText()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QCOMPARE(ErrorText::boxText(message), text);
    // These two do not depend on the row and are simply repeated with it. The folder and the .EXE
    // are dropped, and a name in capitals comes out as Sobrela, while one in small letters keeps
    // its small first letter.
    QCOMPARE(
        ErrorText::programTitle(QStringLiteral("/opt/x/SOBRELA.EXE")), QStringLiteral("Sobrela"));
    QCOMPARE(
        ErrorText::programTitle(QStringLiteral("/usr/bin/sobrela")), QStringLiteral("sobrela"));
}

SOBRELA_TEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
