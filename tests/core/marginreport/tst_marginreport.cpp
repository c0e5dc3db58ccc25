/*
 * Searches a test database, lays the result out through the print engine and compares the recorded
 * texts by page, line, column, font and alignment. The layout tests fill the database, call
 * search() and then print(), which uses the totals that search() left behind; printed() turns a
 * finished report into comparable lines. init() connects the engine to a recorder and to a page
 * handler that draws the header, with two replaceable functions through which a test sets the
 * clock or makes a header fail. The last test runs the command-line program and holds its output
 * against the same reference file.
 */
#include "support/ReportRecorder.h"
#include "TestDatabase.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/marginreport/MarginReport.h"
#include "core/money/DisplayFormat.h"
#include "core/report/ReportOwner.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "TestMain.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// The margin report laid out from a real search: pagination, the detail
// line, the header, a report left open, and the command-line companion.
class tst_MarginReport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void pagination_data();
    void pagination();
    void detailLine_data();
    void detailLine();
    void fixtureReportMatchesReference();
    void pageLineAndPrintTimePerPage();
    void secondAbrirAfterAFailedReport();
    void commandLine();

private:
    void loadFixture();
    // Puts in one order with `rows` items, each sold at 5.00 against a table price of 4.50; zero
    // leaves the order without items.
    void fillItems(int rows);
    void search(QDate first = QDate(2026, 3, 10), QDate last = QDate(2026, 3, 15));
    // Lays out the report of the last search; the clock gives each page's print time.
    void print();
    // Entries of the report at that index among those shown, or an empty list when there is no
    // such report.
    QStringList printed(int report = 0) const;

    // Members are destroyed from the last to the first, so the engine and the query go before the
    // connection, to which the query was given a raw pointer, and the database goes last.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<DbConnection> connection;
    std::unique_ptr<SqlQuery> items;
    std::unique_ptr<TRDprint> engine;
    // Owned by the engine once setPresenter() has taken it, so the pointer is good only until
    // cleanup() resets the engine.
    ReportRecorder *shown = nullptr;
    // Written by search() and read by print() for the two closing lines.
    ItemSearch::Totals totals;
    // Looked up by the page handler at each call, so a test can replace it after init().
    std::function<QDateTime()> clock;
    // Called with the page number ahead of the header, when set; an exception from it leaves that
    // page without a header.
    std::function<void(int)> beforeHeader;
};

namespace {

const QString Traco(96, QLatin1Char('-'));
const QDateTime PrintTime(QDate(2026, 3, 20), QTime(14, 5, 9));

// One salesperson, one order of 2026-03-10, one product priced in its table.
const char *const OneOrder
    = "insert into cadfunc (codfunc, nome, recebecomissao) values (1, 'Ana', 'S');"
      "insert into cadprod (codprod, descricao, punit) values (10, 'Arroz', 5);"
      "insert into cadcliente (codcli, cliente) values (100, 'Cliente Um');"
      "insert into cadtabprecos (codtab, descricao, padrao) values (1, 'VAREJO', 1);"
      "insert into tabprecositens (codtab, codprod, preco) values (1, 10, 4.5);"
      "insert into pedido values (5000, '2026-03-10', 100, 1, 1, 1, 'S', 'P', null)";

// "page line" of the first text on that page and line whose text is `text`.
QString placeOf(const QStringList &lines, const QString &text, int fromLine = 6)
{
    for (const QString &l : lines) {
        const QStringList f = l.split(QLatin1Char('\t'));
        // The whole text must match, padding included, so a detail's "      5,00" is not taken for
        // a total of "5,00".
        if (f[5] == text && f[1].toInt() >= fromLine)
            return f[0] + QLatin1Char(' ') + f[1];
    }
    // Empty means not found; a test also compares with it to show that a text is absent.
    return QString();
}

} // namespace

void tst_MarginReport::initTestCase()
{
    // print() formats the totals without naming a locale, while the expected texts have Brazilian
    // separators such as "1.000.000,00".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_MarginReport::init()
{
    // The query holds the connection's raw pointer, so it is dropped before the connection, and
    // both before the database they came from is replaced.
    engine.reset();
    items.reset();
    connection.reset();
    // Qt Test calls init() before each data row too, so every row starts from a database without
    // the items of the row before.
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    engine = std::make_unique<TRDprint>(std::make_shared<ReportOwner>());
    auto recorder = std::make_unique<ReportRecorder>();
    shown = recorder.get();
    engine->setPresenter(std::move(recorder));
    clock = [] { return PrintTime; };
    beforeHeader = nullptr;
    // Reads the two functions through `this` when a page begins, not when the handler is set. The
    // hook runs first, so that a throw from it comes before anything of the header is placed.
    engine->OnNewPage = [this](TRDprint &sender, int Pagina) {
        if (beforeHeader)
            beforeHeader(Pagina);
        // The period is fixed here and does not follow the dates given to search().
        MarginReport::placeHeader(
            sender, Pagina, QDate(2026, 3, 10), QDate(2026, 3, 15), clock(), Traco);
    };
}

void tst_MarginReport::cleanup()
{
    engine.reset(); // takes along a report a failed test left open
}

// The small fixture, with item 2 moved to an order of its own: the server
// orders the rows by order number only, so two items of one order could come
// either way round.
void tst_MarginReport::loadFixture()
{
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    // Order 999 keeps the date, customer and salesperson that the default search selects, and
    // sorts ahead of order 1000.
    DB_TRY(db->exec("insert into pedido values (999, '2026-03-10', 100, 1, 1, 1, 'S', 'P', null);"
                    "update pedidoitens set numped = 999 where coditem = 2"));
}

void tst_MarginReport::fillItems(int rows)
{
    DB_TRY(db->exec(OneOrder));
    // MariaDB's sequence tables count down when the end is below the start: seq_1_to_0 would give
    // two rows, 1 and 0, instead of none.
    if (rows > 0) {
        DB_TRY(db->exec(
            QStringLiteral("insert into pedidoitens (coditem, numped, codprod, codfunc, qt, "
                           "punit, ptabela) select seq, 5000, 10, 1, 1, 5, 4.5 from seq_1_to_%1")
                .arg(rows)
                .toLatin1()));
    }
}

void tst_MarginReport::search(QDate first, QDate last)
{
    // Salesperson 1 is the one that OneOrder creates and its items belong to.
    DB_TRY(totals = ItemSearch::run(*items, 1, first, last, ItemSearch::AllOrders));
}

void tst_MarginReport::print()
{
    // The report object lasts for one print only; a report left open stays in the engine, and a
    // later print meets it there.
    MarginReport report(*engine, *items);
    DB_TRY(report.print(Traco,
        { QStringLiteral("VENDA"), DisplayFormat::amount(totals.sales), QStringLiteral("SOBRELA"),
            DisplayFormat::amount(totals.sobrela) }));
}

QStringList tst_MarginReport::printed(int report) const
{
    if (shown->reports.size() <= static_cast<size_t>(report))
        return {};
    return entryLines(*shown->reports[static_cast<size_t>(report)]);
}

void tst_MarginReport::pagination_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("rule"); // page and line
    QTest::addColumn<QString>("sales");
    QTest::addColumn<QString>("sobrela");
    QTest::addColumn<int>("pages");

    QTest::newRow("no rows") << 0 << "1 6"
                             << "1 7"
                             << "1 8" << 1;
    QTest::newRow("80 rows") << 80 << "1 86"
                             << "1 87"
                             << "1 88" << 1;
    QTest::newRow("81 rows") << 81 << "1 87"
                             << "1 88"
                             << "2 6" << 2;
    QTest::newRow("82 rows") << 82 << "1 88"
                             << "2 6"
                             << "2 7" << 2;
    QTest::newRow("83 rows") << 83 << "2 6"
                             << "2 7"
                             << "2 8" << 2;
    QTest::newRow("84 rows") << 84 << "2 7"
                             << "2 8"
                             << "2 9" << 2;
    // 2 x 83 = 166 items fill two pages exactly, so page 3 holds nothing but its header and the
    // closing lines.
    QTest::newRow("166 rows") << 166 << "3 6"
                              << "3 7"
                              << "3 8" << 3;
}

void tst_MarginReport::pagination()
{
    QFETCH(int, rows);
    QFETCH(QString, rule);
    QFETCH(QString, sales);
    QFETCH(QString, sobrela);
    QFETCH(int, pages);

    fillItems(rows);
    search();
    QCOMPARE(items->recordCount(), rows);
    print();
    QCOMPARE(shown->errors, QStringList());
    QVERIFY(!engine->reportOpen());
    const QStringList lines = printed();
    QCOMPARE(shown->reports.at(0)->lastPage(), pages);

    QCOMPARE(placeOf(lines, Traco), rule);
    QCOMPARE(placeOf(lines, QStringLiteral("VENDA")), sales);
    QCOMPARE(placeOf(lines, QStringLiteral("SOBRELA")), sobrela);
    // Each item sells for 5.00, so 80 rows give "400,00". The largest case gives "830,00"; from
    // 200 rows on the text would need a group separator.
    const QString salesTotal = QString(rows == 0 ? "0,00" : QString::number(rows * 5) + ",00");
    QCOMPARE(placeOf(lines, salesTotal), sales);

    // Every page has its header, with the same page count.
    for (int page = 1; page <= pages; ++page) {
        const QString pageLine = QStringLiteral("PÁGINA: %1 de %2").arg(page).arg(pages);
        QCOMPARE(placeOf(lines, pageLine, 1), QStringLiteral("%1 3").arg(page));
        QCOMPARE(placeOf(lines, Traco, 5), QStringLiteral("1 5"));
    }
    // One order number per item row, in the rows' order.
    QCOMPARE(
        lines.filter(QRegularExpression(QStringLiteral("\t1\tcomp17\tL\t5000$"))).size(), rows);
    // The walk leaves the result set past its last row, on the last row.
    QVERIFY(items->eof());
    // With no rows this expects -1.
    QCOMPARE(items->currentRow(), rows - 1);
}

void tst_MarginReport::detailLine_data()
{
    // The SQL values come as qt, punit, ptabela, but the printed columns have ptabela before
    // punit. SOBRELA is qt x (punit - ptabela): 2.5 x (3 - 1) gives 5,00.
    QTest::addColumn<QString>("cliente");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QString>("values"); // qt, punit, ptabela as SQL
    QTest::addColumn<QStringList>(
        "texts"); // cliente, descricao, then "column|text" of qt, ptabela, punit, SOBRELA

    // A customer name keeps 20 characters and a product name 30, an accented letter counting as
    // one.
    QTest::newRow("names of 20 and 30 whole")
        << "Salão Beleza Pura Ltd"
        << "Condicionador Reparação 300 ml"
        << "1, 5, 4.5"
        << QStringList { "Salão Beleza Pura Lt", "Condicionador Reparação 300 ml", "64|         1",
               "71|      4,50", "79|      5,00", "89|      0,50" };
    QTest::newRow("names of 21 and 31 cut")
        << "Salão Beleza Pura Ltda"
        << "Condicionador Reparação 300 mlX"
        << "2.5, 3, 1"
        << QStringList { "Salão Beleza Pura Lt", "Condicionador Reparação 300 ml", "64|       2,5",
               "71|      1,00", "79|      3,00", "89|      5,00" };
    // Numbers are padded to 10 characters. Up to 11 the column stays put; each character beyond
    // that moves the start one column left: SOBRELA begins at 89 with 11 characters, 88 with 12
    // and 87 with 13.
    QTest::newRow("10 and 11 characters")
        << "Ana"
        << "Arroz"
        << "1, 0, 100000"
        << QStringList { "Ana", "Arroz", "64|         1", "71|100.000,00", "79|      0,00",
               "89|-100.000,00" };
    QTest::newRow("12 characters") << "Ana"
                                   << "Arroz"
                                   << "1, 1000000, 0"
                                   << QStringList { "Ana", "Arroz", "64|         1",
                                          "71|      0,00", "78|1.000.000,00", "88|1.000.000,00" };
    QTest::newRow("13 characters") << "Ana"
                                   << "Arroz"
                                   << "2, 0, 1000000"
                                   << QStringList { "Ana", "Arroz", "64|         2",
                                          "70|1.000.000,00", "79|      0,00", "87|-2.000.000,00" };
    // A null quantity prints as blanks, while null prices count as zero and print 0,00.
    QTest::newRow("nulls") << "Ana"
                           << "Arroz"
                           << "null, null, null"
                           << QStringList { "Ana", "Arroz", "64|          ", "71|      0,00",
                                  "79|      0,00", "89|      0,00" };
    // The result comes from the unrounded prices: 0.333 x (7.5 - 7.006) = 0.1645, printed 0,16.
    // The quantity keeps its three decimals.
    QTest::newRow("decimals of the quantity")
        << "Ana"
        << "Arroz"
        << "0.333, 7.5, 7.006"
        << QStringList { "Ana", "Arroz", "64|     0,333", "71|      7,01", "79|      7,50",
               "89|      0,16" };
}

void tst_MarginReport::detailLine()
{
    QFETCH(QString, cliente);
    QFETCH(QString, descricao);
    QFETCH(QString, values);
    QFETCH(QStringList, texts);

    // Creates the order and its master rows only; the single item follows with the values under
    // test.
    fillItems(0);
    DB_TRY(db->exec(
        QStringLiteral("update cadcliente set cliente = '%1';"
                       "update cadprod set descricao = '%2';"
                       "insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit,"
                       " ptabela) values (1, 5000, 10, 1, %3)")
            .arg(cliente, descricao, values)
            .toUtf8()));
    search();
    print();
    const QStringList line = printed().filter(QRegularExpression(QStringLiteral("^1\t6\t")));
    // Lists are compared in order, so the fields must come out by ascending column. The first five
    // are left-aligned, the four numbers right-aligned.
    QStringList expected = { "1\t6\t1\tcomp17\tL\t5000", "1\t6\t8\tcomp17\tL\t10/03/2026",
        "1\t6\t16\tcomp17\tL\t" + texts[0], "1\t6\t35\tcomp17\tL\t10",
        "1\t6\t44\tcomp17\tL\t" + texts[1] };
    for (int i = 2; i < 6; ++i) {
        const QStringList f = texts[i].split(QLatin1Char('|'));
        expected << QStringLiteral("1\t6\t%1\tcomp17\tR\t%2").arg(f[0], f[1]);
    }
    QCOMPARE(line, expected);
}

// The whole report of the small fixture, header included, against the file
// kept in tests/data. SOBRELA_UPDATE_REFERENCE=1 writes the file anew.
void tst_MarginReport::fixtureReportMatchesReference()
{
    loadFixture();
    search();
    QCOMPARE(items->recordCount(), 4);
    print();
    const QByteArray got = printed().join(QLatin1Char('\n')).toUtf8() + '\n';
    const QString referencePath
        = QStringLiteral(SOBRELA_SOURCE_DIR "/tests/data/margin_report_fixture.txt");
    // Unset, zero or a text that is no number reads as 0 and leaves the file alone.
    if (qEnvironmentVariableIntValue("SOBRELA_UPDATE_REFERENCE")) {
        // The file is closed at the end of this block, so the read below sees what was written and
        // an updating run still compares.
        QFile out(referencePath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(got);
        qInfo("wrote %s", qPrintable(referencePath));
    }
    QFile reference(referencePath);
    QVERIFY2(reference.open(QIODevice::ReadOnly), qPrintable(referencePath));
    QCOMPARE(QString::fromUtf8(got), QString::fromUtf8(reference.readAll()));
}

void tst_MarginReport::pageLineAndPrintTimePerPage()
{
    // 9 x 83 + 1 = 748 items: nine full pages and one item on the tenth, with the totals below it.
    fillItems(83 * 9 + 1); // ten pages
    // Wider than the header's period on purpose: the header must still show the dates its handler
    // passes.
    search(QDate(2026, 3, 1), QDate(2026, 3, 31));
    int calls = 0;
    // Each call gives a time one second later, so the tenth page shows 14:05:18 only if the clock
    // was asked once per page. The reference to the local counter ends with this test; init() puts
    // the fixed clock back.
    clock = [&calls] { return PrintTime.addSecs(calls++); };
    print();
    const QStringList lines = printed();
    QCOMPARE(shown->reports.at(0)->lastPage(), 10);
    const QStringList pageLines = lines.filter(QStringLiteral("PÁGINA: "));
    QCOMPARE(pageLines.size(), 10);
    // Right alignment keeps the end in place: 15 characters from column 85 and 16 from column 84
    // stop at the same point.
    QCOMPARE(pageLines[8], QStringLiteral("9\t3\t85\tcomp20\tR\tPÁGINA: 9 de 10"));
    QCOMPARE(pageLines[9], QStringLiteral("10\t3\t84\tcomp20\tR\tPÁGINA: 10 de 10"));
    // The period as the window gives it, every page; the time each page began.
    QCOMPARE(
        lines.filter(QStringLiteral("\t2\t37\tcomp17\tC\tPERÍODO: 10/03/2026 A 15/03/2026")).size(),
        10);
    const QStringList times = lines.filter(QStringLiteral("IMPRESSO EM: "));
    QCOMPARE(
        times.first(), QStringLiteral("1\t2\t77\tcomp20\tR\tIMPRESSO EM: 20/03/2026 14:05:09"));
    QCOMPARE(
        times.last(), QStringLiteral("10\t2\t77\tcomp20\tR\tIMPRESSO EM: 20/03/2026 14:05:18"));
}

// A report that failed between Abrir and Fechar stays open; the next print
// operation is refused twice by Abrir, places its lines into the open report
// from line 6 of its current page on, shows all of it and leaves the engine
// clean for the one after.
void tst_MarginReport::secondAbrirAfterAFailedReport()
{
    // 83 items fill page 1; the 84th needs page 2, whose header is the one made to fail.
    fillItems(90);
    search();
    beforeHeader = [](int Pagina) {
        if (Pagina == 2)
            throw Error(QStringLiteral("falhou no cabeçalho"));
    };
    MarginReport failing(*engine, *items);
    const MarginReport::Totals anyTotals { "VENDA", "1", "SOBRELA", "2" };
    QVERIFY_THROWS_EXCEPTION(Error, failing.print(Traco, anyTotals));
    QVERIFY(engine->reportOpen());
    // The page number has already moved on when the handler runs, so the failed page is the
    // current one.
    QCOMPARE(engine->currentPage(), 2);
    QVERIFY(shown->reports.empty());

    beforeHeader = nullptr;
    search();
    print();
    QCOMPARE(shown->errors, QStringList({ TRDprint::erroJaAberto(), TRDprint::erroJaAberto() }));
    QVERIFY(!engine->reportOpen());
    QStringList lines = printed();
    QCOMPARE(shown->reports.at(0)->lastPage(), 3);
    // Page 1 of the failed operation, then this one's 90 items from page 2,
    // line 6 (no header there: it failed), then page 3 with its header.
    QCOMPARE(placeOf(lines, QStringLiteral("PÁGINA: 1 de 3"), 1), QStringLiteral("1 3"));
    QCOMPARE(placeOf(lines, QStringLiteral("PÁGINA: 2 de 3"), 1), QString());
    QCOMPARE(placeOf(lines, QStringLiteral("PÁGINA: 3 de 3"), 1), QStringLiteral("3 3"));
    // Exactly one order number on this line shows that the failed operation had placed no item on
    // page 2.
    QCOMPARE(
        lines.filter(QRegularExpression(QStringLiteral("^2\t6\t1\tcomp17\tL\t5000$"))).size(), 1);
    QCOMPARE(placeOf(lines, Traco), QStringLiteral("3 13"));
    QCOMPARE(placeOf(lines, QStringLiteral("SOBRELA")), QStringLiteral("3 15"));

    shown->errors.clear();
    search();
    print();
    QCOMPARE(shown->errors, QStringList());
    // The same 90 items now start on page 1 and need two pages; three would mean that something of
    // the earlier report was carried over.
    QCOMPARE(shown->reports.at(1)->lastPage(), 2);
    QCOMPARE(placeOf(printed(1), QStringLiteral("PÁGINA: 1 de 2"), 1), QStringLiteral("1 3"));
}

void tst_MarginReport::commandLine()
{
    SKIP_UNLESS_LINUX_TOOLS("pdftotext");
    loadFixture();
    // The program reads its settings beside its executable.
    const QString cli = db->settingsDir() + QStringLiteral("/sobrela-cli");
    // A copy in the settings directory makes the program use this test's database.
    QVERIFY(QFile::copy(QStringLiteral(SOBRELA_CLI), cli));
    QFile::setPermissions(cli, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG and would hide the Brazilian setting below.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    // Returns the exit code, or -1 when the program does not finish within a minute, which matches
    // no code expected below.
    auto run = [&](const QStringList &args, QByteArray *out = nullptr, QByteArray *err = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(cli, args);
        if (!p.waitForFinished(60000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        if (err)
            *err = p.readAllStandardError();
        return p.exitCode();
    };
    // The same salesperson and period as search() uses by default, so the reference file applies
    // here too.
    const QStringList selection
        = { "report", "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15" };
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QByteArray out, err;
    QCOMPARE(run(selection + QStringList { "--entradas", "-", "--pdf", pdf }, &out, &err), 0);

    // The same texts as the reference, but for the print time.
    QFile reference(QFINDTESTDATA("data/margin_report_fixture.txt"));
    QVERIFY(reference.open(QIODevice::ReadOnly));
    // The dot stops at a line end, so only the rest of the time's own entry is dropped.
    const QRegularExpression printTime(QStringLiteral("IMPRESSO EM: .*"));
    const QString expected
        = QString::fromUtf8(reference.readAll()).replace(printTime, "IMPRESSO EM:");
    QCOMPARE(QString::fromUtf8(out).replace(printTime, "IMPRESSO EM:"), expected);

    QProcess text;
    text.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QVERIFY(text.waitForFinished());
    const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so one of them means one page.
    QCOMPARE(pdfText.count(QLatin1Char('\f')), 1);
    QVERIFY2(pdfText.contains(QStringLiteral("PÁGINA: 1 de 1")), qPrintable(pdfText));
    // The layout mode pads columns with a varying number of blanks, hence " +" between the fields.
    QVERIFY2(pdfText.contains(QRegularExpression(
                 QStringLiteral("1000 +10/03/2026 +Cliente Um +10 +Arroz +2 +4,50"))),
        qPrintable(pdfText));

    // Errors as the search gives them.
    QCOMPARE(run(selection + QStringList { "--pdf" }, nullptr, &err), 1);
    QVERIFY2(err.contains("missing value for --pdf"), err.constData());
    // The table stays renamed for the next run as well. That run expects 2 and not 1, so the lack
    // of settings has to show before the table is missed.
    DB_TRY(db->exec("rename table pedido to pedido_old"));
    QCOMPARE(run(selection, nullptr, &err), 1);
    QVERIFY2(err.contains("pedido' doesn't exist."), err.constData());
    QFile::remove(db->settingsDir() + QStringLiteral("/sys.txt"));
    QCOMPARE(run(selection, nullptr, &err), 2);
}

SOBRELA_TEST_MAIN(tst_MarginReport)
#include "tst_marginreport.moc"
