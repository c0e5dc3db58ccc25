#include "core/chart/SalesChartData.h"
#include "core/data/SqlQuery.h"
#include "core/search/ItemSearch.h"
#include "core/session/SalesSession.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// The chart's data built from a search of the chart fixture: the days of the
// period and the customers with the highest sobrela, summed as the search
// totals are.
class tst_SalesChart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void daysAndTopCustomers_data();
    void daysAndTopCustomers();

private:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<SalesSession> session;
};

void tst_SalesChart::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_SalesChart::init()
{
    session.reset();
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/chart_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    session = std::make_unique<SalesSession>(db->settings());
    DB_TRY(session->listSalespeople());
}

void tst_SalesChart::daysAndTopCustomers_data()
{
    // Amounts in ten-thousandths.
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QList<qint64>>("salesByDay");
    QTest::addColumn<QList<qint64>>("sobrelaByDay");
    QTest::addColumn<QStringList>("customers");
    QTest::addColumn<QList<qint64>>("customerSobrela");
    const QDate d1(2026, 3, 1), d3(2026, 3, 3), d5(2026, 3, 5);
    // 03-05: 10,50 + 9,50 + 8,50 + two null sales + 0,0312 twice (each
    // 0,03125 to even); Beta's two additions tie Ômicron, and Beta goes first
    // by name though its code is higher; Pi (nulls only, 0) and Alfa (-1,00)
    // are left out.
    QTest::newRow("five days, one without sales, thirteen customers")
        << d1 << d5 << QList<qint64> { 460000, 400000, 0, 275000, 285624 }
        << QList<qint64> { 260000, 220000, 0, 140000, 150624 }
        << QStringList { "Zeta", "Eta", "Teta", "Iota", "Capa", "Lambda", "Mi", "Ni", "Csi",
               "Beta" }
        << QList<qint64> { 120000, 110000, 100000, 90000, 80000, 70000, 60624, 50000, 40000,
               30000 };
    // A null ptabela leaves the sale in and adds nothing to the sobrela.
    QTest::newRow("one day, three customers")
        << d1 << d1 << QList<qint64> { 460000 } << QList<qint64> { 260000 }
        << QStringList { "Zeta", "Eta", "Ômicron" } << QList<qint64> { 120000, 110000, 30000 };
    QTest::newRow("one day without sales") << d3 << d3 << QList<qint64> { 0 } << QList<qint64> { 0 }
                                           << QStringList() << QList<qint64>();
    QTest::newRow("reversed period")
        << d5 << d1 << QList<qint64>() << QList<qint64>() << QStringList() << QList<qint64>();
}

void tst_SalesChart::daysAndTopCustomers()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QList<qint64>, salesByDay);
    QFETCH(QList<qint64>, sobrelaByDay);
    QFETCH(QStringList, customers);
    QFETCH(QList<qint64>, customerSobrela);

    SqlQuery *items = &session->items();
    ItemSearch::Totals totals;
    DB_TRY(totals = session->search(std::nullopt, first, last, ItemSearch::AllOrders));
    items->last();
    SalesChartData data;
    DB_TRY(data = SalesChartData::fromItems(*items, first, last));
    QCOMPARE(items->currentRow(), items->recordCount() - 1);
    QCOMPARE(data.isEmpty(), customers.isEmpty());

    QList<QDate> dates;
    QList<qint64> sales, sobrela;
    Money salesSum, sobrelaSum;
    for (const SalesChartData::Day &day : data.days()) {
        dates << day.date;
        sales << day.sales.count();
        sobrela << day.sobrela.count();
        salesSum.addAmount(day.sales.toLongDouble());
        sobrelaSum.addAmount(day.sobrela.toLongDouble());
    }
    QList<QDate> period;
    for (QDate day = first; day <= last; day = day.addDays(1))
        period << day;
    QCOMPARE(dates, period);
    QCOMPARE(sales, salesByDay);
    QCOMPARE(sobrela, sobrelaByDay);
    // The days add up to the bottom panel's totals, to the ten-thousandth.
    QCOMPARE(salesSum.count(), totals.sales.count());
    QCOMPARE(sobrelaSum.count(), totals.sobrela.count());

    QStringList names;
    QList<qint64> amounts;
    for (const SalesChartData::Customer &customer : data.topCustomers()) {
        names << customer.name;
        amounts << customer.sobrela.count();
    }
    QCOMPARE(names, customers);
    QCOMPARE(amounts, customerSobrela);
}

SOBRELA_TEST_GUILESS_MAIN(tst_SalesChart)
#include "tst_saleschart.moc"
