/*
 * Runs the price correction against a test database and checks both what it reports and what it
 * leaves in pedidoitens. list() first fills the query with the items of a period; the correction
 * then walks that query and writes through the same connection. Three functions given to run()
 * steer it: whether only zero prices are corrected, what to do with each reported row, and whether
 * to go on. The order of updates is read from the table upd_log over the admin connection, and
 * ptabela() reads a single stored price.
 */
#include "core/data/DbError.h"
#include "core/data/SqlQuery.h"
#include "core/prices/PriceCorrection.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// The table-price correction without a window: the rounding, where a price
// comes from, which items a run corrects, how it reports progress and what a
// server error leaves behind.
class tst_PriceCorrection : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void newPrice_data();
    void newPrice();
    void statementsAsSent();
    void storedPrice_data();
    void storedPrice();
    void whichItems_data();
    void whichItems();
    void boxReadAfreshForEachItem();
    void progress_data();
    void progress();
    void serverErrorAtKthItem_data();
    void serverErrorAtKthItem();
    void wideItemCodeChangesNoOtherItem();

private:
    // Must run before a correction, which works on the rows this leaves in `items`.
    void list(QDate first = QDate(2026, 3, 10), QDate last = QDate(2026, 3, 15));
    // Item codes in the order of the result set, the order in which a run goes through them.
    QList<qint64> listedCodes() const;
    // Codes of the items updated so far, oldest first; an item updated twice appears twice.
    QList<qint64> updatedCodes();
    double ptabela(qint64 coditem);

    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<DbConnection> connection;
    std::unique_ptr<SqlQuery> items;
};

namespace {

QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QString::fromLatin1("data/") + QString::fromLatin1(name)));
    // Stops the whole program, since without its tables no test here could mean anything.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

QString exact(double value)
{
    // QCOMPARE allows doubles a small relative difference. With 17 significant digits two
    // different doubles give different texts, so comparing the texts is strict.
    return QString::number(value, 'g', 17);
}

} // namespace

void tst_PriceCorrection::initTestCase()
{
    // Same default as in the margin report tests, whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_PriceCorrection::init()
{
    // The query goes before the connection it points to, and both before the database is replaced.
    // This runs for every data row, so no correction carries over to the next one.
    items.reset();
    connection.reset();
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    DB_TRY(db->exec(fixture("items_fixture.sql")));
    DB_TRY(db->exec(fixture("prices_fixture.sql")));
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
}

void tst_PriceCorrection::list(QDate first, QDate last)
{
    DB_TRY(ItemSearch::run(*items, 1, first, last, ItemSearch::AllOrders));
}

QList<qint64> tst_PriceCorrection::listedCodes() const
{
    QList<qint64> codes;
    // The field is looked up once and then read by row number, so the query's current row is not
    // stepped along.
    const SqlField coditem = items->fieldByName(QStringLiteral("coditem"));
    for (int row = 0; row < items->recordCount(); ++row)
        codes << coditem.largeIntAt(row);
    return codes;
}

QList<qint64> tst_PriceCorrection::updatedCodes()
{
    QList<qint64> codes;
    SqlQuery log(&db->admin(), QStringLiteral("log"));
    // The order by n is what makes this a sequence: tests compare it with the listed order.
    log.setSql({ QStringLiteral("select coditem from upd_log order by n") });
    try {
        log.open();
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    for (int row = 0; row < log.recordCount(); ++row)
        codes << log.field(0).largeIntAt(row);
    return codes;
}

double tst_PriceCorrection::ptabela(qint64 coditem)
{
    try {
        return db->value(
            QStringLiteral("select ptabela from pedidoitens where coditem=%1").arg(coditem));
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    // Returned after the failure is recorded; no test expects a price of -1.
    return -1;
}

void tst_PriceCorrection::newPrice_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("surcharge");
    QTest::addColumn<double>("expected");
    // 10.00 x 1.0125 = 10.125, a tie that goes to the even cent, 10.12. This differs from the
    // display form, which takes 0.125 to 0,13.
    QTest::newRow("10.00 + 1.25 %: half to even") << 10.00 << 1.25 << 10.12;
    QTest::newRow("10.00 + 2.5 %") << 10.00 << 2.5 << 10.25;
    QTest::newRow("0.125: half to even, down") << 0.125 << 0.0 << 0.12;
    QTest::newRow("0.375: half to even, up") << 0.375 << 0.0 << 0.38;
    // 19.90 x 1.075 = 21.3925, no tie, so 21.39.
    QTest::newRow("19.90 + 7.5 %") << 19.90 << 7.5 << 21.39;
    // Not a tie: the double for 1.005 is slightly below it, and that for 12.345 slightly above.
    QTest::newRow("1.005 held below the half") << 1.005 << 0.0 << 1.00;
    QTest::newRow("12.345 held above the half") << 12.345 << 0.0 << 12.35;
    QTest::newRow("no price") << 0.0 << 2.5 << 0.0;
}

void tst_PriceCorrection::newPrice()
{
    QFETCH(double, price);
    QFETCH(double, surcharge);
    QFETCH(double, expected);
    // The surcharge goes in as Money, a percentage with four exact decimals, while the price stays
    // a double.
    QCOMPARE(
        exact(PriceCorrection::newPrice(price, Money::fromDouble(surcharge))), exact(expected));
}

void tst_PriceCorrection::statementsAsSent()
{
    // The texts are compared piece by piece, so letter case and the leading blanks of some lines
    // count as well.
    QCOMPARE(PriceCorrection::surchargeStatement(),
        (QStringList { "select Acrescimo from cadformapagamento", "where CodForma=:codForma" }));
    QCOMPARE(PriceCorrection::datedPriceStatement(),
        (QStringList {
            "select IF(cadtabprecos.padrao<>0, variacaopreco.preco, cadprod.punit ) PRECO",
            "from variacaopreco, cadtabprecos, cadprod", "where cadtabprecos.codtab=:codtab",
            "and cadprod.codprod=:codprod", "AND variacaopreco.CodTab = cadtabprecos.CodTab",
            "and variacaopreco.codprod = cadprod.codprod", "and variacaopreco.dtpreco=:dtpreco" }));
    QCOMPARE(PriceCorrection::standingPriceStatement(),
        (QStringList {
            "select IF(cadtabprecos.padrao<>0, tabprecositens.preco, cadprod.punit ) PRECO",
            " from tabprecositens, cadtabprecos, cadprod", " where cadtabprecos.codtab=:codtab",
            " and cadprod.codprod=:codprod", " AND tabprecositens.CodTab = cadtabprecos.CodTab",
            " and tabprecositens.codprod = cadprod.codprod" }));
    // `<=>` also matches null with null. The price is written only while it still equals
    // :esperado, or, with :zerada set, while it is null or zero; a row that meets neither is left
    // as it is.
    QCOMPARE(PriceStore::updateStatement(),
        (QStringList { "update pedidoitens set ptabela=:ptabela", "where coditem=:cod",
            "and (ptabela <=> :esperado or (:zerada <> 0 and coalesce(ptabela, 0) = 0))" }));
}

// Item 1: order 1000 of 2026-03-10, price table 1 (standing price 4.50 for
// product 10), payment form 1 (0 %).
void tst_PriceCorrection::storedPrice_data()
{
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<double>("expected");
    // The surcharge expected in the item report, as a Money count: 2.5 % is 25000.
    QTest::addColumn<qint64>("perAcresimo");
    QTest::newRow("standing price") << QByteArray() << 4.50 << qint64(0);
    QTest::newRow("table 0's dated price over the standing one")
        << QByteArray("insert into variacaopreco values (0, 10, '2026-03-10', 4.80)") << 4.80
        << qint64(0);
    // The order's own table wins over table 0 when both have a price for the day: 4.90, not 4.80.
    QTest::newRow("own dated price over table 0's") << QByteArray(
        "insert into variacaopreco values (0, 10, '2026-03-10', 4.80),"
        " (1, 10, '2026-03-10', 4.90)") << 4.90 << qint64(0);
    // The rows lie one day after and one day before the order, so neither applies and the standing
    // 4.50 is used.
    QTest::newRow("another day is never used") << QByteArray(
        "insert into variacaopreco values (1, 10, '2026-03-11', 9.99),"
        " (0, 10, '2026-03-09', 8.88)") << 4.50 << qint64(0);
    QTest::newRow("padrao 0: the product's punit plus the surcharge")
        << QByteArray("update pedido set codtab = 2, codforma = 2 where numped = 1000") << 5.12
        << qint64(25000); // 5.00 x 1.025 = 5.125, half to even
    // The dated row is found, but the statement's IF takes cadprod.punit when padrao is 0, so the
    // 1.00 in that row is not used.
    QTest::newRow("table 0 with padrao 0 dated: the product's punit")
        << QByteArray("update cadtabprecos set padrao = 0 where codtab = 0;"
                      "insert into variacaopreco values (0, 10, '2026-03-10', 1.00)")
        << 5.00 << qint64(0);
    // In SQL null <> 0 is null, and IF then takes its last argument, the product's punit.
    QTest::newRow("padrao null counts as 0")
        << QByteArray("update cadtabprecos set padrao = null where codtab = 1") << 5.00
        << qint64(0);
    // The joins find no row without the price table, which counts as a price of 0. The item is
    // still updated, to 0.
    QTest::newRow("price table without its row: no price")
        << QByteArray("delete from cadtabprecos where codtab = 1") << 0.0 << qint64(0);
    // 4.50 x 1.025 = 4.6125, stored as 4.61.
    QTest::newRow("surcharge 2.5 %")
        << QByteArray("update pedido set codforma = 2 where numped = 1000") << 4.61
        << qint64(25000);
    QTest::newRow("null surcharge")
        << QByteArray("update cadformapagamento set acrescimo = null where codforma = 1") << 4.50
        << qint64(0);
    QTest::newRow("payment form without its row")
        << QByteArray("update pedido set codforma = 9 where numped = 1000") << 4.50 << qint64(0);
    QTest::newRow("order without a payment form")
        << QByteArray("update pedido set codforma = null where numped = 1000") << 4.50 << qint64(0);
    // An empty text would compare equal to form 0 on the server.
    QTest::newRow("order without a payment form, and a form 0 with surcharge") << QByteArray(
        "insert into cadformapagamento values (0, 'ZERO', 10);"
        "update pedido set codforma = null where numped = 1000") << 4.50 << qint64(0);
}

void tst_PriceCorrection::storedPrice()
{
    QFETCH(QByteArray, setup);
    QFETCH(double, expected);
    QFETCH(qint64, perAcresimo);
    // Applied before the listing, so that the listed rows already carry the changed order.
    if (!setup.isEmpty())
        DB_TRY(db->exec(setup));
    list();
    QVERIFY(items->locate(QStringLiteral("coditem"), 1));
    PriceCorrection correction(connection.get());
    std::optional<double> surcharge;
    // The optional stays empty if the report is never called, which the check further down would
    // show.
    correction.setItemReport([&](const PriceJournal::Item &item) { surcharge = item.surcharge; });
    std::optional<double> stored;
    DB_TRY(stored = correction.correctRow(*items, items->currentRow()));
    // An empty result would mean that no price came back for the row.
    QVERIFY(stored);
    QCOMPARE(exact(*stored), exact(expected));
    QVERIFY(surcharge);
    QCOMPARE(Money::fromDouble(*surcharge).count(), perAcresimo);
    // Reads the table again, so the returned price is also shown to be the one stored.
    QCOMPARE(exact(ptabela(1)), exact(expected));
    QCOMPARE(updatedCodes(), QList<qint64> { 1 });
}

void tst_PriceCorrection::whichItems_data()
{
    QTest::addColumn<bool>("onlyZero");
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QList<qint64>>("updated");
    // Item 11 holds 0.01, close to zero but a price, so a ticked run passes over it.
    QTest::newRow("ticked: zero and null, not 0.01")
        << true << QByteArray() << QList<qint64> { 2, 10 };
    QTest::newRow("not ticked: every item")
        << false << QByteArray() << QList<qint64> { 1, 2, 3, 4, 10, 11, 12 };
    // A second price row for product 10 in table 1 doubles items 1, 3 and 12 in the listing; the
    // run works by listed row and does not drop repeats.
    QTest::newRow("not ticked: an item listed twice is updated twice")
        << false
        << QByteArray("insert into tabprecositens (codtab, codprod, preco) values (1, 10, 4.50)")
        << QList<qint64> { 1, 1, 2, 3, 3, 4, 10, 11, 12, 12 };
}

void tst_PriceCorrection::whichItems()
{
    QFETCH(bool, onlyZero);
    QFETCH(QByteArray, setup);
    QFETCH(QList<qint64>, updated);
    if (!setup.isEmpty())
        DB_TRY(db->exec(setup));
    list();
    PriceCorrection correction(connection.get());
    DB_TRY(correction.run(
        *items, [onlyZero] { return onlyZero; }, [](int) {}, [] { return true; }));
    QList<qint64> found = updatedCodes();
    // Rows of one order can come in either sequence, so the codes are sorted and only the set and
    // the repeats are compared.
    std::sort(found.begin(), found.end());
    QCOMPARE(found, updated);
    QCOMPARE(ptabela(2), 7.00);
    QCOMPARE(ptabela(11), onlyZero ? 0.01 : 7.18); // 7.00 + 2.5 % = 7.175
}

void tst_PriceCorrection::boxReadAfreshForEachItem()
{
    list();
    const QList<qint64> listed = listedCodes();
    // Ticked for the first item, unticked from the second on.
    int asked = 0;
    PriceCorrection correction(connection.get());
    // The first function returns true on its first call only; the counter also shows how often it
    // was asked.
    DB_TRY(correction.run(
        *items, [&asked] { return asked++ == 0; }, [](int) {}, [] { return true; }));
    QCOMPARE(asked, listed.size());
    QList<qint64> expected = listed.mid(1);
    // Items 2 and 10 have no price in the fixture. Any other item in first place is skipped,
    // because the box was ticked for it.
    if (listed.first() == 2 || listed.first() == 10) // a zero price is corrected either way
        expected.prepend(listed.first());
    QCOMPARE(updatedCodes(), expected);
}

void tst_PriceCorrection::progress_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("stopAfter"); // 0: never
    // The rows reported, counted from 1. The report comes after the move to the next row, so seven
    // items start at 2, and the last one, with no row to move to, repeats 7.
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<int>("updates");
    const QDate d10(2026, 3, 10), d15(2026, 3, 15);
    // The period is reversed, its start after its end, so the search finds nothing and no row is
    // reported.
    QTest::newRow("empty list") << d15 << d10 << 0 << QList<int> {} << 0;
    QTest::newRow("one item") << d15 << d15 << 0 << QList<int> { 1 } << 1;
    QTest::newRow("seven items") << d10 << d15 << 0 << QList<int> { 2, 3, 4, 5, 6, 7, 7 } << 7;
    // Both items in hand are finished before the stop: two reports and two updates.
    QTest::newRow("stopped after the second") << d10 << d15 << 2 << QList<int> { 2, 3 } << 2;
}

void tst_PriceCorrection::progress()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, stopAfter);
    QFETCH(QList<int>, reported);
    QFETCH(int, updates);
    list(first, last);
    QList<int> seen;
    QList<int> cursor;
    PriceCorrection correction(connection.get());
    DB_TRY(correction.run(
        *items, [] { return false; },
        [&](int row) {
            seen << row;
            // Read inside the callback, to see where the query stands at the moment of the report.
            cursor << items->recNo();
        },
        [&] { return stopAfter == 0 || seen.size() < stopAfter; }));
    QCOMPARE(seen, reported);
    QCOMPARE(cursor, reported); // the reported row is the current one
    QCOMPARE(updatedCodes().size(), updates);
}

void tst_PriceCorrection::serverErrorAtKthItem_data()
{
    QTest::addColumn<int>("k");
    QTest::newRow("first") << 1;
    QTest::newRow("fourth") << 4;
}

void tst_PriceCorrection::serverErrorAtKthItem()
{
    QFETCH(int, k);
    list();
    const QList<qint64> listed = listedCodes();
    // k counts from 1 and the list from 0.
    const qint64 refused = listed[k - 1];
    // Created after the listing, so the rows are read normally and the error first appears at the
    // update of that one item.
    DB_TRY(db->exec(
        QStringLiteral("create trigger refuse_one before update on pedidoitens for each row"
                       " if new.coditem = %1 then"
                       " signal sqlstate '45000' set message_text = 'item recusado';"
                       " end if")
            .arg(refused)
            .toLatin1()));
    PriceCorrection correction(connection.get());
    // Stays empty if nothing is thrown, and the comparison below then fails.
    QString message;
    try {
        correction.run(
            *items, [] { return false; }, [](int) {}, [] { return true; });
    } catch (const DbError &error) {
        message = error.message();
    }
    QCOMPARE(message, QStringLiteral("item recusado"));
    // The items before the refused one stay updated, and none after it is tried.
    QCOMPARE(updatedCodes(), listed.mid(0, k - 1));
    QCOMPARE(items->recNo(), k); // stopped on the item in hand
}

void tst_PriceCorrection::wideItemCodeChangesNoOtherItem()
{
    // 2^32 + 1 is 1 in 32 bits.
    DB_TRY(db->exec("update pedidoitens set ptabela = 0.01 where coditem = 1;"
                    "insert into pedidoitens values (4294967297, 1000, 10, 1, 1, 5.00, 0)"));
    list();
    PriceCorrection correction(connection.get());
    DB_TRY(correction.run(
        *items, [] { return true; }, [](int) {}, [] { return true; }));
    QCOMPARE(ptabela(4294967297LL), 4.50);
    QCOMPARE(ptabela(1), 0.01);
}

SOBRELA_TEST_GUILESS_MAIN(tst_PriceCorrection)
#include "tst_pricecorrection.moc"
