/*
 * Searches a SalesSession on a small sales database with no salesperson named, and checks whom the
 * search was for, which items it found and what the report prints. init() makes a new TestDatabase
 * and loads the fixture before each data row, so a row can change the data for itself. The test
 * functions then build a local session from that database's settings. The order of calls on the
 * session is the point of the rows: open the list, tell it who is shown, then perhaps close or
 * reopen it, and only then search.
 */
#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/session/SalesSession.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QFile>
#include <QTest>

using namespace Sobrela;

// The session on the small sales fixture: whom a search without a chosen
// salesperson is for, the report's totals, and the salesperson list's look-ups.
class tst_SalesSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void defaultSalesperson_data();
    void defaultSalesperson();
    void salespersonLookups_data();
    void salespersonLookups();

private:
    static QList<qint64> listed(const SalesSession &session);

    // Replaced by init() before each data row. The sessions are locals of the test functions, so
    // none outlives the database it was built from.
    std::unique_ptr<TestDatabase> db;
};

void tst_SalesSession::initTestCase()
{
    // A QLocale built without arguments is Brazilian from here on, whatever the machine is set to.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_SalesSession::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
}

// Item codes in row order, so comparing them checks the order of the search result as well as its
// contents.
QList<qint64> tst_SalesSession::listed(const SalesSession &session)
{
    QList<qint64> codes;
    const SqlField coditem = session.items().fieldByName(QStringLiteral("coditem"));
    for (int row = 0; row < session.items().recordCount(); ++row)
        codes << coditem.largeIntAt(row);
    return codes;
}

void tst_SalesSession::defaultSalesperson_data()
{
    // SQL run before the session is made; empty means the fixture as it stands.
    QTest::addColumn<QByteArray>("change");
    // "listed", or the list "never" opened, "closed" after it was, "reopened".
    QTest::addColumn<QString>("list");
    // The salespeople a front end said it shows, in turn.
    QTest::addColumn<QList<int>>("told");
    QTest::addColumn<int>("expected"); // -1: the search fails
    QTest::addColumn<QList<qint64>>("items");
    // The list by name: Ana (1), Bruno (2); Carlos (3) receives no commission.
    QTest::newRow("the list's first")
        << QByteArray() << "listed" << QList<int>() << 1 << QList<qint64> { 1, 2, 3, 4 };
    QTest::newRow("the one shown")
        << QByteArray() << "listed" << QList<int> { 2 } << 2 << QList<qint64> { 9 };
    QTest::newRow("the last shown")
        << QByteArray() << "listed" << QList<int> { 2, 1 } << 1 << QList<qint64> { 1, 2, 3, 4 };
    // Carlos (3) is in the fixture but not on the list, so the session stays at 2 and still finds
    // item 9.
    QTest::newRow("a code off the list changes nothing")
        << QByteArray() << "listed" << QList<int> { 2, 3 } << 2 << QList<qint64> { 9 };
    // Opening the list again forgets the 2 told before and returns to its first row, code 1.
    QTest::newRow("reopened, the first again")
        << QByteArray() << "reopened" << QList<int> { 2 } << 1 << QList<qint64> { 1, 2, 3, 4 };
    // With nobody receiving commission the list is open but has no rows, and the search is for
    // code 0. Item 1 is moved to code 0 so that such a search has something to find.
    QTest::newRow("empty list, code 0")
        << QByteArray("update cadfunc set recebecomissao = 'N';"
                      "update pedidoitens set codfunc = 0 where coditem = 1")
        << "listed" << QList<int>() << 0 << QList<qint64> { 1 };
    // Unlike an open list without rows, a list that is not open makes the search fail instead of
    // falling back to 0.
    QTest::newRow("not listed yet")
        << QByteArray() << "never" << QList<int>() << -1 << QList<qint64>();
    QTest::newRow("list closed") << QByteArray() << "closed" << QList<int> { 2 } << -1
                                 << QList<qint64>();
}

// A search without a chosen salesperson is for the one the front end last
// showed, and the report prints that search's totals as the panel shows them.
void tst_SalesSession::defaultSalesperson()
{
    QFETCH(QByteArray, change);
    QFETCH(QString, list);
    QFETCH(QList<int>, told);
    QFETCH(int, expected);
    QFETCH(QList<qint64>, items);
    if (!change.isEmpty())
        DB_TRY(db->exec(change));
    const QDate first(2026, 3, 10), last(2026, 3, 15);
    SalesSession session(db->settings());
    if (list != QLatin1String("never"))
        DB_TRY(session.listSalespeople());
    for (int code : told)
        session.setCurrentSalesperson(code);
    // Closing comes after the telling: code 2 was accepted, yet the search must not go on using
    // it.
    if (list == QLatin1String("closed"))
        session.salespeople().close();
    if (list == QLatin1String("reopened"))
        DB_TRY(session.listSalespeople());

    if (expected < 0) {
        // Something listed before: the failed search leaves nothing of it.
        DB_TRY(session.search(1, first, last, ItemSearch::AllOrders));
        try {
            session.search(std::nullopt, first, last, ItemSearch::AllOrders);
            QFAIL("searched without a salesperson list");
        } catch (const Error &e) {
            // The text names the salesperson query and the field it lacks while closed.
            QCOMPARE(e.message(), QStringLiteral("qryVendedor: Field 'codfunc' not found"));
        }
        QVERIFY(!session.items().isActive());
        QVERIFY(!session.totals());
        QVERIFY(!session.searched());
        return;
    }

    ItemSearch::Totals totals;
    DB_TRY(totals = session.search(std::nullopt, first, last, ItemSearch::AllOrders));
    // The code is checked as the session's default, as recorded with the search, and through the
    // items found.
    QCOMPARE(session.defaultSalesperson(), expected);
    QCOMPARE(session.searched()->salesperson, expected);
    QCOMPARE(listed(session), items);
    // The session gets no totals from here, so its report must have kept those of the search just
    // made.
    const MarginReport::Totals report = session.reportTotals();
    QCOMPARE(report.salesCaption, QStringLiteral("VENDA"));
    QCOMPARE(report.salesText, DisplayFormat::amount(totals.sales));
    QCOMPARE(report.sobrelaCaption, QStringLiteral("SOBRELA"));
    QCOMPARE(report.sobrelaText, DisplayFormat::amount(totals.sobrela));
}

void tst_SalesSession::salespersonLookups_data()
{
    QTest::addColumn<bool>("listedFirst");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("onTheList");
    QTest::newRow("on the list") << true << 2 << "Bruno" << true;
    // Code 3 exists in the fixture, but the look-ups go by the list and answer as for the unknown
    // 99.
    QTest::newRow("no commission") << true << 3 << "" << false;
    QTest::newRow("unknown code") << true << 99 << "" << false;
    // The look-ups do not throw on an unopened list, as search() does; they give an empty name and
    // false.
    QTest::newRow("list not opened") << false << 1 << "" << false;
}

void tst_SalesSession::salespersonLookups()
{
    QFETCH(bool, listedFirst);
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(bool, onTheList);
    SalesSession session(db->settings());
    if (listedFirst)
        DB_TRY(session.listSalespeople());
    QCOMPARE(session.salespersonName(code), name);
    QCOMPARE(session.isListedSalesperson(code), onTheList);
}

SOBRELA_TEST_GUILESS_MAIN(tst_SalesSession)
#include "tst_salessession.moc"
