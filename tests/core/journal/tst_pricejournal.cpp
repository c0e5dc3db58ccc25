/*
 * Runs the operations that change ptabela (correction, zeroing, single edit and undo) against a
 * real test database and checks both the prices and the rows that the journal holds about them.
 * init() gives each run of a test a fresh database filled from two fixtures, a connection under
 * the program's account and an item query. Changes made behind a run's back go through the
 * database's administrative connection or a second session. Tests on locks and lost connections
 * run the correction in a second thread and hold it at a chosen item by a row lock or a trigger.
 * Price snapshots taken before and after are compared as text.
 */
#include "core/data/DbError.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/journal/PriceJournal.h"
#include "core/prices/ItemPriceEdit.h"
#include "core/prices/PriceCorrection.h"
#include "core/prices/TableZeroing.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "ResultReads.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QFile>
#include <QMap>
#include <QTest>

#include <csignal>
#include <thread>

using namespace Sobrela;

// The journal of stored prices: what each repair records, that a store and
// its journal row commit together, and the undo.
class tst_PriceJournal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // There is no cleanup(): init() drops what the previous run left before it builds anew, and
    // the last run's objects go with the test object.
    void initTestCase();
    void init();
    void journalName_data();
    void journalName();
    void correctionRecordsSource_data();
    void correctionRecordsSource();
    void journalInsertFailsAtKthItem_data();
    void journalInsertFailsAtKthItem();
    void changedSinceListedIsKept_data();
    void changedSinceListedIsKept();
    void changeCommittedWhileTheRunWaits();
    void deadlockedItemIsTriedAgain();
    void serverKilledInsideAnItem();
    void abandonedRunIsMarkedLiveRunIsNot();
    void undoLeavesConcurrentChangeAlone();
    void undoOfUndo_data();
    void undoOfUndo();
    void zeroingThenUndoRestoresNulls();
    void editKeepsValueAsStored();
    void noRightsOnJournal_data();
    void noRightsOnJournal();
    void journalMadeByTheSqlFile();
    void orderDatabaseUnchangedButPtabela();

private:
    // Fills the query with the items that the correction then walks. The values read here are
    // those a run later compares with the stored ones, so a test that changes prices behind the
    // run's back does it after this call.
    void list(SqlQuery &items);
    // coditem -> ptabela as text ("null" for null), for exact comparison.
    QMap<qint64, QString> prices(DbConnection &connection);
    // Lists the items again, corrects them on the shared connection and returns the journal's run
    // id, 0 when it went on without a journal. A failure leaves as an exception, and outcome is
    // then not written.
    qint64 correct(
        PriceJournal &journal, bool onlyZero = false, PriceCorrection::Outcome *outcome = nullptr);
    // The integer a statement gives in its first row and column; 0 for no row or null.
    qint64 count(DbConnection &on, const QString &sql);
    // Whether a connection of the program's account waits for a row lock.
    bool waitsForLock();
    // The correction of the listed items, journaled, on a connection of its
    // own in another thread (it may wait for locks); its failure, if any.
    std::thread correctAside(bool onlyZero, PriceCorrection::Outcome *outcome, QString *failure);

    // Members are destroyed in reverse order, so the query goes first, then its connection, then
    // the database. init() keeps to the same order by hand.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<DbConnection> connection;
    std::unique_ptr<SqlQuery> items;
};

namespace {

// A missing fixture ends the whole program through qFatal(), since no test could mean anything
// without its data.
QByteArray fixture(const char *name)
{
    QFile file(QFINDTESTDATA(QString::fromLatin1("data/") + QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Seventeen significant digits tell any two different doubles apart, so equal texts mean equal
// values. prices() writes its values the same way, which lets the two be compared directly.
QString text(const std::optional<double> &value)
{
    return value ? QString::number(*value, 'g', 17) : QStringLiteral("null");
}

// Sorted, so that tests need not depend on the order the journal gives its items in. Duplicates
// are kept, so an item recorded twice still makes a comparison fail.
QList<qint64> codesOf(const QList<PriceJournal::Item> &items)
{
    QList<qint64> codes;
    for (const PriceJournal::Item &item : items)
        codes << item.coditem;
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

// Prices typed as text in the tests, such as "12,345678", use the decimal comma of pt_BR.
void tst_PriceJournal::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_PriceJournal::init()
{
    // The old query and connection are released before the database they work on is replaced by
    // the next line but one.
    items.reset();
    connection.reset();
    // Named after the running test function, which keeps apart the databases of different tests.
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    DB_TRY(db->exec(fixture("items_fixture.sql")));
    DB_TRY(db->exec(fixture("prices_fixture.sql")));
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
}

// The same salesperson and days as in correctAside(), so the count of this list can stand for the
// number of items that a run in the other thread walked.
void tst_PriceJournal::list(SqlQuery &into)
{
    DB_TRY(ItemSearch::run(into, 1, QDate(2026, 3, 10), QDate(2026, 3, 15), ItemSearch::AllOrders));
}

// A failed query is recorded as a test failure, but qFail() does not leave the function: the
// caller goes on with an empty map. A code that is not in the table is absent from the map, so
// value() gives an empty text for it, different from "null".
QMap<qint64, QString> tst_PriceJournal::prices(DbConnection &on)
{
    QMap<qint64, QString> out;
    ResultSet rows;
    try {
        // As a double whatever the column's type.
        on.run(QStringLiteral("select coditem, ptabela + 0e0 from pedidoitens"), {}, &rows);
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    for (int r = 0; r < rows.rowCount(); ++r)
        out.insert(rows.int64At(r, 0),
            rows.isNull(r, 1) ? QStringLiteral("null")
                              : QString::number(rows.doubleAt(r, 1), 'g', 17));
    return out;
}

// A failed query gives -1, so that it cannot be taken for the 0 of an empty result.
qint64 tst_PriceJournal::count(DbConnection &on, const QString &sql)
{
    ResultSet rows;
    try {
        on.run(sql, {}, &rows);
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return -1;
    }
    return rows.rowCount() == 0 || rows.isNull(0, 0) ? 0 : integerAt(rows, 0, 0);
}

// Takes the connection ids of the program's account from the process list, then looks in the
// InnoDB status text for a transaction block that both waits for a lock and belongs to one of
// them. Callers poll it until it turns true.
bool tst_PriceJournal::waitsForLock()
{
    // As the server's InnoDB monitor tells: information_schema.innodb_trx does
    // not always list a waiting transaction of a chain.
    ResultSet ids;
    ResultSet status;
    try {
        SqlParam user;
        user.setText(db->account());
        db->admin().run(
            QStringLiteral("select id from information_schema.processlist where user = ?"),
            { &user }, &ids);
        db->admin().run(QStringLiteral("show engine innodb status"), {}, &status);
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
        return false;
    }
    const QString monitor = status.textAt(0, status.columnCount() - 1);
    // Each piece is the report on one transaction, so the lock wait and the thread id are known to
    // belong together and not to two neighbours.
    for (const QString &transaction : monitor.split(QStringLiteral("---TRANSACTION"))) {
        for (int r = 0; r < ids.rowCount(); ++r) {
            // The comma after the number closes it: "thread id 12," does not match a thread 123.
            if (transaction.contains(QStringLiteral("LOCK WAIT"))
                && transaction.contains(QStringLiteral("thread id %1,").arg(integerAt(ids, r, 0))))
                return true;
        }
    }
    return false;
}

// The thread writes through both pointers, so the caller must join it before reading them and
// before they go out of scope. An empty failure after the join means that the run finished.
std::thread tst_PriceJournal::correctAside(
    bool onlyZero, PriceCorrection::Outcome *outcome, QString *failure)
{
    return std::thread([this, onlyZero, outcome, failure] {
        // A connection of its own, because the test goes on using the shared one while this run
        // may be stuck waiting for a lock.
        auto walkConnection = db->connect();
        SqlQuery list(walkConnection.get(), QStringLiteral("qryLista"));
        ItemRow::declareFields(list);
        // An exception that left the thread's function would end the whole program, so it is
        // turned into a text for the caller to compare.
        try {
            ItemSearch::run(list, 1, QDate(2026, 3, 10), QDate(2026, 3, 15), ItemSearch::AllOrders);
            PriceJournal journal(walkConnection.get(), db->journalName());
            PriceCorrection correction(walkConnection.get());
            correction.setJournal(&journal, PriceJournal::RunHeader());
            *outcome = correction.run(
                list, [onlyZero] { return onlyZero; }, [](int) {}, [] { return true; });
        } catch (const std::exception &error) {
            *failure = QString::fromUtf8(error.what());
        }
    });
}

// The header repeats what list() searched for. The journal stores it with the run, and
// correctionRecordsSource() reads it back.
qint64 tst_PriceJournal::correct(
    PriceJournal &journal, bool onlyZero, PriceCorrection::Outcome *outcome)
{
    list(*items);
    PriceCorrection correction(connection.get());
    PriceJournal::RunHeader header;
    header.salesperson = 1;
    header.firstDay = QDate(2026, 3, 10);
    header.lastDay = QDate(2026, 3, 15);
    header.invoicing = ItemSearch::AllOrders;
    header.onlyZero = onlyZero;
    correction.setJournal(&journal, header);
    const PriceCorrection::Outcome done = correction.run(
        *items, [onlyZero] { return onlyZero; }, [](int) {}, [] { return true; });
    if (outcome)
        *outcome = done;
    return correction.journalRun();
}

void tst_PriceJournal::journalName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    // The accepted names hold only plain letters, digits and underscores. The refused ones would
    // change the meaning of a statement that the name is put into, are not plain ASCII, or are
    // empty.
    QTest::newRow("default") << PriceJournal::defaultDatabase() << true;
    QTest::newRow("digits and _") << QStringLiteral("Hist_2026") << true;
    QTest::newRow("backtick") << QStringLiteral("h`; drop database x; --") << false;
    QTest::newRow("dot") << QStringLiteral("mysql.user") << false;
    QTest::newRow("accented") << QStringLiteral("histórico") << false;
    QTest::newRow("empty") << QString() << false;
}

// For a refused name the same correction is tried twice: without consent it must throw and store
// nothing, and with consent it must store the price but report no run.
void tst_PriceJournal::journalName()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(PriceJournal::isValidDatabaseName(name), valid);
    if (valid)
        return;
    // A name refused is never sent; the repairs go on without a journal only
    // when allowed.
    PriceJournal journal(connection.get(), name);
    QVERIFY(!journal.ensureReady());
    QVERIFY(journal.takeWarning().contains(QStringLiteral("sobrela.cnf")));
    QVERIFY_THROWS_EXCEPTION(PriceJournal::Declined, correct(journal));
    // The item still has its fixture price. The exception came before the first store, not after
    // part of the list.
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem=10")), 0.0);
    journal.setConsent([](const QString &) { return true; });
    // Starts at -1 so that the 0 compared below can only have come from correct().
    qint64 run = -1;
    DB_TRY(run = correct(journal));
    QCOMPARE(run, qint64(0));
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem=10")), 7.0);
}

void tst_PriceJournal::correctionRecordsSource_data()
{
    // Each row changes the price tables or the order before the run, then names the source and the
    // surcharge that the journal must give for item 1. An empty setup leaves the fixture as it is.
    QTest::addColumn<QByteArray>("setup");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("surcharge");
    QTest::newRow("standing price") << QByteArray() << "tabela"
                                    << "0.0000";
    QTest::newRow("table 0's dated price")
        << QByteArray("insert into variacaopreco values (0, 10, '2026-03-10', 4.80)")
        << "dia_tabela0"
        << "0.0000";
    // Dated prices exist both for table 0 and for the order's own table 1; the source expected is
    // dia_tabela, so the own table's price goes before table 0's.
    QTest::newRow("own dated price")
        << QByteArray("insert into variacaopreco values (0, 10, '2026-03-10', 4.80),"
                      " (1, 10, '2026-03-10', 4.90)")
        << "dia_tabela"
        << "0.0000";
    QTest::newRow("padrao 0, with surcharge")
        << QByteArray("update pedido set codtab = 2, codforma = 2 where numped = 1000") << "base"
        << "2.5000";
    // A dated price of table 0 is there, as in the second row, but with padrao at 0 for that table
    // the source expected is "base" and not "dia_tabela0".
    QTest::newRow("table 0 with padrao 0 dated")
        << QByteArray("update cadtabprecos set padrao = 0 where codtab = 0;"
                      "insert into variacaopreco values (0, 10, '2026-03-10', 1.00)")
        << "base"
        << "0.0000";
    QTest::newRow("padrao null") << QByteArray(
        "update cadtabprecos set padrao = null where codtab = 1")
                                 << "base"
                                 << "0.0000";
    // With the order's table gone there is nothing to take a price from. The item is still
    // recorded, under the source "nenhum".
    QTest::newRow("no price") << QByteArray("delete from cadtabprecos where codtab = 1") << "nenhum"
                              << "0.0000";
}

// The prices are read on the administrative connection before and after the run, so the journal is
// checked against the stored values and not against what the run says of itself.
void tst_PriceJournal::correctionRecordsSource()
{
    QFETCH(QByteArray, setup);
    QFETCH(QString, source);
    QFETCH(QString, surcharge);
    if (!setup.isEmpty())
        DB_TRY(db->exec(setup));
    const QMap<qint64, QString> before = prices(db->admin());
    PriceJournal journal(connection.get(), db->journalName());
    qint64 run = 0;
    DB_TRY(run = correct(journal));
    QVERIFY(run > 0);
    const QMap<qint64, QString> after = prices(db->admin());

    QList<PriceJournal::Item> recorded;
    DB_TRY(recorded = journal.items(run));
    // One journal row for each listed item, since onlyZero is off and nobody else changes a price
    // meanwhile.
    QCOMPARE(recorded.size(), items->recordCount());
    for (const PriceJournal::Item &item : recorded) {
        QCOMPARE(text(item.oldValue), before.value(item.coditem));
        QCOMPARE(text(item.newValue), after.value(item.coditem));
        QCOMPARE(text(item.current), after.value(item.coditem));
        if (item.coditem == 1) {
            QCOMPARE(item.source, source);
            // A missing surcharge prints as -1.0000 and fails, so null cannot pass for a surcharge
            // of zero.
            QCOMPARE(QString::number(item.surcharge.value_or(-1), 'f', 4), surcharge);
            QCOMPARE(item.numped, std::optional<qint64>(1000));
        }
    }
    const std::optional<PriceJournal::Run> header = journal.run(run);
    QVERIFY(header);
    QCOMPARE(header->operation, QStringLiteral("correcao"));
    QCOMPARE(header->status, QStringLiteral("concluida"));
    QCOMPARE(header->items, items->recordCount());
    QCOMPARE(header->salesperson, std::optional<qint32>(1));
    QCOMPARE(header->firstDay, QDate(2026, 3, 10));
    QCOMPARE(header->onlyZero, std::optional<bool>(false));
    // The stored user has the host after the @, which differs from one machine to the next, so
    // only the account part is compared.
    QVERIFY(header->dbUser.startsWith(db->account() + QLatin1Char('@')));
    QVERIFY(header->started.isValid());
}

void tst_PriceJournal::journalInsertFailsAtKthItem_data()
{
    // Counted from 1, like the failedAt that the journal stores. The first item is the case where
    // nothing at all has been stored before the failure.
    QTest::addColumn<int>("k");
    QTest::newRow("first") << 1;
    QTest::newRow("fourth") << 4;
}

// A trigger in the journal's database refuses the row of one chosen item. That item's price must
// then not be stored, the ones before it stay stored and journaled, and those after it are never
// reached.
void tst_PriceJournal::journalInsertFailsAtKthItem()
{
    QFETCH(int, k);
    PriceJournal journal(connection.get(), db->journalName());
    // Makes the journal's tables, which must exist before the trigger can be put on one of them.
    QVERIFY(journal.ensureReady());
    list(*items);
    QList<qint64> listed;
    for (int row = 0; row < items->recordCount(); ++row)
        listed << items->fieldByName(QStringLiteral("coditem")).largeIntAt(row);
    // Taken from the list in the order the run walks it, with k counted from 1. With k = 4 it is
    // listed[3].
    const qint64 refused = listed[k - 1];
    DB_TRY(db->exec(QStringLiteral("create trigger %1.refuse_one before insert on %1.itens "
                                   "for each row if new.coditem = %2 then"
                                   " signal sqlstate '45000' set message_text = 'diário recusado';"
                                   " end if")
                        .arg(db->journalName())
                        .arg(refused)
                        .toUtf8()));
    const QMap<qint64, QString> before = prices(db->admin());

    QString message;
    try {
        correct(journal);
    } catch (const DbError &error) {
        message = error.message();
    }
    // The server's own message must reach the caller as it is, with no text added.
    QCOMPARE(message, QStringLiteral("diário recusado"));

    const QMap<qint64, QString> after = prices(db->admin());
    ResultSet runs;
    // correct() threw and so returned no id. The journal is this test's own, so the highest id is
    // the run just made.
    DB_TRY(db->admin().run(
        QStringLiteral("select max(id) from %1.execucoes").arg(db->journalName()), {}, &runs));
    const qint64 run = integerAt(runs, 0, 0);
    const QList<PriceJournal::Item> recorded = journal.items(run);
    // The journal holds the k - 1 items before the refused one, none for k = 1. The list is sorted
    // because codesOf() sorts the other side.
    QCOMPARE(codesOf(recorded), [&] {
        QList<qint64> first = listed.mid(0, k - 1);
        std::sort(first.begin(), first.end());
        return first;
    }());
    for (const PriceJournal::Item &item : recorded)
        QCOMPARE(text(item.newValue), after.value(item.coditem));
    // The refused item and those after it keep their price.
    for (const qint64 code : listed.mid(k - 1))
        QCOMPARE(after.value(code), before.value(code));
    // Although an item failed, the run itself is closed in the journal: for k = 4 it has failed at
    // item 4 with 3 items stored.
    const std::optional<PriceJournal::Run> header = journal.run(run);
    QCOMPARE(header->status, QStringLiteral("falhou"));
    QCOMPARE(header->failedAt, k);
    QCOMPARE(header->items, k - 1);
    QCOMPARE(header->message, QStringLiteral("diário recusado"));
}

void tst_PriceJournal::changedSinceListedIsKept_data()
{
    QTest::addColumn<bool>("onlyZero");
    QTest::addColumn<qint64>("coditem");
    QTest::addColumn<QByteArray>("meanwhile"); // another session, after the list was read
    QTest::addColumn<QString>("after"); // the item's price after the run
    QTest::addColumn<int>("kept");
    QTest::addColumn<bool>("journaled");
    // Ticked stands for onlyZero. Item 10 is listed at 0 and so would be corrected, but by the
    // time of the run it holds 11.11 and must be kept.
    QTest::newRow("ticked: a zero price stored meanwhile stays")
        << true << qint64(10)
        << QByteArray("update pedidoitens set ptabela = 11.11 where coditem = 10") << text(11.11)
        << 1 << true;
    QTest::newRow("not ticked: a price stored meanwhile stays")
        << false << qint64(1)
        << QByteArray("update pedidoitens set ptabela = 11.11 where coditem = 1") << text(11.11)
        << 1 << true;
    // Item 2 is listed as null. The value has changed, but zero is still one that onlyZero
    // corrects, so this is not counted as kept and the item gets its 7.0.
    QTest::newRow("ticked: null turned zero still passes the test")
        << true << qint64(2) << QByteArray("update pedidoitens set ptabela = 0 where coditem = 2")
        << text(7.0) << 0 << true;
    // The row is gone, so the update has nothing to match. It is counted as kept, and an empty
    // text is expected because the item is missing from the price map.
    QTest::newRow("an item deleted meanwhile is not stored")
        << false << qint64(3) << QByteArray("delete from pedidoitens where coditem = 3")
        << QString() << 1 << true;
    QTest::newRow("without a journal: a price stored meanwhile stays")
        << false << qint64(1)
        << QByteArray("update pedidoitens set ptabela = 11.11 where coditem = 1") << text(11.11)
        << 1 << false;
}

// The order of steps is the test: list, change one item from another session, then run on the old
// list. correct() cannot be used, because it would list again and see the change.
void tst_PriceJournal::changedSinceListedIsKept()
{
    QFETCH(bool, onlyZero);
    QFETCH(qint64, coditem);
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, after);
    QFETCH(int, kept);
    QFETCH(bool, journaled);
    PriceJournal journal(connection.get(), db->journalName());
    list(*items);
    DB_TRY(db->exec(meanwhile));
    PriceCorrection correction(connection.get());
    PriceJournal::RunHeader header;
    header.onlyZero = onlyZero;
    if (journaled)
        correction.setJournal(&journal, header);
    PriceCorrection::Outcome outcome;
    DB_TRY(outcome = correction.run(
               *items, [onlyZero] { return onlyZero; }, [](int) {}, [] { return true; }));

    QCOMPARE(outcome.keptChanged, kept);
    QCOMPARE(prices(db->admin()).value(coditem), after);
    // Each candidate ends up either corrected or kept. With onlyZero there are two candidates, the
    // null item 2 and the zero item 10; without it, the whole list.
    QCOMPARE(outcome.corrected + outcome.keptChanged, onlyZero ? 2 : items->recordCount());
    // Without a journal there is no run to look up. The price and the counts above already show
    // that the kept item does not depend on the journal.
    if (!journaled)
        return;
    const QList<PriceJournal::Item> recorded = journal.items(correction.journalRun());
    // An item has a journal row exactly when it was stored, so the kept one must not appear.
    QCOMPARE(codesOf(recorded).contains(coditem), kept == 0);
    // Every other item went as usual: stored, with its journal row.
    QCOMPARE(outcome.corrected, recorded.size());
    const std::optional<PriceJournal::Run> header2 = journal.run(correction.journalRun());
    QCOMPARE(header2->status, QStringLiteral("concluida"));
    // The header's message comes from the same function for 0 and for 1 kept, and the next check
    // pins the wording for one item.
    QCOMPARE(header2->message, PriceCorrection::keptMessage(kept));
    if (kept == 1)
        QCOMPARE(header2->message, QStringLiteral("1 item alterado por outra pessoa foi mantido"));
}

void tst_PriceJournal::changeCommittedWhileTheRunWaits()
{
    // Another session has changed item 10 (listed at 0) and not yet committed:
    // the run waits for it on the item's lock, then finds its value and keeps it.
    list(*items);
    // A separate session, because its uncommitted update has to hold the row's lock against the
    // run's connection.
    auto other = TestServer::instance().connect(db->name());
    DB_TRY(other->begin());
    DB_TRY(other->run(
        QStringLiteral("update pedidoitens set ptabela = 11.11 where coditem = 10"), {}, nullptr));

    PriceCorrection::Outcome outcome;
    QString failure;
    std::thread walker = correctAside(true, &outcome, &failure);
    // Committing before the run has reached the lock would test nothing but a plain changed value,
    // so this waits until the server itself reports the wait.
    QTRY_VERIFY_WITH_TIMEOUT(waitsForLock(), 60000);
    DB_TRY(other->commit());
    walker.join();
    QCOMPARE(failure, QString());
    QCOMPARE(outcome.keptChanged, 1);
    QCOMPARE(outcome.corrected, 1); // item 2, null
    // The run has not overwritten the other session's price with the one it worked out from the
    // stale list.
    QCOMPARE(prices(db->admin()).value(10), text(11.11));
    QCOMPARE(count(db->admin(),
                 QStringLiteral("select count(*) from %1.itens where coditem = 10")
                     .arg(db->journalName())),
        qint64(0));
}

void tst_PriceJournal::deadlockedItemIsTriedAgain()
{
    // Another session, with more work of its own in hand, holds the first
    // item, and once the run waits for it (holding the price table's row its
    // journal row reads), asks for that row: a deadlock, in which the server
    // gives up the smaller transaction, the item's. The item is tried again
    // and the run goes on.
    auto other = TestServer::instance().connect(db->name());
    // A counter of the whole server, not of this database. That is why it is read before and
    // after, and compared with "greater than", since others may add to it meanwhile.
    const QString deadlocks = QStringLiteral("select cast(variable_value as signed) from "
                                             "information_schema.global_status "
                                             "where variable_name = 'innodb_deadlocks'");
    const qint64 deadlocksBefore = count(db->admin(), deadlocks);
    DB_TRY(other->begin());
    // One inserted row for each item makes this transaction the heavier one, so that the server
    // picks the run's as the victim and not this one.
    DB_TRY(
        other->run(QStringLiteral("insert into upd_log (coditem) select coditem from pedidoitens"),
            {}, nullptr));
    // Locks item 1 without changing it, so the price the run finds after its retry is still the
    // one it listed.
    DB_TRY(
        other->run(QStringLiteral("select ptabela from pedidoitens where coditem = 1 for update"),
            {}, nullptr));
    PriceCorrection::Outcome outcome;
    QString failure;
    std::thread walker = correctAside(false, &outcome, &failure);
    QTRY_VERIFY_WITH_TIMEOUT(waitsForLock(), 60000);
    // Closes the circle: the run holds this row and waits for item 1, and this session holds item
    // 1 and waits for this row. The statement returns once the run's transaction has been rolled
    // back.
    DB_TRY(other->run(QStringLiteral("select padrao from cadtabprecos where codtab = 1 for update"),
        {}, nullptr));
    // Frees item 1 for the second try and also takes back the rows put into upd_log, so the count
    // below sees the run's own stores alone.
    other->rollback();
    walker.join();
    QCOMPARE(failure, QString());
    // Without this check the test could pass with no deadlock having happened, as a plain wait for
    // a lock.
    QVERIFY(count(db->admin(), deadlocks) > deadlocksBefore);
    list(*items);
    QCOMPARE(outcome.corrected, items->recordCount());
    // Each item stored once, with one journal row.
    QCOMPARE(count(db->admin(), QStringLiteral("select count(*) from upd_log")),
        qint64(items->recordCount()));
    QCOMPARE(count(db->admin(),
                 QStringLiteral("select count(*) from %1.itens where coditem = 1")
                     .arg(db->journalName())),
        qint64(1));
}

// Holds a run inside its fourth item, kills the server and starts it again. What was committed
// must then be in both the prices and the journal, and the item that was cut must be in neither.
void tst_PriceJournal::serverKilledInsideAnItem()
{
    SKIP_UNLESS_SERVER_CONTROL();
    // A server of this test's own, since it is killed.
    items.reset();
    connection.reset();
    TestServer server { QString() };
    TestDatabase own(QStringLiteral("killed"), &server);
    DB_TRY(own.exec(fixture("items_fixture.sql")));
    DB_TRY(own.exec(fixture("prices_fixture.sql")));
    {
        // The journal made beforehand, so that the run blocks inside its fourth
        // item (item 3): after that item's journal row, in its update.
        auto setup = own.connect();
        PriceJournal journal(setup.get(), own.journalName());
        QVERIFY(journal.ensureReady());
    }
    // The update of item 3 stops inside the trigger until the named lock is free, for 600 seconds
    // at most. The administrative connection takes that lock in the next statement, before the run
    // begins.
    DB_TRY(own.exec("create trigger hold_third before update on pedidoitens for each row"
                    " if new.coditem = 3 then set @held = get_lock('sobrela_hold', 600); end if"));
    ResultSet locked;
    DB_TRY(own.admin().run(QStringLiteral("select get_lock('sobrela_hold', 10)"), {}, &locked));
    QCOMPARE(integerAt(locked, 0, 0), qint64(1));
    const QMap<qint64, QString> before = prices(own.admin());

    QString failure;
    // Much like correctAside(), but connected to this test's own server. Everything is captured by
    // reference, so the thread has to be joined before the function's locals go.
    std::thread walker([&] {
        auto walkConnection = own.connect();
        SqlQuery list(walkConnection.get(), QStringLiteral("qryLista"));
        ItemRow::declareFields(list);
        try {
            ItemSearch::run(list, 1, QDate(2026, 3, 10), QDate(2026, 3, 15), ItemSearch::AllOrders);
            PriceJournal journal(walkConnection.get(), own.journalName());
            PriceCorrection correction(walkConnection.get());
            correction.setJournal(&journal, PriceJournal::RunHeader());
            correction.run(
                list, [] { return false; }, [](int) {}, [] { return true; });
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    });
    // A connection waiting in get_lock() shows the state "User lock". Nobody else uses this
    // server, so exactly one such connection means that the run has reached item 3.
    auto waiting = [&] {
        ResultSet rows;
        own.admin().run(QStringLiteral("select count(*) from information_schema.processlist "
                                       "where state = 'User lock'"),
            {}, &rows);
        return integerAt(rows, 0, 0) == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(waiting(), 60000);
    // The process id comes from the file the server keeps in its folder, and the check that it is
    // positive matters: kill() with 0 or a negative number would signal a whole group of
    // processes.
    QFile pidFile(server.dir() + QStringLiteral("/mysqld.pid"));
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
#ifndef Q_OS_WIN
    // SIGKILL cannot be caught, so the server gets no chance to finish or roll back anything in
    // order. What survives is what its recovery finds committed.
    QCOMPARE(::kill(pid, SIGKILL), 0);
#endif
    walker.join();
    // A run that swallowed the lost connection would leave this text empty and look finished.
    QVERIFY2(!failure.isEmpty(), "the run went on past a dead server");

    server.control(QStringLiteral("restart"));
    // The administrative connection died with the old server process and must be made again before
    // it can be used.
    own.reconnect();
    const QMap<qint64, QString> after = prices(own.admin());
    ResultSet rows;
    DB_TRY(own.admin().run(
        QStringLiteral("select coditem, novo from %1.itens").arg(own.journalName()), {}, &rows));
    // Item code and new price as the journal has them, formatted as in prices() for a direct
    // comparison.
    QMap<qint64, QString> journaled;
    for (int r = 0; r < rows.rowCount(); ++r)
        journaled.insert(rows.int64At(r, 0), QString::number(rows.doubleAt(r, 1), 'g', 17));
    // Items 1, 2 and 10 were corrected before the one held: stored and
    // journaled. Item 3 was cut inside its transaction: neither.
    QCOMPARE(journaled.keys(), (QList<qint64> { 1, 2, 10 }));
    // Checked in both directions: each journaled price is the one stored, and in the next loop
    // each item without a journal row still has its earlier price.
    for (auto it = journaled.cbegin(); it != journaled.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!journaled.contains(it.key()))
            QCOMPARE(it.value(), before.value(it.key()));
    }
    // The run's connection died with the server: the history says so, with
    // the items its journal rows hold.
    auto lister = own.connect();
    // The history is read over a new connection of the program's account, as when the program is
    // started again after the crash.
    PriceJournal journal(lister.get(), own.journalName());
    QList<PriceJournal::Run> runs;
    DB_TRY(runs = journal.runs());
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().status, QStringLiteral("interrompida"));
    // The run never came to write its own count, so the three must come from its journal rows.
    QCOMPARE(runs.first().items, 3);
    QVERIFY(!runs.first().message.isEmpty());
}

void tst_PriceJournal::abandonedRunIsMarkedLiveRunIsNot()
{
    // A run of one account is held inside its fourth item (item 3) while a
    // second account, which cannot see the first one's connections, reads the
    // history.
    {
        PriceJournal journal(connection.get(), db->journalName());
        QVERIFY(journal.ensureReady());
    }
    // A lock of this test's own: server locks are seen by every test.
    const QString hold = db->name() + QStringLiteral("_hold");
    // As in the test above, the update of item 3 waits inside the trigger, here with this test's
    // lock name.
    DB_TRY(
        db->exec(QStringLiteral("create trigger hold_third before update on pedidoitens for each "
                                "row if new.coditem = 3 then set @held = get_lock('%1', 600); "
                                "end if")
                     .arg(hold)
                     .toUtf8()));
    ResultSet locked;
    DB_TRY(db->admin().run(QStringLiteral("select get_lock('%1', 10)").arg(hold), {}, &locked));
    QCOMPARE(integerAt(locked, 0, 0), qint64(1));
    PriceCorrection::Outcome outcome;
    QString failure;
    std::thread walker = correctAside(false, &outcome, &failure);
    // The run's own connection: another test's may wait on the server too.
    // The run's connection, in the trigger (which runs as its definer).
    const QString heldConnection = QStringLiteral("select id from information_schema.processlist "
                                                  "where state = 'User lock' and info like '%%1%'")
                                       .arg(hold);
    // The id of the held connection is always above 0, and count() gives 0 as long as no row
    // matches, so this waits for the run to reach its fourth item.
    QTRY_VERIFY_WITH_TIMEOUT(count(db->admin(), heldConnection) > 0, 60000);

    std::unique_ptr<DbConnection> second;
    DB_TRY(second = db->connectAsSecondAccount());
    PriceJournal history(second.get(), db->journalName());
    QList<PriceJournal::Run> runs;
    // Not seeing the connection in the process list must not be taken as proof that the run is
    // dead; this account cannot see it, and the run must still be reported as going on.
    DB_TRY(runs = history.runs());
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().status, QStringLiteral("em_andamento"));
    // So is it when the second account starts a run of its own meanwhile.
    DB_TRY(history.finishRun(
        history.beginRun(PriceJournal::RunHeader()), PriceJournal::Ending::Complete, 0));
    DB_TRY(runs = history.runs());
    // The newest run comes first, so the held one is now last and the second account's finished
    // run is at the front.
    QCOMPARE(runs.last().status, QStringLiteral("em_andamento"));

    // Its connection goes, and it cannot come back to write how the run ended,
    // as when its computer is switched off.
    const qint64 held = count(db->admin(), heldConnection);
    // The account is locked before its connection is killed; the other way round, the run could
    // connect again in between and record its failure itself. The lock affects new connections and
    // does not end the existing one.
    DB_TRY(db->exec(QStringLiteral("alter user '%1'@'%' account lock; kill connection %2")
                        .arg(db->account())
                        .arg(held)
                        .toUtf8()));
    walker.join();
    QVERIFY(!failure.isEmpty());
    DB_TRY(runs = history.runs());
    QCOMPARE(runs.last().status, QStringLiteral("interrompida"));
    QCOMPARE(runs.last().items, 3); // items 1, 2 and 10, stored and journaled
    // The reported count is compared with the rows that this run really has in the journal,
    // leaving out those of other runs.
    QCOMPARE(runs.last().items,
        count(db->admin(),
            QStringLiteral("select count(*) from %1.itens where execucao = %2")
                .arg(db->journalName())
                .arg(runs.last().id)));
    QCOMPARE(runs.first().status, QStringLiteral("concluida"));
}

// An undo puts an old price back only where the item still holds what the run stored. Here one
// item was changed afterwards and must keep its new price, while the others go back.
void tst_PriceJournal::undoLeavesConcurrentChangeAlone()
{
    const QMap<qint64, QString> before = prices(db->admin());
    PriceJournal journal(connection.get(), db->journalName());
    qint64 run = 0;
    DB_TRY(run = correct(journal));
    // Someone else changes item 2 after the run.
    DB_TRY(db->exec("update pedidoitens set ptabela = 7.77 where coditem = 2"));

    PriceJournal::UndoResult undone;
    DB_TRY(undone = journal.undo(run));
    QCOMPARE(codesOf(undone.leftAlone), QList<qint64> { 2 });
    QCOMPARE(text(undone.leftAlone.first().current), text(7.77));
    // The whole list but item 2. One changed item does not stop the undo of the rest.
    QCOMPARE(undone.restored.size(), items->recordCount() - 1);
    QMap<qint64, QString> expected = before;
    expected.insert(2, text(7.77));
    QCOMPARE(prices(db->admin()), expected);

    // Only the items asked for; a code the run never stored is reported.
    DB_TRY(db->exec("update pedidoitens set ptabela = 1 where coditem in (1, 3)"));
    // The prices of items 1 and 3 were just set to 1, so this run records 1 as their old value,
    // and that is what its undo gives back.
    const qint64 second = correct(journal);
    const QString item3 = prices(db->admin()).value(3);
    // Item 1 belongs to the run and is restored. Code 999 does not, and is reported among those
    // left alone and not silently dropped.
    DB_TRY(undone = journal.undo(second, { 1, 999 }));
    QCOMPARE(codesOf(undone.restored), QList<qint64> { 1 });
    QCOMPARE(codesOf(undone.leftAlone), QList<qint64> { 999 });
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem=1")), 1.0);
    // Item 3 was stored by the same run, but was not in the list of codes, so it keeps the
    // corrected price.
    QCOMPARE(prices(db->admin()).value(3), item3);
}

void tst_PriceJournal::undoOfUndo_data()
{
    // The column rounds what is stored: the journal must keep what it holds.
    QTest::addColumn<QByteArray>("column");
    // An empty type leaves the column as the fixture made it. The others round differently: a
    // price of 4.80 is stored as 5 in an int column, and only approximately in a float one.
    QTest::newRow("four decimals") << QByteArray();
    QTest::newRow("whole numbers") << QByteArray("int");
    QTest::newRow("single precision") << QByteArray("float");
}

// Undoes a run, undoes that undo, and then undoes the run twice more. An undo compares stored
// prices with journaled ones, so a journal that kept the unrounded price would find each rounded
// item changed and leave it alone.
void tst_PriceJournal::undoOfUndo()
{
    QFETCH(QByteArray, column);
    if (!column.isEmpty())
        DB_TRY(db->exec("alter table pedidoitens modify ptabela " + column + " null"));
    const QMap<qint64, QString> before = prices(db->admin());
    PriceJournal journal(connection.get(), db->journalName());
    qint64 run = 0;
    DB_TRY(run = correct(journal));
    const QMap<qint64, QString> corrected = prices(db->admin());
    // If the correction had changed nothing, the comparisons after the undo would hold without
    // proving anything.
    QVERIFY(corrected != before);

    PriceJournal::UndoResult undone;
    DB_TRY(undone = journal.undo(run));
    QVERIFY(undone.leftAlone.isEmpty());
    QCOMPARE(prices(db->admin()), before);
    // An undo is written into the journal as a run of its own that points to the one it undoes.
    // That is what makes it possible to undo it in turn.
    const std::optional<PriceJournal::Run> undoRun = journal.run(undone.undoRun);
    QVERIFY(undoRun);
    QCOMPARE(undoRun->operation, QStringLiteral("desfazer"));
    QCOMPARE(undoRun->undoes, run);

    PriceJournal::UndoResult redone;
    DB_TRY(redone = journal.undo(undone.undoRun));
    QVERIFY(redone.leftAlone.isEmpty());
    QCOMPARE(prices(db->admin()), corrected);

    // The run's prices are back, so it can be undone again; undone twice in
    // a row, the second finds them changed since and leaves them.
    DB_TRY(undone = journal.undo(run));
    QCOMPARE(prices(db->admin()), before);
    // Counted just before the second undo in a row, so the check at the end concerns that one
    // alone.
    const int runsBefore = journal.runs().size();
    DB_TRY(undone = journal.undo(run));
    QVERIFY(!undone.leftAlone.isEmpty());
    QCOMPARE(prices(db->admin()), before);
    // Having put nothing back, it is no run of the history.
    QCOMPARE(undone.undoRun, qint64(0));
    // A run id of 0 could still hide an empty header left in the journal, so the length of the
    // history is compared as well.
    QCOMPARE(journal.runs().size(), runsBefore);
}

void tst_PriceJournal::zeroingThenUndoRestoresNulls()
{
    // Nulls and a price with four decimals are put in before the snapshot, because these are what
    // a careless undo would bring back as 0 or rounded.
    DB_TRY(db->exec("update pedidoitens set ptabela = null where coditem in (2, 11);"
                    "update pedidoitens set ptabela = 1234.5678 where coditem = 3"));
    const QMap<qint64, QString> before = prices(db->admin());
    PriceJournal journal(connection.get(), db->journalName());
    // Zeroing works with one statement over a span of days and not through the item list, so it
    // gets a query of its own.
    SqlQuery qryR(connection.get(), QStringLiteral("qryR"));
    qint64 run = 0;
    DB_TRY(run = TableZeroing::run(qryR, QDate(2026, 3, 1), QDate(2026, 3, 31), 1, &journal));
    QVERIFY(run > 0);
    const QMap<qint64, QString> zeroed = prices(db->admin());
    QList<PriceJournal::Item> recorded;
    DB_TRY(recorded = journal.items(run));
    QVERIFY(!recorded.isEmpty());
    // Exactly the items the statement changed, each with its old value.
    for (auto it = zeroed.cbegin(); it != zeroed.cend(); ++it) {
        // An item changed if it now holds 0 and did not before. Null is the text "null" in the
        // map, so null turned into zero counts as a change and must have a journal row.
        const bool changedByZeroing
            = it.value() == QLatin1String("0") && before.value(it.key()) != QLatin1String("0");
        if (changedByZeroing)
            QVERIFY(codesOf(recorded).contains(it.key()));
    }
    // The other direction: what is recorded has the true old value and does hold zero now.
    for (const PriceJournal::Item &item : recorded) {
        QCOMPARE(text(item.oldValue), before.value(item.coditem));
        QCOMPARE(zeroed.value(item.coditem), QStringLiteral("0"));
    }
    QCOMPARE(journal.run(run)->items, recorded.size());

    PriceJournal::UndoResult undone;
    DB_TRY(undone = journal.undo(run));
    QVERIFY(undone.leftAlone.isEmpty());
    // Compared as text, so an item that was null must be null again and not 0.
    QCOMPARE(prices(db->admin()), before);
}

void tst_PriceJournal::editKeepsValueAsStored()
{
    // The column keeps four decimals: the journal keeps what it holds, so the
    // undo finds it unchanged.
    PriceJournal journal(connection.get(), db->journalName());
    SqlQuery qryItem(connection.get(), QStringLiteral("qryItem"));
    ItemPriceEdit edit(qryItem);
    edit.setJournal(&journal);
    DB_TRY(edit.read(1));
    // Six decimals are typed and the column keeps four: 12,345678 is stored as 12.3457, and that
    // is the new value the journal must have.
    DB_TRY(edit.setText(QStringLiteral("12,345678")));
    DB_TRY(QVERIFY(edit.store()));
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem=1")), 12.3457);
    const QList<PriceJournal::Run> runs = journal.runs();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first().operation, QStringLiteral("edicao"));
    const QList<PriceJournal::Item> recorded = journal.items(runs.first().id);
    // Compared with all 17 digits, so the 12.345678 that was typed would not pass.
    QCOMPARE(text(recorded.first().newValue), text(12.3457));
    QCOMPARE(text(recorded.first().oldValue), text(4.5));

    // A store that matches no row keeps nothing in the journal either.
    DB_TRY(db->exec("delete from pedidoitens where coditem = 1"));
    // The edit still holds item 1, read before it was deleted, so the store finds no row to change
    // and must throw.
    DB_TRY(edit.setText(QStringLiteral("3")));
    QVERIFY_THROWS_EXCEPTION(std::exception, edit.store());
    // Still the one run from before: the header begun for the failed store has not stayed behind.
    QCOMPARE(journal.runs().size(), 1);
}

void tst_PriceJournal::noRightsOnJournal_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("allowed");
    // Three operations by two answers, six rows in all, since each of the operations asks for
    // consent in its own place.
    for (const char *operation : { "correction", "zeroing", "edit" }) {
        QTest::addRow("%s, allowed", operation) << QString::fromLatin1(operation) << true;
        QTest::addRow("%s, refused", operation) << QString::fromLatin1(operation) << false;
    }
}

// Without rights on the journal the user is asked whether to go on. A yes stores the price without
// a journal, and a no leaves every price as it was.
void tst_PriceJournal::noRightsOnJournal()
{
    QFETCH(QString, operation);
    QFETCH(bool, allowed);
    DB_TRY(db->exec(QStringLiteral("revoke all privileges on `%1`.* from '%2'@'%'")
                        .arg(db->journalName(), db->account())
                        .toUtf8()));
    // Connected again after the revoke, so that the session starts under the reduced rights. The
    // query is bound to a connection and has to be made again too.
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    PriceJournal journal(connection.get(), db->journalName());
    QStringList asked;
    // The prices at the moment of the question. They are compared with those from before, which
    // proves that the question came ahead of the first store.
    QMap<qint64, QString> storedMeanwhile;
    journal.setConsent([&](const QString &question) {
        asked << question;
        // Asked before anything was stored.
        storedMeanwhile = prices(db->admin());
        return allowed;
    });
    const QMap<qint64, QString> before = prices(db->admin());
    // The item each operation stores, and what it stores there.
    qint64 coditem = 0;
    QString stored;
    // The expected item and price are set before the operation is called, so they are known below
    // even when it throws.
    auto act = [&] {
        if (operation == QLatin1String("correction")) {
            coditem = 10;
            stored = text(7.0);
            QCOMPARE(correct(journal), qint64(0));
        } else if (operation == QLatin1String("zeroing")) {
            coditem = 1;
            stored = text(0.0);
            SqlQuery qryR(connection.get(), QStringLiteral("qryR"));
            QCOMPARE(TableZeroing::run(qryR, QDate(2026, 3, 1), QDate(2026, 3, 31), 1, &journal),
                qint64(0));
        } else {
            coditem = 1;
            stored = text(3.0);
            SqlQuery qryItem(connection.get(), QStringLiteral("qryItem"));
            ItemPriceEdit edit(qryItem);
            edit.setJournal(&journal);
            edit.read(1);
            edit.setText(QStringLiteral("3"));
            // Stored also without a journal: the consent given changes the journaling and not the
            // result of the edit.
            QCOMPARE(edit.store(), ItemPriceEdit::Store::Stored);
        }
    };
    if (allowed)
        DB_TRY(act());
    else
        QVERIFY_THROWS_EXCEPTION(PriceJournal::Declined, act());

    // Once for the whole operation, not once for each item of a correction.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().contains(db->journalName()), qPrintable(asked.first()));
    QVERIFY(asked.first().contains(QLatin1Char('?')));
    // The question tells the user about the journal's database and may quote the server's refusal,
    // but the account's password must not appear in it.
    QVERIFY(!asked.first().contains(QString::fromLatin1(db->password())));
    QCOMPARE(storedMeanwhile, before);
    QCOMPARE(prices(db->admin()).value(coditem), allowed ? stored : before.value(coditem));
    if (!allowed)
        QCOMPARE(prices(db->admin()), before);
    // The question stood for the warning.
    QCOMPARE(journal.takeWarning(), QString());
}

void tst_PriceJournal::journalMadeByTheSqlFile()
{
    // An account that may not create the journal uses the one the
    // administrator made with db/journal.sql, the same as the program makes.
    QFile script(QStringLiteral(SOBRELA_SOURCE_DIR "/db/journal.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    SqlParam name;
    name.setText(db->journalName());
    // The script takes the name of the journal's database from this session variable, so it has to
    // be set on the connection that then runs the script.
    DB_TRY(db->admin().run(QStringLiteral("set @sobrela_journal = ?"), { &name }, nullptr));
    DB_TRY(db->exec(script.readAll()));
    // CREATE alone is taken away. The account can still write to the tables that are there, which
    // is enough when an administrator has made them.
    DB_TRY(db->exec(QStringLiteral("revoke create on `%1`.* from '%2'@'%'")
                        .arg(db->journalName(), db->account())
                        .toUtf8()));
    connection = db->connect();
    items = std::make_unique<SqlQuery>(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    PriceJournal journal(connection.get(), db->journalName());
    qint64 run = 0;
    DB_TRY(run = correct(journal));
    QVERIFY(run > 0);
    // Using a journal that somebody else made is a normal case and gives no warning.
    QCOMPARE(journal.takeWarning(), QString());

    // A second journal, made by the program itself under the administrative account, to compare
    // with the script's. Its name differs by a suffix, since both exist at the same time.
    const QString programMade = db->journalName() + QStringLiteral("_p");
    PriceJournal madeHere(&db->admin(), programMade);
    QVERIFY(madeHere.ensureReady());
    // One line for each column, with its type, nullability, key and extra attributes, in table and
    // position order. Equal lists therefore mean the same columns in the same order in the two
    // databases.
    auto columns = [this](const QString &schema) {
        SqlQuery query(&db->admin(), QStringLiteral("columns"));
        query.setSql({ QStringLiteral(
            "select concat_ws('|', table_name, column_name, column_type, is_nullable, "
            "column_key, extra) from information_schema.columns where table_schema = :schema "
            "order by table_name, ordinal_position") });
        query.paramByName(QStringLiteral("schema")).setText(schema);
        query.open();
        QStringList out;
        for (int r = 0; r < query.recordCount(); ++r)
            out << query.field(0).stringAt(r);
        return out;
    };
    QStringList fromFile, fromProgram;
    DB_TRY(fromFile = columns(db->journalName()));
    DB_TRY(fromProgram = columns(programMade));
    // Dropped before the comparison, so that a difference between the two does not leave the extra
    // database behind.
    DB_TRY(db->exec("drop database `" + programMade.toUtf8() + "`"));
    // Two empty lists would be equal too, for instance if the schema name matched nothing.
    QVERIFY(!fromFile.isEmpty());
    QCOMPARE(fromFile, fromProgram);
}

void tst_PriceJournal::orderDatabaseUnchangedButPtabela()
{
    // Describes the order database as lines of text: its tables, columns, indexes, triggers and
    // routines, then the contents. Two such lists can be compared whole, and a difference shows
    // the line it is in.
    auto snapshot = [this] {
        QStringList lines;
        auto take = [&](const QString &sql) {
            SqlQuery query(&db->admin(), QStringLiteral("snapshot"));
            query.setSql({ sql });
            // Statements on the catalogue ask for the schema by name and those on the tables have
            // no parameter, so it is set only where the statement has one.
            if (query.paramNames().contains(QStringLiteral("schema"), Qt::CaseInsensitive))
                query.paramByName(QStringLiteral("schema")).setText(db->name());
            query.open();
            // The row count goes in front of the rows, so the results of neighbouring statements
            // cannot run into one another, and an empty table still leaves a line.
            lines << QStringLiteral("%1 rows").arg(query.recordCount());
            for (int r = 0; r < query.recordCount(); ++r) {
                QStringList cells;
                // Null is written as a word, so a null that became an empty text would show as a
                // change.
                for (int c = 0; c < query.fieldCount(); ++c)
                    cells << (query.field(c).isNullAt(r) ? QStringLiteral("null")
                                                         : query.field(c).stringAt(r));
                lines << cells.join(QLatin1Char('|'));
            }
        };
        take(QStringLiteral("select table_name, engine, table_type from information_schema.tables "
                            "where table_schema = :schema order by 1"));
        take(QStringLiteral("select table_name, column_name, column_type, is_nullable, "
                            "column_default from information_schema.columns where table_schema = "
                            ":schema order by 1, 2"));
        take(QStringLiteral("select table_name, index_name, column_name, seq_in_index from "
                            "information_schema.statistics where table_schema = :schema "
                            "order by 1, 2, 4"));
        take(QStringLiteral("select trigger_name from information_schema.triggers where "
                            "trigger_schema = :schema order by 1"));
        take(QStringLiteral("select routine_name from information_schema.routines where "
                            "routine_schema = :schema order by 1"));
        // Every row of every table but the fixture's own record of updates;
        // pedidoitens without ptabela.
        for (const char *table : { "cadfunc", "cadprod", "cadcliente", "cadtabprecos",
                 "tabprecositens", "variacaopreco", "cadformapagamento", "pedido" })
            take(QStringLiteral("select * from %1 order by 1").arg(QLatin1String(table)));
        // The columns are named one by one to leave out ptabela, which is the column that the
        // operations below are meant to change.
        take(QStringLiteral("select coditem, numped, codprod, codfunc, qt, punit from "
                            "pedidoitens order by 1"));
        return lines;
    };
    QStringList before;
    DB_TRY(before = snapshot());

    // One of each operation that writes a price is run on the same data: correction, zeroing, a
    // single edit and an undo of the zeroing.
    PriceJournal journal(connection.get(), db->journalName());
    DB_TRY(correct(journal));
    SqlQuery qryR(connection.get(), QStringLiteral("qryR"));
    qint64 zeroing = 0;
    DB_TRY(zeroing = TableZeroing::run(qryR, QDate(2026, 3, 1), QDate(2026, 3, 31), 1, &journal));
    SqlQuery qryItem(connection.get(), QStringLiteral("qryItem"));
    ItemPriceEdit edit(qryItem);
    edit.setJournal(&journal);
    DB_TRY(edit.read(2));
    DB_TRY(edit.setText(QStringLiteral("3,5")));
    DB_TRY(edit.store());
    DB_TRY(journal.undo(zeroing));
    // Four operations, four runs. This makes sure that each of them really stored something, since
    // an undo that puts nothing back leaves no run.
    QCOMPARE(journal.runs().size(), 4);

    QStringList after;
    DB_TRY(after = snapshot());
    QCOMPARE(after, before);
}

// As the class is declared in this source file, moc's output for it is included at the end, where
// the class is already known.
SOBRELA_TEST_GUILESS_MAIN(tst_PriceJournal)
#include "tst_pricejournal.moc"
