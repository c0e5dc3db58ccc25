/*
 * Runs sobrela-cli as a separate process and checks its exit status, its two output streams and
 * the files it leaves behind. initTestCase loads the fixture once and puts a copy of the program
 * beside the database's settings files; the tests then share that database and start the program
 * through run(). Expected values come partly from fixed text and partly from the program itself:
 * the summary is held against search, and the batch of reports against the report for one
 * salesperson. Because the data is shared, a test that changes it has to put it back.
 */
#include "TestDatabase.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// sobrela-cli's month-end commands, "resumo" and "report --todos", copied
// beside its settings files as an office would install it, against the
// summary fixture.
class tst_OfficeCli : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void summaryEqualsTheSearchTotals();
    void summaryAsTsvAndCsv();
    void refusals_data();
    void refusals();
    void everyReportAsForOneAndNoNameEscapes();
    void oneFailureLeavesTheOthersWritten();

private:
    struct Run
    {
        int status;
        QString out;
        QString err;
    };
    Run run(const QStringList &args);
    // A report's bytes with the print time taken out.
    static QByteArray withoutPrintTime(const QByteArray &bytes);
    static QByteArray read(const QString &file);

    std::unique_ptr<TestDatabase> db;
    QString cli;
    // Appended to the arguments of the summary, search and report runs, so that the figures
    // compared cover the same days. The refusals run without it.
    const QStringList period { "--de", "2026-03-01", "--ate", "2026-03-15" };
};

void tst_OfficeCli::initTestCase()
{
    db = std::make_unique<TestDatabase>(QStringLiteral("officecli"));
    QFile fixture(QFINDTESTDATA("data/summary_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    cli = db->settingsDir() + QStringLiteral("/sobrela-cli");
    // QFile::copy does not overwrite: it returns false if the settings folder already holds a file
    // of that name.
    QVERIFY(QFile::copy(QStringLiteral(SOBRELA_CLI_PATH), cli));
}

tst_OfficeCli::Run tst_OfficeCli::run(const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL would win over LANG, and the expected amounts and messages are written as pt_BR gives
    // them.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(cli, args);
    process.waitForFinished(120000);
    // Splitting and joining on the same character keeps a final newline, which
    // oneFailureLeavesTheOthersWritten looks for. Empty output gives one empty line and joins back
    // to an empty string, so tests can compare err with QString().
    QStringList said = QString::fromUtf8(process.readAllStandardError()).split(u'\n');
    // Qt's own notes about the environment aside.
    said.removeIf(
        [](const QString &line) { return line.startsWith(QLatin1String("QStandardPaths:")); });
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        said.join(u'\n') };
}

QByteArray tst_OfficeCli::withoutPrintTime(const QByteArray &bytes)
{
    // Matches a date only when a time follows it: "15/03/2026 10:20:30" becomes "(hora)", while a
    // date alone stays in the comparison.
    static const QRegularExpression printedAt(
        QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d"));
    // Latin-1 maps each byte to one character and back, so printer control bytes come through
    // unchanged.
    return QString::fromLatin1(bytes).replace(printedAt, QStringLiteral("(hora)")).toLatin1();
}

QByteArray tst_OfficeCli::read(const QString &file)
{
    QFile f(file);
    // A file that can't be opened reads as empty, so callers see it as a failed comparison, not as
    // an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every salesperson's line against what search says for that salesperson alone.
void tst_OfficeCli::summaryEqualsTheSearchTotals()
{
    Run r = run(QStringList { "resumo", "--formato", "json" } + period);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QJsonArray lines = QJsonDocument::fromJson(r.out.toUtf8()).array();
    // Five salespeople and the closing totals object. Output that isn't JSON gives an empty array
    // and stops here, before the loop indexes it.
    QCOMPARE(lines.size(), 5 + 1);
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        const QJsonObject line = lines.at(i).toObject();
        names << line[QStringLiteral("nome")].toString();
        const QString code = QString::number(line[QStringLiteral("codfunc")].toInt());
        const Run one = run(
            QStringList { "search", "--vendedor", code, "--formato", "json", "--colunas", "numped" }
            + period);
        QCOMPARE(one.status, 0);
        const QJsonArray items = QJsonDocument::fromJson(one.out.toUtf8()).array();
        const QJsonObject totals = items.last()[QStringLiteral("totais")].toObject();
        // search also ends its array with a totals object, hence the minus one. For Dora, who sold
        // nothing, that object stands alone: 1 - 1 = 0 items.
        QCOMPARE(line[QStringLiteral("itens")].toInt(), items.size() - 1);
        QCOMPARE(
            line[QStringLiteral("VENDA")].toDouble(), totals[QStringLiteral("VENDA")].toDouble());
        QCOMPARE(line[QStringLiteral("SOBRELA")].toDouble(),
            totals[QStringLiteral("SOBRELA")].toDouble());
    }
    // The list's order: by name, as the server collates.
    QCOMPARE(names, (QStringList { "Ana", "Bruno", "Dora", "Édson", "Zé" }));
    const QJsonObject totals = lines.last()[QStringLiteral("totais")].toObject();
    QCOMPARE(totals[QStringLiteral("pedidos")].toInt(), 4);
    QCOMPARE(totals[QStringLiteral("itens")].toInt(), 13);
}

void tst_OfficeCli::summaryAsTsvAndCsv()
{
    // No --formato here: TSV on standard output is the default.
    Run r = run(QStringList { "resumo" } + period);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    const QStringList lines = r.out.split(u'\n');
    // Header, five salespeople, total, and the empty string that split leaves after the last
    // newline.
    QCOMPARE(lines.size(), 1 + 5 + 1 + 1);
    QCOMPARE(lines.first(),
        QStringLiteral("codfunc\tnome\tpedidos\titens\tVENDA\tSOBRELA\tSOBRELA % DA VENDA"
                       "\tSOBRELA % DA TABELA\titens_sem_ptabela"));
    // Ties to even at each addition: 10 + 8 + 0,03125 + 0,03125 + 0,09375.
    QCOMPARE(lines.at(1), QStringLiteral("1\tAna\t2\t5\t18,16\t1,16\t6,37 %\t11,11 %\t4"));
    // With nothing sold there is no base for a percentage, so both fields are blank instead of
    // zero, and the line is still listed.
    QCOMPARE(lines.at(3), QStringLiteral("4\tDora\t0\t0\t0,00\t0,00\t\t\t0"));
    QVERIFY2(lines.at(6).startsWith(QStringLiteral("\tTotal\t4\t13\t")), qPrintable(lines.at(6)));

    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("resumo.csv"));
    r = run(
        QStringList { "resumo", "--formato", "csv", "--saida", csv, "--faturamento", "faturados" }
        + period);
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, QString());
    const QList<QByteArray> rows = read(csv).split('\n');
    // The row opens with the UTF-8 byte order mark. The literal is broken after it because C is a
    // hex digit and would be read as part of the \xBF escape. Splitting on the newline alone
    // leaves the carriage return at the end, so the line ending is checked too.
    QCOMPARE(rows.first(),
        QByteArray("\xEF\xBB\xBF"
                   "CÓDIGO;VENDEDOR;PEDIDOS;ITENS;VENDA;SOBRELA;SOBRELA % DA VENDA;"
                   "SOBRELA % DA TABELA;SEM P.TABELA\r"));
    // Only order 2001 was invoiced: Bruno's two items, the product listed twice.
    // The decimal comma of pt_BR: ";" between the fields, so no value needs quotes.
    QCOMPARE(rows.at(2), QByteArray("2;Bruno;1;3;35,00;3,50;10,00 %;11,11 %;0\r"));
    // The separator asked for, as search takes it: a comma puts the amounts in quotes.
    r = run(QStringList { "resumo", "--formato", "csv", "--separador", ",", "--saida", csv,
                "--faturamento", "faturados" }
        + period);
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // The same file is written a second time; finding the comma row at index 2 shows that the old
    // contents were replaced, not appended to.
    QCOMPARE(read(csv).split('\n').at(2),
        QByteArray("2,Bruno,1,3,\"35,00\",\"3,50\",\"10,00 %\",\"11,11 %\",0\r"));
    const QString xlsx = folder.filePath(QStringLiteral("resumo.xlsx"));
    r = run(QStringList { "resumo", "--formato", "xlsx", "--saida", xlsx } + period);
    QCOMPARE(r.status, 0);
    QVERIFY(QFileInfo(xlsx).size() > 0);
}

void tst_OfficeCli::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("resumo is for everyone")
        << QStringList { "resumo", "--vendedor", "1" } << "unknown option: --vendedor";
    QTest::newRow("resumo has no columns to choose")
        << QStringList { "resumo", "--colunas", "nome" } << "unknown option: --colunas";
    QTest::newRow("resumo xlsx without a file")
        << QStringList { "resumo", "--formato", "xlsx" } << "--saida FILE";
    QTest::newRow("resumo reversed period") << QStringList { "resumo", "--de", "2026-03-15",
        "--ate", "2026-03-01" } << "the period starts after it ends";
    QTest::newRow("resumo bad filter")
        << QStringList { "resumo", "--faturamento", "sim" } << "invalid --faturamento: sim";
    QTest::newRow("todos without an output")
        << QStringList { "report", "--todos" } << "--todos needs --pdf DIR";
    // --escp is given here and in the next row so that a missing output can't be the reason for
    // the refusal.
    QTest::newRow("todos with one salesperson") << QStringList { "report", "--todos", "--vendedor",
        "1", "--escp", "." } << "--todos takes no --vendedor";
    QTest::newRow("todos with the list of texts") << QStringList { "report", "--todos",
        "--entradas", "x", "--escp", "." } << "--todos takes no --entradas";
    QTest::newRow("todos to standard output")
        << QStringList { "report", "--todos", "--escp", "-" } << "name a folder";
    QTest::newRow("todos into a missing folder") << QStringList { "report", "--todos", "--pdf",
        "nao-existe/aqui" } << "A pasta \"nao-existe/aqui\" não existe.";
}

void tst_OfficeCli::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = run(args);
    // A refused command must leave standard output empty, so that a caller piping it receives no
    // partial data.
    QCOMPARE(r.status, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

// Each salesperson with items gets the report that report --vendedor makes,
// in a file named by code and name; names that try to leave the folder or
// hide a file stay inside it, visible.
void tst_OfficeCli::everyReportAsForOneAndNoNameEscapes()
{
    DB_TRY(db->exec("update cadfunc set nome = '../../fora' where codfunc = 1;"
                    "update cadfunc set nome = '.oculto' where codfunc = 2;"
                    "update cadfunc set nome = '..' where codfunc = 5;"
                    "update cadfunc set nome = 'Zé/..\\\\x:\\tTab\\nLinha' where codfunc = 6"));
    QTemporaryDir root;
    // Two levels deep on purpose: "../../fora" counted from escp/sub lands in root, where the
    // listings below would show it.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("escp/sub")));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("pdf")));
    const QString escp = root.filePath(QStringLiteral("escp/sub"));
    const QString pdf = root.filePath(QStringLiteral("pdf"));
    const Run r = run(QStringList { "report", "--todos", "--escp", escp, "--pdf", pdf } + period);
    // Put back before the first check, since a failed QCOMPARE returns at once and would leave the
    // changed names to the next test.
    DB_TRY(db->exec("update cadfunc set nome = 'Ana' where codfunc = 1;"
                    "update cadfunc set nome = 'Bruno' where codfunc = 2;"
                    "update cadfunc set nome = 'Édson' where codfunc = 5;"
                    "update cadfunc set nome = 'Zé' where codfunc = 6"));
    QCOMPARE(r.err, QString());
    QCOMPARE(r.status, 0);
    // The path parts and the leading dot are dropped, and a name of dots alone leaves just the
    // code. For code 6 the accent goes, and the colon and tab together become one underscore. Code
    // 4 is absent because Dora has no items.
    const QStringList files { "1_fora", "2_oculto", "5", "6_Ze_.._x_Tab_Linha" };
    QStringList prn, pdfs;
    for (const QString &file : files) {
        prn << file + QStringLiteral(".prn");
        pdfs << file + QStringLiteral(".pdf");
    }
    // Hidden entries are included, or a file starting with a dot would go unnoticed.
    const auto filter = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(escp).entryList(filter, QDir::Name), prn);
    QCOMPARE(QDir(pdf).entryList(filter, QDir::Name), pdfs);
    QCOMPARE(QDir(root.filePath(QStringLiteral("escp"))).entryList(filter), QStringList { "sub" });
    QCOMPARE(QDir(root.path()).entryList(filter, QDir::Name), (QStringList { "escp", "pdf" }));
    // One line per report written, naming its files; the name escaped as in
    // the search's TSV.
    QVERIFY2(r.out.contains(
                 QStringLiteral("1\t../../fora\t%1\t%2\n")
                     .arg(QDir(pdf).filePath(pdfs.first()), QDir(escp).filePath(prn.first()))),
        qPrintable(r.out));
    QVERIFY2(r.out.contains(QStringLiteral("6\tZé/..\\\\x:\\tTab\\nLinha\t")), qPrintable(r.out));

    const QList<int> codes { 1, 2, 5, 6 };
    for (int i = 0; i < codes.size(); ++i) {
        const QString one = root.filePath(QStringLiteral("one.prn"));
        // Runs after the names were put back, so the bytes can match only while the report's
        // contents don't depend on the salesperson's name.
        const Run single
            = run(QStringList { "report", "--vendedor", QString::number(codes[i]), "--escp", one }
                + period);
        QCOMPARE(single.status, 0);
        const QByteArray written = read(QDir(escp).filePath(prn[i]));
        // Without this, two unreadable files would both read as empty and compare equal.
        QVERIFY(!written.isEmpty());
        QCOMPARE(withoutPrintTime(written), withoutPrintTime(read(one)));
        QVERIFY(QFileInfo(QDir(pdf).filePath(pdfs[i])).size() > 0);
    }
}

// A file in the way of one salesperson's report: that one fails and is
// listed, the others are written, and the exit status says so.
void tst_OfficeCli::oneFailureLeavesTheOthersWritten()
{
    QTemporaryDir folder;
    // A folder bearing the exact name of Bruno's report makes that one file impossible to write.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("2_Bruno.prn")));
    const Run r = run(QStringList { "report", "--todos", "--escp", folder.path() } + period);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QStringLiteral("sobrela-cli: 2 Bruno: ")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("é uma pasta")), qPrintable(r.err));
    // The 4 counts the salespeople with items, not all five in the fixture.
    QVERIFY2(r.err.endsWith(QStringLiteral("sobrela-cli: 1 de 4 relatórios falharam.\n")),
        qPrintable(r.err));
    for (const char *file : { "1_Ana.prn", "5_Edson.prn", "6_Ze.prn" })
        QVERIFY2(QFileInfo(folder.filePath(QLatin1String(file))).size() > 0, file);
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("2_Bruno.prn"))).isDir());
    // Standard output lists only the reports written, one line for each, so Bruno's failure
    // appears on standard error alone.
    QCOMPARE(r.out.count(u'\n'), 3);
    QVERIFY(!r.out.contains(QStringLiteral("Bruno")));
}

SOBRELA_TEST_GUILESS_MAIN(tst_OfficeCli)
#include "tst_officecli.moc"
