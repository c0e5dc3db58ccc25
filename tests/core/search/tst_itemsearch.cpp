/*
 * Checks the item search end to end against a real test database: the SQL it builds, the rows and
 * order it returns, the two totals, and the state it leaves behind after an error. Before each
 * test or data row a fixture is loaded into a new database and the query's fields are declared, so
 * a test may alter tables or prices without affecting the next. The tests then search through one
 * shared helper and inspect the same query object afterwards, because its current row and open
 * state are part of what is checked.
 */
#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// The item search against a small fixture: what it lists, in which order,
// the totals, and how it fails.
class tst_ItemSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void statementText_data();
    void statementText();
    void listsAndTotals_data();
    void listsAndTotals();
    void cellsAndNulls();
    void productListedTwiceCountsTwice();
    void totalsRoundEachAddition();
    void typeMismatchLeavesTheResultClosed();
    void overflowStopsOnTheRow();

private:
    QList<qint64> search(QDate first, QDate last, int filter, ItemSearch::Totals *totals = nullptr);

    // Declaration order matters: members are destroyed in reverse, so the query goes before the
    // connection it points to, and the connection before its database.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<DbConnection> connection;
    std::unique_ptr<SqlQuery> items;
};

void tst_ItemSearch::initTestCase()
{
    // The expected texts are Brazilian: decimal comma, and dates with the day first.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Qt Test calls this before every test function and again for every data row.
void tst_ItemSearch::init()
{
    // The query holds a raw pointer to the connection, so it has to go first; both are released
    // before the database under them is replaced.
    items.reset();
    connection.reset();
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    // The types are fixed before any search opens the query; typeMismatchLeavesTheResultClosed
    // depends on a column then arriving with another type.
    ItemRow::declareFields(*items);
}

// Runs the search and returns the item codes in listed order. If the run throws, the error passes
// to the caller and totals stays untouched, so callers wrap it in DB_TRY or catch the error
// themselves.
QList<qint64> tst_ItemSearch::search(
    QDate first, QDate last, int filter, ItemSearch::Totals *totals)
{
    // Ana (1), the fixture's first salesperson by name.
    const ItemSearch::Totals t = ItemSearch::run(*items, 1, first, last, filter);
    if (totals)
        *totals = t;
    QList<qint64> codes;
    const SqlField coditem = items->fieldByName(QStringLiteral("coditem"));
    // Cells are read by row index, which leaves the current row where the run put it;
    // listsAndTotals checks that position afterwards.
    for (int row = 0; row < items->recordCount(); ++row)
        codes << coditem.largeIntAt(row);
    return codes;
}

void tst_ItemSearch::statementText_data()
{
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("line12");
    QTest::newRow("all orders") << 0 << QString();
    QTest::newRow("invoiced") << 1 << QStringLiteral("and pedido.dtfatura is not null");
    QTest::newRow("not invoiced") << 2 << QStringLiteral("and pedido.dtfatura is null");
    // Values outside 1 and 2, such as -1 when nothing is selected, give the same statement as 0
    // instead of an error.
    QTest::newRow("no selection") << -1 << QString();
    QTest::newRow("out of range") << 3 << QString();
}

void tst_ItemSearch::statementText()
{
    QFETCH(int, filter);
    QFETCH(QString, line12);
    QStringList expected = {
        "select tabprecositens.preco, pedido.dtpedido, pedido.CodForma, pedido.numped, "
        "cadcliente.codcli,cadcliente.cliente, pedidoitens.coditem, pedido.codtab, "
        "pedidoitens.codprod, cadprod.descricao, pedidoitens.qt, pedidoitens.ptabela,",
        " pedidoitens.punit , pedidoitens.qt*(pedidoitens.punit-pedidoitens.ptabela) "
        "SOBRELA,cadtabprecos.descricao tabela,",
        "cadformapagamento.descricao prazo, cadformapagamento.acrescimo",
        "from tabprecositens,pedidoitens, cadprod , cadcliente,pedido",
        "left join cadtabprecos on cadtabprecos.codtab=pedido.codtab",
        "left join cadformapagamento on cadformapagamento.codforma=pedido.codforma",
        "where pedidoitens.codfunc=:cod",
        "and pedidoitens.codprod = cadprod.codprod",
        "and pedido.codcli=cadcliente.codcli",
        "and pedidoitens.numped = pedido.numped",
        "and tabprecositens.CodTab = pedido.CodTab",
        "and tabprecositens.codprod = cadprod.codprod",
        "and pedido.estatistica='S'",
        "and pedido.dtpedido between :d1 and :d2",
        "and pedido.tipopedido not in ('T','B','O','X')",
        "order by pedido.numped, pedidoitens.coditem;",
    };
    // Index 11 is the twelfth line, between the CodTab and codprod conditions on tabprecositens.
    // The other lines are the same for every filter.
    if (!line12.isEmpty())
        expected.insert(11, line12);
    QCOMPARE(ItemSearch::statement(filter), expected);
}

void tst_ItemSearch::listsAndTotals_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QList<qint64>>("codes");
    QTest::addColumn<QString>("sales");
    QTest::addColumn<QString>("sobrela");
    const QDate d10(2026, 3, 10), d15(2026, 3, 15);
    // The invoiced and not invoiced rows below split this one: 15,00 + 29,25 = 44,25 and 1,50 +
    // 1,75 = 3,25.
    QTest::newRow("all, both ends included")
        << d10 << d15 << 0 << QList<qint64> { 1, 2, 3, 4 } << "44,25"
        << "3,25";
    QTest::newRow("invoiced") << d10 << d15 << 1 << QList<qint64> { 3 } << "15,00"
                              << "1,50";
    QTest::newRow("not invoiced") << d10 << d15 << 2 << QList<qint64> { 1, 2, 4 } << "29,25"
                                  << "1,75";
    QTest::newRow("one day") << d15 << d15 << 0 << QList<qint64> { 4 } << "11,25"
                             << "0,75";
    // The dates are not swapped: "between" with the later date first matches nothing, and the
    // totals come out as zero.
    QTest::newRow("reversed period") << d15 << d10 << 0 << QList<qint64> {} << "0,00"
                                     << "0,00";
}

void tst_ItemSearch::listsAndTotals()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, filter);
    QFETCH(QList<qint64>, codes);
    QFETCH(QString, sales);
    QFETCH(QString, sobrela);
    ItemSearch::Totals totals;
    QList<qint64> found;
    DB_TRY(found = search(first, last, filter, &totals));
    // By order number, then item code.
    QCOMPARE(found, codes);
    QCOMPARE(DisplayFormat::amount(totals.sales), sales);
    QCOMPARE(DisplayFormat::amount(totals.sobrela), sobrela);
    // Record numbers start at 1, so a finished search stands on its first row; 0 means there are
    // no rows. The query stays open even then.
    QCOMPARE(items->recNo(), codes.isEmpty() ? 0 : 1);
    QVERIFY(items->isActive());
}

void tst_ItemSearch::cellsAndNulls()
{
    DB_TRY(search(QDate(2026, 3, 10), QDate(2026, 3, 15), 0));
    QVERIFY(items->locate(QStringLiteral("coditem"), 2));
    auto text = [this](const char *name) {
        return items->fieldByName(QString::fromLatin1(name)).displayText();
    };
    QCOMPARE(text("ptabela"), QString()); // null table price
    // SQL arithmetic with a null gives null, so without a table price the difference is empty too,
    // not zero.
    QCOMPARE(text("SOBRELA"), QString());
    QCOMPARE(text("preco"), QStringLiteral("7,00"));
    QCOMPARE(text("punit"), QStringLiteral("8,00"));
    QCOMPARE(text("dtpedido"), QStringLiteral("10/03/2026"));
    QCOMPARE(text("descricao"), QStringLiteral("Feijão"));
    // A stored surcharge of zero is shown as such, unlike the empty text of a missing payment form
    // below.
    QCOMPARE(text("acrescimo"), QStringLiteral("0,00 %"));
    QCOMPARE(text("tabela"), QStringLiteral("VAREJO"));
    QVERIFY(items->locate(QStringLiteral("coditem"), 4));
    // An order whose payment form has no row still lists, with empty term and surcharge.
    QCOMPARE(text("prazo"), QString());
    QCOMPARE(text("acrescimo"), QString());
    QCOMPARE(text("qt"), QStringLiteral("1,5"));
    // 1.5 units at 0.50 above the table price.
    QCOMPARE(text("SOBRELA"), QStringLiteral("0,75"));
    QVERIFY(items->locate(QStringLiteral("coditem"), 3));
    QCOMPARE(text("acrescimo"), QStringLiteral("2,50 %"));
}

// The statement joins tabprecositens by table and product, so a second price row for product 10
// doubles the items that use it, 1 and 3. Their amounts are added again: sales rise by 10,00 +
// 15,00 to 69,25, and the difference by 1,00 + 1,50 to 5,75.
void tst_ItemSearch::productListedTwiceCountsTwice()
{
    DB_TRY(db->exec("insert into tabprecositens (codtab, codprod, preco) values (1, 10, 4.60)"));
    QList<qint64> found;
    ItemSearch::Totals totals;
    DB_TRY(found = search(QDate(2026, 3, 10), QDate(2026, 3, 15), 0, &totals));
    QCOMPARE(found, (QList<qint64> { 1, 1, 2, 3, 3, 4 }));
    QCOMPARE(DisplayFormat::amount(totals.sales), QStringLiteral("69,25"));
    QCOMPARE(DisplayFormat::amount(totals.sobrela), QStringLiteral("5,75"));
}

// Totals count ten-thousandths. The column gets five decimals so that the server keeps 0.03125,
// and these values are exact in binary, so they are true halves. Rounding halves up would give
// 0.0313 + 0.0313 + 0.0938 = 0.1564 instead of 0.1562. With ptabela at 0 both totals are equal.
void tst_ItemSearch::totalsRoundEachAddition()
{
    DB_TRY(db->exec(
        "alter table pedidoitens modify punit decimal(15,5);"
        "update pedidoitens set qt = 1, punit = 0.03125, ptabela = 0 where coditem in (1, 2);"
        "update pedidoitens set qt = 1, punit = 0.09375, ptabela = 0 where coditem = 3"));
    ItemSearch::Totals totals;
    // Ending on the 11th leaves out item 4, ordered on the 15th.
    DB_TRY(search(QDate(2026, 3, 10), QDate(2026, 3, 11), 0, &totals));
    // 0.0312 + 0.0312 (each half to even) + 0.0938
    QCOMPARE(totals.sales.count(), qint64(624 + 938));
    QCOMPARE(totals.sobrela.count(), qint64(624 + 938));
}

// A column whose type differs from the declared field makes the search throw, and the query must
// not be left open with it.
void tst_ItemSearch::typeMismatchLeavesTheResultClosed()
{
    DB_TRY(db->exec("alter table pedido modify codtab bigint"));
    try {
        search(QDate(2026, 3, 10), QDate(2026, 3, 15), 0);
        QFAIL("a 64-bit codtab was read as 32-bit");
    } catch (const Error &e) {
        QCOMPARE(e.message(),
            QStringLiteral(
                "Type mismatch for field 'codtab', expecting: Integer actual: LargeInt"));
    }
    QVERIFY(!items->isActive());
}

// Here the rows are already fetched and the error comes from adding them up, so the query stays
// open on the offending row. Item 3 amounts to 10^11 × 10^11 = 10^22, far beyond a 64-bit count of
// ten-thousandths, which ends near 9.2 × 10^14.
void tst_ItemSearch::overflowStopsOnTheRow()
{
    DB_TRY(db->exec(
        "alter table pedidoitens modify qt decimal(20,3), modify punit decimal(20,4);"
        "update pedidoitens set qt = 100000000000, punit = 100000000000 where coditem = 3"));
    try {
        search(QDate(2026, 3, 10), QDate(2026, 3, 15), 0);
        QFAIL("no overflow");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid floating point operation"));
    }
    QVERIFY(items->isActive());
    QCOMPARE(items->fieldByName(QStringLiteral("coditem")).asLargeInt(), 3);
}

SOBRELA_TEST_GUILESS_MAIN(tst_ItemSearch)
#include "tst_itemsearch.moc"
