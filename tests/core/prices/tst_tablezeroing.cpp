#include "core/data/SqlQuery.h"
#include "core/prices/TableZeroing.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// The zeroing statement: its text and which items it sets to 0.
class tst_TableZeroing : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void statementLines();
    void scope_data();
    void scope();

private:
    std::unique_ptr<TestDatabase> db;
};

void tst_TableZeroing::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    for (const char *name : { "data/items_fixture.sql", "data/prices_fixture.sql" }) {
        QFile fixture(QFINDTESTDATA(name));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        DB_TRY(db->exec(fixture.readAll()));
    }
}

void tst_TableZeroing::statementLines()
{
    QCOMPARE(TableZeroing::statement(QDate(2026, 3, 1), QDate(2026, 12, 31)),
        (QStringList { "update pedidoitens,pedido set pedidoitens.ptabela=0",
            "where pedido.numped=pedidoitens.numped", "and   pedido.dtpedido between 20260301",
            "and  20261231", "and pedido.codfunc=:cod" }));
    QCOMPARE(TableZeroing::eightDigits(QDate(999, 1, 2)), QStringLiteral("09990102"));
    QVERIFY_THROWS_EXCEPTION(std::exception, TableZeroing::eightDigits(QDate()));
}

void tst_TableZeroing::scope_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<int>("salesperson");
    QTest::addColumn<QList<qint64>>("zeroed");
    const QDate d10(2026, 3, 10), d12(2026, 3, 12), d15(2026, 3, 15);
    // Items 5 (order not flagged S), 6 (type T) and 8 (product in no price
    // table) are never listed but are zeroed; item 9 is Bruno's item on Ana's
    // order; item 12 is Ana's item on Bruno's order 1006.
    QTest::newRow("Ana's orders of the period, listed or not")
        << d10 << d15 << 1 << QList<qint64> { 1, 2, 3, 4, 5, 6, 8, 9, 10, 11 };
    QTest::newRow("Bruno's order only") << d10 << d15 << 2 << QList<qint64> { 12 };
    QTest::newRow("one day") << d12 << d12 << 1 << QList<qint64> { 5, 6 };
    QTest::newRow("reversed period") << d15 << d10 << 1 << QList<qint64> {};
    QTest::newRow("no such salesperson") << d10 << d15 << 0 << QList<qint64> {};
}

void tst_TableZeroing::scope()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(int, salesperson);
    QFETCH(QList<qint64>, zeroed);
    auto connection = db->connect();
    SqlQuery qryR(connection.get(), QStringLiteral("qryR"));
    qryR.setSql({ QStringLiteral("select 1") }); // whatever it held goes
    DB_TRY(TableZeroing::run(qryR, first, last, salesperson));

    SqlQuery check(&db->admin(), QStringLiteral("check"));
    check.setSql(
        { QStringLiteral("select coditem from pedidoitens where ptabela = 0 order by coditem") });
    DB_TRY(check.open());
    QList<qint64> found;
    for (int row = 0; row < check.recordCount(); ++row)
        found << check.field(0).largeIntAt(row);
    // Item 10 has a zero price from the start.
    if (!zeroed.contains(10))
        zeroed.append(10);
    std::sort(zeroed.begin(), zeroed.end());
    QCOMPARE(found, zeroed);
    // Items not zeroed keep their prices (item 2's null included).
    QCOMPARE(db->isNull(QStringLiteral("select ptabela from pedidoitens where coditem = 2")),
        !zeroed.contains(2));
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 7")), 4.50);
}

SOBRELA_TEST_GUILESS_MAIN(tst_TableZeroing)
#include "tst_tablezeroing.moc"
