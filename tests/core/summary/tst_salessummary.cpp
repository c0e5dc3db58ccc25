/*
 * Checks per-salesperson sales totals by computing them a second way and comparing. Two tests load
 * a SQL fixture into a test database and go through SalesSession: one sets each summary line
 * against an item search for the same person, the other against figures known from the fixture.
 * The sorting test needs no database: it feeds hand-made rows to SalesSummary::sum and reads the
 * result back through the table model and its sorting proxy. QTest calls init() before every data
 * row, so the database tests start each row from a newly loaded fixture.
 */
#include "core/data/SqlQuery.h"
#include "core/search/ItemListModel.h"
#include "core/session/SalesSession.h"
#include "core/summary/SalesSummary.h"
#include "core/summary/SalesSummaryModel.h"
#include "core/summary/SalesSummarySortModel.h"
#include "gridmodel/GridRowModel.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace Sobrela;

// The summary by salesperson against the main window's own numbers, and its
// sorting.
class tst_SalesSummary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // QTest pairs a test with its table by the _data suffix, so the two must be renamed together.
    void equalsTheMainWindowForEverySalesperson_data();
    void equalsTheMainWindowForEverySalesperson();
    void ordersAndTheTotalLine();
    void sortsByValueWithTheTotalLast_data();
    void sortsByValueWithTheTotalLast();

private:
    // Replaced by init() for the database tests. The sorting test must not touch it, since it may
    // still be null there.
    std::unique_ptr<TestDatabase> db;
};

void tst_SalesSummary::initTestCase()
{
    // The expected texts, such as "18,16" and "119,00", use the decimal comma, so the default
    // locale is fixed here whatever the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_SalesSummary::init()
{
    // The choice goes by the name of the test function: one that needs the fixture must not begin
    // with "sorts", or it runs without a database of its own.
    if (QByteArray(QTest::currentTestFunction()).startsWith("sorts"))
        return;
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/summary_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
}

void tst_SalesSummary::equalsTheMainWindowForEverySalesperson_data()
{
    // SQL run on top of the fixture before the session is made; empty leaves the fixture as
    // loaded.
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("filter");
    const QDate d1(2026, 3, 1), d15(2026, 3, 15), d31(2026, 3, 31);
    QTest::newRow("first half, all orders") << QByteArray() << d1 << d15 << 0;
    QTest::newRow("invoiced") << QByteArray() << d1 << d31 << 1;
    QTest::newRow("not invoiced") << QByteArray() << d1 << d31 << 2;
    QTest::newRow("whole month") << QByteArray() << d1 << d31 << 0;
    QTest::newRow("nobody sold") << QByteArray() << QDate(2026, 4, 1) << QDate(2026, 4, 30) << 0;
    // Large amounts: the extended precision of each addition decides the ties.
    QTest::newRow("large amounts")
        << QByteArray("alter table pedidoitens modify qt decimal(15,3);"
                      "update pedidoitens set qt = 999999.999, punit = 98765.43215 "
                      "where coditem in (1, 5, 10);"
                      "update pedidoitens set qt = 123456.789, punit = 0.00005 where coditem = 7")
        << d1 << d31 << 0;
    // With an empty list the loop over the salespeople never runs, so this row checks that the
    // summary has no lines and a total of 0 items.
    QTest::newRow("nobody on the list")
        << QByteArray("update cadfunc set recebecomissao = 'N'") << d1 << d31 << 0;
}

// Each line sums exactly the rows the item search lists for its salesperson:
// the main window's two totals, the grid's summary row (the percentages from
// the summed amounts) and the rows the correction with "SOMENTE P.TABELA
// ZERADA" would repair.
void tst_SalesSummary::equalsTheMainWindowForEverySalesperson()
{
    QFETCH(QByteArray, change);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, filter);
    if (!change.isEmpty())
        DB_TRY(db->exec(change));
    SalesSession session(db->settings());
    SalesSummary summary;
    DB_TRY(session.listSalespeople());
    DB_TRY(summary = session.summarize(first, last, filter));
    const SqlQuery &list = session.salespeople();
    // Ends the test on a mismatch, which keeps the row index below within summary.lines(). The
    // lines are then matched to the list by position.
    QCOMPARE(int(summary.lines().size()), list.recordCount());

    const auto &columns = ItemListModel::gridColumns();
    // Looks a grid column up by what it computes, so moving columns does not disturb the
    // comparison; -1 if there is none.
    const auto gridColumn = [&columns](ItemListModel::Computed computed) {
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].computed == computed)
                return int(c);
        return -1;
    };
    const std::pair<int, int> compared[] = {
        { SalesSummary::Sales, gridColumn(ItemListModel::Computed::Sales) },
        { SalesSummary::SobrelaOfSales, gridColumn(ItemListModel::Computed::SobrelaOfSales) },
        { SalesSummary::SobrelaOfTable, gridColumn(ItemListModel::Computed::SobrelaOfTable) },
        { SalesSummary::Sobrela, 12 },
    };
    // SOBRELA is addressed by its fixed position 12 above. If the columns shift, the test stops
    // here and does not compare some other column.
    QCOMPARE(QString::fromUtf8(columns[12].caption), QStringLiteral("SOBRELA"));

    int items = 0;
    for (int row = 0; row < list.recordCount(); ++row) {
        const SalesSummary::Line &line = summary.lines()[size_t(row)];
        QCOMPARE(line.code, list.fieldByName(QStringLiteral("codfunc")).integerAt(row));
        QCOMPARE(line.name, list.fieldByName(QStringLiteral("nome")).stringAt(row));
        ItemSearch::Totals totals;
        DB_TRY(totals = session.search(line.code, first, last, filter));
        const SqlQuery &found = session.items();
        // The counts are whole numbers, so these comparisons are exact, with no tolerance for
        // rounding.
        QCOMPARE(line.items, found.recordCount());
        QCOMPARE(line.sales.count(), totals.sales.count());
        QCOMPARE(line.sobrela.count(), totals.sobrela.count());
        // A set, because an order with several items appears in several rows but counts once.
        QSet<qint64> orders;
        int withoutTablePrice = 0;
        for (int r = 0; r < found.recordCount(); ++r) {
            orders.insert(found.fieldByName(QStringLiteral("numped")).largeIntAt(r));
            withoutTablePrice += found.fieldByName(QStringLiteral("ptabela")).floatAt(r) == 0.0;
        }
        QCOMPARE(line.orders, int(orders.size()));
        QCOMPARE(line.withoutTablePrice, withoutTablePrice);

        // Built anew after each search, so the grid sums the items of the current salesperson.
        ItemListModel model(&session.items());
        GridRowModel grid(&model, &model);
        for (const auto &[ours, theirs] : compared) {
            const QVariant a = SalesSummary::value(line, ours);
            const QVariant b = grid.summaryData(theirs, Qt::EditRole);
            // Both sides may be empty, as a percentage without sales is, but not just one. The
            // doubles are compared with == because QCOMPARE would accept values that are merely
            // close.
            QVERIFY2(a.isValid() == b.isValid() && (!a.isValid() || a.toDouble() == b.toDouble()),
                qPrintable(
                    QStringLiteral("%1, %2: %3 against the grid's %4")
                        .arg(line.name, SalesSummary::caption(ours), a.toString(), b.toString())));
            QCOMPARE(SalesSummary::text(line, ours), grid.summaryData(theirs).toString());
        }
        items += line.items;
    }
    // Items can be added up over the lines. Orders cannot, since one order may hold items of
    // several salespeople.
    QCOMPARE(summary.total().items, items);
}

void tst_SalesSummary::ordersAndTheTotalLine()
{
    SalesSession session(db->settings());
    SalesSummary summary;
    DB_TRY(session.listSalespeople());
    DB_TRY(summary = session.summarize(QDate(2026, 3, 1), QDate(2026, 3, 15), 0));
    // Holds pointers into the summary's lines, so the summary must stay unchanged while the map is
    // in use.
    QMap<QString, const SalesSummary::Line *> byName;
    for (const SalesSummary::Line &line : summary.lines())
        byName.insert(line.name, &line);
    // This is QMap's key order, not the summary's: QString compares by character code, which puts
    // "É" after "Z".
    QCOMPARE(byName.keys(), (QStringList { "Ana", "Bruno", "Dora", "Zé", "Édson" }));
    // Ana's items are in her order 2000 and in Bruno's 2002; Bruno's in Ana's
    // 2001 (the product listed twice gives two rows) and in his own 2002.
    QCOMPARE(byName["Ana"]->orders, 2);
    QCOMPARE(byName["Ana"]->items, 5);
    QCOMPARE(byName["Ana"]->withoutTablePrice, 4);
    QCOMPARE(byName["Bruno"]->orders, 2);
    QCOMPARE(byName["Bruno"]->items, 4);
    QCOMPARE(byName["Édson"]->orders, 2);
    QCOMPARE(byName["Zé"]->orders, 1);
    // Dora sold nothing: a line of zeros, no percentages.
    const SalesSummary::Line &dora = *byName["Dora"];
    QCOMPARE(dora.items, 0);
    QCOMPARE(dora.sales.count(), qint64(0));
    QVERIFY(!dora.sobrelaOfSales());
    QCOMPARE(SalesSummary::text(dora, SalesSummary::SobrelaOfTable), QString());
    // Each order counts once in the total; Carlos's own item is nobody's.
    const SalesSummary::Line &total = summary.total();
    // The lines' own order counts add up to 2 + 2 + 0 + 1 + 2 = 7, because shared orders are
    // counted on more than one line.
    QCOMPARE(total.orders, 4);
    // In the order of the map's keys: Ana 5, Bruno 4, Dora 0, Zé 1, Édson 3.
    QCOMPARE(total.items, 5 + 4 + 0 + 1 + 3);
    // The last argument asks for the texts of the total line: "Total" as the name and no code.
    QCOMPARE(SalesSummary::text(total, SalesSummary::Name, true), QStringLiteral("Total"));
    QCOMPARE(SalesSummary::text(total, SalesSummary::Code, true), QString());
    qint64 sales = 0;
    for (const SalesSummary::Line &line : summary.lines())
        sales += line.sales.count();
    QCOMPARE(total.sales.count(), sales);
    QCOMPARE(SalesSummary::text(*byName["Ana"], SalesSummary::Sales), QStringLiteral("18,16"));
}

void tst_SalesSummary::sortsByValueWithTheTotalLast_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    // The codes expected from top to bottom, without the total line.
    QTest::addColumn<QList<int>>("codes");
    // Sales 9,00 / 10,00 / 100,00: as texts "10,00" < "100,00" < "9,00".
    QTest::newRow("unsorted: the list's order") << -1 << 0 << QList<int> { 7, 2, 3, 5 };
    QTest::newRow("sales ascending")
        << int(SalesSummary::Sales) << int(Qt::AscendingOrder) << QList<int> { 5, 7, 2, 3 };
    QTest::newRow("sales descending")
        << int(SalesSummary::Sales) << int(Qt::DescendingOrder) << QList<int> { 3, 2, 7, 5 };
    QTest::newRow("codes as numbers")
        << int(SalesSummary::Code) << int(Qt::AscendingOrder) << QList<int> { 2, 3, 5, 7 };
    // By character code the order would be Bruno, Zuleica, ana, Ávila; here neither case nor
    // accent moves a name away from its letter.
    QTest::newRow("names, accents in their place")
        << int(SalesSummary::Name) << int(Qt::AscendingOrder) << QList<int> { 7, 3, 2, 5 };
    // No sales, no percentage: empty sorts first; equal ones keep the list's order.
    QTest::newRow("empty percentage first") << int(SalesSummary::SobrelaOfSales)
                                            << int(Qt::AscendingOrder) << QList<int> { 5, 3, 7, 2 };
}

void tst_SalesSummary::sortsByValueWithTheTotalLast()
{
    QFETCH(int, column);
    QFETCH(int, order);
    QFETCH(QList<int>, codes);
    // The append calls below address columns by position, so they depend on the order in which
    // these are added: codfunc 0 to SOBRELA 5.
    ResultSet r;
    r.addColumn(QStringLiteral("codfunc"), FieldType::Integer);
    r.addColumn(QStringLiteral("numped"), FieldType::LargeInt);
    for (const char *name : { "qt", "punit", "ptabela", "SOBRELA" })
        r.addColumn(QString::fromLatin1(name), FieldType::Float);
    // codfunc, price, table price; quantity 1, one order each.
    const struct
    {
        int code;
        double price, table;
    } rows[] = { { 2, 10, 9 }, { 3, 100, 95 }, { 7, 9, 8.1 } };
    // SOBRELA comes to 1, 5 and 0.9, or 10%, 5% and 10% of sales, so codes 2 and 7 tie on the
    // percentage. Code 5 gets no row and so has no sales.
    for (const auto &row : rows) {
        r.appendInt32(0, row.code);
        r.appendInt64(1, row.code * 100);
        r.appendDouble(2, 1);
        r.appendDouble(3, row.price);
        r.appendDouble(4, row.table);
        r.appendDouble(5, row.price - row.table);
        r.endRow();
    }
    // Only there to construct the query, whose rows come from memory. Declared first so that it
    // outlives the query.
    DbConnection unused;
    SqlQuery query(&unused, QStringLiteral("qryResumo"));
    query.openRows(std::move(r));
    SalesSummaryModel model;
    std::vector<SalesSummary::Line> list;
    // The list runs 7, 2, 3, 5 while the rows run 2, 3, 7, so amounts reach the right line only if
    // matched by code, not by position.
    for (const auto &[code, name] :
        { std::pair { 7, "ana" }, { 2, "Bruno" }, { 3, "Ávila" }, { 5, "Zuleica" } }) {
        list.emplace_back();
        list.back().code = code;
        list.back().name = QString::fromUtf8(name);
    }
    model.setSummary(SalesSummary::sum(query, std::move(list)));
    SalesSummarySortModel sorted;
    sorted.setSourceModel(&model);
    // Attached before sorting, so the testers are in place when the rows change order.
    attachModelTesters(&sorted);
    sorted.sort(column, Qt::SortOrder(order));
    QList<int> shown;
    // Stops one short of the end to leave out the total line.
    for (int row = 0; row + 1 < sorted.rowCount(); ++row)
        shown << sorted.index(row, 0).data(SalesSummaryModel::CodeRole).toInt();
    QCOMPARE(shown, codes);
    // The total must stay last in both directions: its 119,00 (9 + 10 + 100) would come first in
    // descending sales, and "Total" would come before "Zuleica" by name.
    const QModelIndex last = sorted.index(sorted.rowCount() - 1, SalesSummary::Name);
    QVERIFY(last.data(SalesSummaryModel::TotalRole).toBool());
    QCOMPARE(last.data().toString(), QStringLiteral("Total"));
    QCOMPARE(
        sorted.index(last.row(), SalesSummary::Sales).data().toString(), QStringLiteral("119,00"));
    // Turns the expected codes into positions in the unsorted list: 5, 7, 2, 3 becomes 3, 0, 1, 2.
    // lineOrder() has to give these, without an entry for the total.
    std::vector<int> lines;
    for (int code : codes)
        lines.push_back(QList<int> { 7, 2, 3, 5 }.indexOf(code));
    QCOMPARE(sorted.lineOrder(), lines);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it.
SOBRELA_TEST_GUILESS_MAIN(tst_SalesSummary)
#include "tst_salessummary.moc"
