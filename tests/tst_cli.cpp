/*
 * Runs the command-line program as a separate process and checks its exit status, standard output
 * and standard error. initTestCase loads the item fixture into a test database and copies the
 * program into the folder that holds that database's settings files; run() then starts that copy
 * under a chosen locale. The tests share the database and the folder, so a test that changes a
 * settings file has to put it back.
 */
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QTest>

// The command-line companion, copied beside its settings files as an office
// would install it, against the item fixture.
class tst_Cli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void searchPrintsRowsAndTotals();
    void options_data();
    void options();
    void failures_data();
    void failures();

private:
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    Run run(const QStringList &args, const QString &locale = QStringLiteral("pt_BR.UTF-8"));

    // Shared by all the tests; its settings folder holds the copied program too.
    std::unique_ptr<TestDatabase> db;
    QString cli;
};

void tst_Cli::initTestCase()
{
    db = std::make_unique<TestDatabase>(QStringLiteral("cli"));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    // The copy lies among the settings files, which failures() changes to provoke errors.
    cli = db->settingsDir() + QStringLiteral("/sobrela-cli");
    QVERIFY(QFile::copy(QStringLiteral(SOBRELA_CLI_PATH), cli));
}

tst_Cli::Run tst_Cli::run(const QStringList &args, const QString &locale)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL would override LANG, and the locale asked for would have no effect.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), locale);
    process.setProcessEnvironment(env);
    process.start(cli, args);
    // Waits up to 60 seconds; the two output streams are read afterwards, as UTF-8.
    process.waitForFinished(60000);
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
             QString::fromUtf8(process.readAllStandardError()) };
}

void tst_Cli::searchPrintsRowsAndTotals()
{
    const Run r = run({ "search", "--de", "2026-03-10", "--ate", "2026-03-15" });
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    QStringList lines = r.out.split(u'\n');
    QCOMPARE(lines.takeLast(), QString()); // the output ends with a line feed
    QCOMPARE(lines.first(), QStringLiteral("preco\tdtpedido\tCodForma\tnumped\tcodcli\tcliente\tcoditem"
                                           "\tcodtab\tcodprod\tdescricao\tqt\tptabela\tpunit\tSOBRELA"
                                           "\ttabela\tprazo\tacrescimo"));
    // The heading, four items and the two totals, seven lines in all.
    QCOMPARE(lines.size(), 1 + 4 + 2);
    // Ana is the first salesperson of the list; item 2 has a null table price.
    QVERIFY(lines.contains(QStringLiteral("7,00\t10/03/2026\t1\t1000\t100\tCliente Um\t2\t1\t11"
                                          "\tFeijão\t1\t\t8,00\t\tVAREJO\tA VISTA\t0,00 %")));
    // The surplus is quantity times the price difference: 1,5 × (7,50 − 7,00) = 0,75.
    QVERIFY(lines.contains(QStringLiteral("7,00\t15/03/2026\t9\t1002\t100\tCliente Um\t4\t1\t11"
                                          "\tFeijão\t1,5\t7,00\t7,50\t0,75\tVAREJO\t\t")));
    // The invoiced and the not invoiced sales in options_data add up to this: 15,00 + 29,25 =
    // 44,25.
    QCOMPARE(lines.at(5), QStringLiteral("VENDA\t44,25"));
    QCOMPARE(lines.at(6), QStringLiteral("SOBRELA\t3,25"));
}

// `rows` counts item lines only, without the heading and the totals; `sales` is the whole VENDA
// line, written with the decimal sign of the row's locale.
void tst_Cli::options_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("sales");
    const QStringList period { "--de", "2026-03-10", "--ate", "2026-03-15" };
    QTest::newRow("invoiced") << (QStringList { "search", "--faturamento", "faturados" } + period)
                              << "pt_BR.UTF-8" << 1 << "VENDA\t15,00";
    QTest::newRow("not invoiced")
        << (QStringList { "search", "--faturamento", "nao-faturados" } + period) << "pt_BR.UTF-8"
        << 3 << "VENDA\t29,25";
    QTest::newRow("another salesperson") << (QStringList { "search", "--vendedor", "2" } + period)
                                         << "pt_BR.UTF-8" << 1 << "VENDA\t5,00";
    // The same search as in searchPrintsRowsAndTotals, with a decimal point: 44.25 instead of
    // 44,25.
    QTest::newRow("locale from the environment") << (QStringList { "search" } + period)
                                                 << "en_US.UTF-8" << 4 << "VENDA\t44.25";
    // No dates are given, so the period moves with the day of the run; no item is expected in it,
    // and the output is just the heading and two zero totals.
    QTest::newRow("default period is the last 30 days") << QStringList { "search" } << "pt_BR.UTF-8"
                                                        << 0 << "VENDA\t0,00";
}

void tst_Cli::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, locale);
    QFETCH(int, rows);
    QFETCH(QString, sales);
    const Run r = run(args, locale);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // Trimmed first, or the line feed at the end would give one more, empty, line.
    const QStringList lines = r.out.trimmed().split(u'\n');
    QCOMPARE(lines.size(), 1 + rows + 2);
    // VENDA is the line before the last, however many items precede it.
    QCOMPARE(lines.at(lines.size() - 2), sales);
}

// `setting` names the file to change for the run: empty contents delete it, others replace it. An
// empty `setting` leaves the files alone, for rows where the arguments themselves are wrong.
void tst_Cli::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The status tells the failures apart: 1 here, where the connection fails, and 2 in the next
    // row, where a settings file is missing.
    QTest::newRow("server down") << QStringList { "search" } << "porta.txt" << QByteArray("1")
                                 << 1 << "Can't connect";
    QTest::newRow("no sys.txt") << QStringList { "search" } << "sys.txt" << QByteArray()
                                << 2 << "Arquivo SYS.TXT não encontrado\n";
    // The options take year-month-day, as in 2026-03-14; the Brazilian order is refused although
    // the locale is pt_BR.
    QTest::newRow("bad date") << QStringList { "search", "--de", "14/03/2026" } << QString()
                              << QByteArray() << 1 << "invalid date for --de";
    QTest::newRow("unknown command") << QStringList { "print" } << QString() << QByteArray() << 1
                                     << "unknown command";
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
    if (!setting.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Kept so that the file can be put back byte for byte after the run.
        saved = file.readAll();
        file.close();
        if (contents.isEmpty())
            QVERIFY(QFile::remove(path));
        else
            db->writeSetting(setting, contents);
    }
    const Run r = run(args);
    // Put back before the checks: a failed check returns from the function at once, and the
    // following rows would run with the changed file.
    if (!setting.isEmpty())
        db->writeSetting(setting, saved);
    QCOMPARE(r.status, status);
    // A failed run prints nothing on standard output, so its message cannot be taken for results.
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.startsWith(message) || r.err.contains(message), qPrintable(r.err));
}

SOBRELA_TEST_GUILESS_MAIN(tst_Cli)
#include "tst_cli.moc"
