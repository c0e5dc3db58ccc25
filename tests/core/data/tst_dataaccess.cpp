/*
 * Runs SQL through DbConnection, SqlQuery and Transaction and compares what comes back with rows
 * whose contents are fixed at the start. The set-up slot creates two tables and leaves a database
 * handle and one connection in members that the later slots share, so a slot that writes to them
 * has to leave behind what the others read. Failures arrive as DbError exceptions: tests that
 * expect one catch it and check its text and whether it counts as a connection error, while calls
 * that should succeed stand inside DB_TRY. Tests that stop or restart a server start their own
 * TestServer, so the shared connection is not disturbed.
 */
#include "core/data/DbConnection.h"
#include "core/data/DbError.h"
#include "core/data/SqlQuery.h"
#include "core/data/Transaction.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QDeadlineTimer>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <clocale>

using namespace Sobrela;

// The data access layer against a real server: bound parameters, typed
// results, field checks, the cursor, errors and reconnection.
class tst_DataAccess : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before the first test and then runs the slots in the order declared here.
    // A slot ending in _data is not a test itself: it supplies the rows for the slot of the same
    // name.
    void initTestCase();
    void parametersArriveWithTheirTypes();
    void parameterTextIsNeverSql();
    void resultsAreTyped();
    void declaredFieldsAreChecked_data();
    void declaredFieldsAreChecked();
    void cursorAndLocate();
    void updatesReportMatchedRows();
    void transactionEndsWithItsScope();
    void serverErrorsCarryTheClientsMessage();
    void deadServerGivesTheClientsMessage();
    void longTextsArriveWhole();
    void decimalsReadUnderAnyNumericLocale_data();
    void decimalsReadUnderAnyNumericLocale();
    void decimalCodesReadAsIntegers_data();
    void decimalCodesReadAsIntegers();
    void keyValuesBoundAsRead();
    void reconnectsAfterRestart();
    void lostConnectionRerunsOnlyReads();
    void interruptedFetchNamesTheCause();

private:
    // Declared before the connection so that it is destroyed after it: members go in reverse
    // order.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<DbConnection> connection;
};

namespace {

// DECIMAL columns without decimals, as order databases declare codes, and
// the kind each is delivered as: only the precision says whether every value
// fits. Table "codes" holds, in rows 1 to 4, the largest value of each, its
// negative (null in an unsigned column), zero and null.
struct DecimalCode
{
    const char *column;
    // Serves twice: as the precision in the column's declaration and as the count of nines in its
    // largest value.
    int digits;
    bool isUnsigned;
    FieldType kind;
};
// The entries sit on both sides of each limit. Nine nines, 999999999, stay below the 32-bit limit
// of 2147483647, while ten do not. Eighteen nines stay below the 64-bit limit of about 9.22e18,
// while nineteen do not and are delivered as Float. The unsigned columns switch at the same
// precision, since 9999999999 is also above 4294967295.
const DecimalCode DecimalCodes[] = {
    { "d1", 1, false, FieldType::Integer },
    { "d9", 9, false, FieldType::Integer },
    { "d10", 10, false, FieldType::LargeInt },
    { "d18", 18, false, FieldType::LargeInt },
    { "d19", 19, false, FieldType::Float },
    { "d65", 65, false, FieldType::Float },
    { "u9", 9, true, FieldType::Integer },
    { "u10", 10, true, FieldType::LargeInt },
};

// Grows the column list and the four rows of values together, one entry for each code, so that
// positions agree. For d1 this adds "d1 decimal(1,0)" and the values 9, -9, 0 and null. The result
// holds two statements, to be run in one go.
QByteArray decimalCodesTable()
{
    QByteArrayList columns { "k int" };
    // The first entry of each row is its k, the number by which decimalCodesReadAsIntegers picks
    // the row.
    QByteArrayList largest { "1" }, negative { "2" }, zero { "3" }, null { "4" };
    for (const DecimalCode &c : DecimalCodes) {
        columns << QByteArray(c.column) + " decimal(" + QByteArray::number(c.digits) + ",0)"
                + (c.isUnsigned ? " unsigned" : "");
        largest << QByteArray(c.digits, '9');
        // An unsigned column cannot hold a negative number, so its place in the row is filled with
        // null to keep the value count right.
        negative << (c.isUnsigned ? QByteArray("null") : "-" + QByteArray(c.digits, '9'));
        zero << "0";
        null << "null";
    }
    return "create table codes (" + columns.join(", ") + "); insert into codes values ("
        + largest.join(", ") + "), (" + negative.join(", ") + "), (" + zero.join(", ") + "), ("
        + null.join(", ") + ");";
}

} // namespace

// Row 1 has a value in every column but n, and its b is too large for 32 bits. Row 2 is null in
// every column but i and b. Row 3 already has n = 1, which updatesReportMatchedRows depends on.
void tst_DataAccess::initTestCase()
{
    db = std::make_unique<TestDatabase>(QStringLiteral("dataaccess"));
    DB_TRY(
        db->exec("create table t (i int, b bigint, d decimal(15,4), f double, dt date, "
                 "s varchar(20), n int);"
                 "insert into t values (1, 5000000000, 12.3450, 0.5, '2026-02-28', 'Ação', null),"
                 "(2, -7, null, null, null, null, null), (3, 9, 1, 2, '2026-03-01', 'x', 1);"));
    DB_TRY(db->exec(decimalCodesTable()));
    // The program's account knows only the sales tables; this test's own tables
    // are granted to it here.
    const QByteArray account = db->account().toLatin1() + "@'%'";
    // Update is needed because the update and transaction tests write to t through the program's
    // account; codes is only read.
    DB_TRY(db->exec("grant select, update on t to " + account));
    DB_TRY(db->exec("grant select on codes to " + account));
    connection = db->connect();
}

void tst_DataAccess::parametersArriveWithTheirTypes()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // The names i32 and txt occur twice, the first in two spellings: eight uses make six
    // parameters, and g must come out as -5 * 2 = -10.
    q.setSql({ QStringLiteral("select :i32 + 0 as a, :i64 as b, :dbl as c, :day as d,"),
        QStringLiteral(" :txt as e, :nul as f, :I32 * 2 as g,"),
        QStringLiteral(" (select count(*) from t where i = :txt) as h") });
    q.paramByName(QStringLiteral("i32")).setInt32(-5);
    q.paramByName(QStringLiteral("i64")).setInt64(5000000000LL);
    q.paramByName(QStringLiteral("dbl")).setDouble(0.1);
    q.paramByName(QStringLiteral("day")).setDate(QDate(2026, 2, 28));
    q.paramByName(QStringLiteral("txt")).setText(QStringLiteral("3"));
    q.paramByName(QStringLiteral("nul")).setNull();
    QCOMPARE(q.paramNames().size(), 6); // a repeated name is one parameter
    DB_TRY(q.open());
    // The column is called a; field names, like parameter names, are found whatever their case.
    QCOMPARE(q.fieldByName(QStringLiteral("A")).asLargeInt(), -5);
    QCOMPARE(q.fieldByName(QStringLiteral("b")).asLargeInt(), 5000000000LL);
    QCOMPARE(q.fieldByName(QStringLiteral("c")).asFloat(), 0.1);
    QCOMPARE(q.fieldByName(QStringLiteral("d")).asDate(), QDate(2026, 2, 28));
    QCOMPARE(q.fieldByName(QStringLiteral("e")).asString(), QStringLiteral("3"));
    QVERIFY(q.fieldByName(QStringLiteral("f")).isNull());
    QCOMPARE(q.fieldByName(QStringLiteral("g")).asLargeInt(), -10);
    QCOMPARE(q.fieldByName(QStringLiteral("h")).asInteger(), 1); // text compared as a number
}

void tst_DataAccess::parameterTextIsNeverSql()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    q.setSql({ QStringLiteral("select count(*) as n from t where s = :s") });
    // Pasted into the statement, this text would make the condition true for all three rows. Cut
    // off at the quote it would match the 'x' of row 3. Only a comparison with the whole text
    // gives 0.
    q.paramByName(QStringLiteral("s")).setText(QStringLiteral("x' or '1'='1"));
    DB_TRY(q.open());
    QCOMPARE(q.field(0).asInteger(), 0);
    // Colons inside quotes and comments are no parameters.
    q.setSql({ QStringLiteral("select ':s' as a, `:s` as b -- :s"),
        QStringLiteral("from (select 1 as `:s`) x /* :s */") });
    // The "--" comment runs to the end of its line, so the pieces given to setSql must be joined
    // with a line break; otherwise the from clause would vanish into the comment and the open
    // below would fail.
    QVERIFY(q.paramNames().isEmpty());
    DB_TRY(q.open());
    QCOMPARE(q.field(0).asString(), QStringLiteral(":s"));
}

void tst_DataAccess::resultsAreTyped()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    q.setSql({ QStringLiteral("select i, b, d, f, dt, s, n from t order by i") });
    DB_TRY(q.open());
    const ResultSet &r = q.result();
    QCOMPARE(r.columnType(0), FieldType::Integer);
    QCOMPARE(r.columnType(1), FieldType::LargeInt);
    QCOMPARE(r.columnType(2), FieldType::Float);
    QCOMPARE(r.columnType(4), FieldType::Date);
    QCOMPARE(r.columnType(5), FieldType::String);
    // Opening leaves the cursor on the first row, and the order by makes that row 1, whose 12.3450
    // reads as 12.345.
    QCOMPARE(q.fieldByName(QStringLiteral("d")).asFloat(), 12.345);
    QCOMPARE(q.fieldByName(QStringLiteral("s")).asString(), QStringLiteral("Ação"));
    // On to row 2, where these columns are null.
    q.next();
    // Null numbers read 0, null texts empty.
    QVERIFY(q.fieldByName(QStringLiteral("d")).isNull());
    // QCOMPARE allows doubles a relative difference, but against 0.0 that leaves no room: only an
    // exact zero passes.
    QCOMPARE(q.fieldByName(QStringLiteral("d")).asFloat(), 0.0);
    QCOMPARE(q.fieldByName(QStringLiteral("s")).asString(), QString());
    QCOMPARE(q.fieldByName(QStringLiteral("s")).displayText(), QString());
    // A null date reads as an invalid QDate, so isValid() tells it from a real one.
    QVERIFY(!q.fieldByName(QStringLiteral("dt")).asDate().isValid());
}

void tst_DataAccess::declaredFieldsAreChecked_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("declared");
    QTest::addColumn<QString>("error");
    // Field kinds travel through the data table as int and are turned back by FieldType(declared)
    // in the test. An empty error text means that the query must open.
    const int integer = int(FieldType::Integer), largeInt = int(FieldType::LargeInt),
              real = int(FieldType::Float), date = int(FieldType::Date);
    QTest::newRow("64-bit read as 32-bit")
        << "b" << integer << "Type mismatch for field 'b', expecting: Integer actual: LargeInt";
    QTest::newRow("text read as number")
        << "s" << real << "Type mismatch for field 's', expecting: Float actual: String";
    QTest::newRow("number read as date")
        << "d" << date << "Type mismatch for field 'd', expecting: Date actual: Float";
    QTest::newRow("32-bit read as 64-bit fits") << "i" << largeInt << QString();
    QTest::newRow("integer read as number fits") << "i" << real << QString();
    QTest::newRow("decimal read as number") << "d" << real << QString();
    // Column w is b cast to decimal(12,0). It is delivered as LargeInt, as the 12 digit row below
    // shows, and still passes where Float is declared; the bigint b itself is refused there.
    QTest::newRow("whole decimal read as number") << "w" << real << QString();
    QTest::newRow("64-bit read as number")
        << "b" << real << "Type mismatch for field 'b', expecting: Float actual: LargeInt";
    QTest::newRow("whole decimal of 12 digits read as 32-bit")
        << "w" << integer << "Type mismatch for field 'w', expecting: Integer actual: LargeInt";
    QTest::newRow("case does not matter") << "I" << integer << QString();
    // Errors met while opening carry no query name, unlike the fieldByName error checked at the
    // end of the test.
    QTest::newRow("missing") << "nothere" << integer << "Field 'nothere' not found";
}

void tst_DataAccess::declaredFieldsAreChecked()
{
    QFETCH(QString, column);
    QFETCH(int, declared);
    QFETCH(QString, error);
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // Declared before the SQL is set: the declaration must outlive setSql, since the check takes
    // place in open().
    q.addField(column, FieldType(declared));
    q.setSql({ QStringLiteral("select i, b, d, f, dt, s, cast(b as decimal(12,0)) as w from t") });
    // Both outcomes are checked in one pass. If open() succeeds, the expected error must be empty;
    // if it throws, the message must equal it, so an unexpected error shows its own text in the
    // failure. A refused open must also leave the query inactive.
    try {
        q.open();
        QVERIFY2(error.isEmpty(), "opened despite the mismatch");
        QVERIFY(q.isActive());
    } catch (const DbError &e) {
        QCOMPARE(e.message(), error);
        QVERIFY(!q.isActive());
    }
    // A closed query reads null; a field it does not have is named with the query.
    q.close();
    QVERIFY(q.field(0).isNull());
    try {
        q.fieldByName(QStringLiteral("zz"));
        QFAIL("found a field that is not there");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), QStringLiteral("q: Field 'zz' not found"));
    }
}

void tst_DataAccess::cursorAndLocate()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    q.setSql({ QStringLiteral("select i, b from t order by i") });
    DB_TRY(q.open());
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.recNo(), 1);
    QVERIFY(!q.eof());
    QList<int> walked;
    // The third next() finds no further row: it sets eof, which ends the loop, and leaves recNo at
    // 3.
    for (q.first(); !q.eof(); q.next())
        walked << q.fieldByName(QStringLiteral("i")).asInteger();
    QCOMPARE(walked, (QList<int> { 1, 2, 3 }));
    QCOMPARE(q.recNo(), 3); // past the end, the last row stays current
    // The cursor stands on row 3 and the match is row 2, so locate has to look behind the current
    // row as well.
    QVERIFY(q.locate(QStringLiteral("b"), -7));
    QCOMPARE(q.recNo(), 2);
    // A search without a match returns false and leaves the cursor where it was.
    QVERIFY(!q.locate(QStringLiteral("b"), 1234));
    QCOMPARE(q.recNo(), 2);

    q.setSql({ QStringLiteral("select i from t where i > 100") });
    DB_TRY(q.open());
    // With no rows the query is still active, but eof and bof hold together and recNo is 0, so a
    // loop up to eof does not run at all.
    QVERIFY(q.isActive() && q.isEmpty() && q.eof() && q.bof());
    QCOMPARE(q.recNo(), 0);
}

void tst_DataAccess::updatesReportMatchedRows()
{
    SqlQuery u(connection.get(), QStringLiteral("u"));
    u.setSql({ QStringLiteral("update t set n = :n where i = :i") });
    u.paramByName(QStringLiteral("n")).setInt32(1);
    u.paramByName(QStringLiteral("i")).setInt64(3); // n is already 1: matched, not changed
    DB_TRY(u.execSql());
    // By default the server counts only rows whose values changed, which would give 0 here; 1
    // shows that matched rows are counted. A caller can thus take 0 to mean that the row does not
    // exist.
    QCOMPARE(u.rowsAffected(), 1);
    // Only i is set again; n keeps its value from the first run.
    u.paramByName(QStringLiteral("i")).setInt64(99);
    DB_TRY(u.execSql());
    QCOMPARE(u.rowsAffected(), 0);
}

// A transaction left without commit, by an exception or the end of its
// scope, keeps nothing; what it committed, or committed and chained, stays.
void tst_DataAccess::transactionEndsWithItsScope()
{
    // Writes through the shared connection, the one the transactions are opened on. The statement
    // returns no rows, so run() gets a null result pointer.
    const auto setN = [this](int n) {
        SqlParam value;
        value.setInt32(n);
        connection->run(QStringLiteral("update t set n = ? where i = 2"), { &value }, nullptr);
    };
    const auto storedN
        = [this] { return db->value(QStringLiteral("select n from t where i = 2")); };
    // Puts row 2 back on every way out, also when a failed check returns from the middle of the
    // test.
    const auto restore = qScopeGuard([this] { db->exec("update t set n = null where i = 2"); });
    // The transaction is destroyed while the exception unwinds, before the handler is entered, so
    // the 5 is already undone when the checks below run.
    try {
        Transaction transaction(*connection);
        setN(5);
        throw std::runtime_error("left early");
    } catch (const std::runtime_error &) { }
    QVERIFY(!connection->inTransaction());
    QCOMPARE(storedN(), 0.0); // null
    // The 6 is committed and a new transaction begins at once, which is why isOpen() still holds.
    // The 7 belongs to that second transaction and is lost at the closing brace, so 6 remains.
    DB_TRY({
        Transaction transaction(*connection);
        setN(6);
        transaction.commitAndContinue();
        QVERIFY(transaction.isOpen());
        setN(7);
    });
    QVERIFY(!connection->inTransaction());
    QCOMPARE(storedN(), 6.0);
    // After a plain commit the transaction is closed, and the end of the scope must not undo the
    // 8.
    DB_TRY({
        Transaction transaction(*connection);
        setN(8);
        transaction.commit();
        QVERIFY(!transaction.isOpen());
    });
    QCOMPARE(storedN(), 8.0);
}

void tst_DataAccess::serverErrorsCarryTheClientsMessage()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // The program's account sees no table it was not granted, so a missing
    // column is the error it meets.
    q.setSql({ QStringLiteral("select nosuchcolumn from t") });
    try {
        q.open();
        QFAIL("no error");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Unknown column 'nosuchcolumn'")),
            qPrintable(e.message()));
        // The server refused the statement, but the session is intact. Callers can tell the two
        // cases apart by this flag.
        QVERIFY(!e.isConnectionError());
    }
    // The connection goes on.
    q.setSql({ QStringLiteral("select 1") });
    DB_TRY(q.open());
    QCOMPARE(q.field(0).asInteger(), 1);
}

void tst_DataAccess::deadServerGivesTheClientsMessage()
{
    // Built by hand rather than by db->connect(), so that it points at a port without a server.
    DbConnection dead;
    dead.setHost(QStringLiteral("127.0.0.1"));
    dead.setPort(1); // nothing listens there
    dead.setPassword("not-the-password");
    SqlQuery q(&dead, QStringLiteral("q"));
    q.setSql({ QStringLiteral("select 1") });
    try {
        q.open();
        QFAIL("connected to nothing");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Can't connect")), qPrintable(e.message()));
        // Error texts may be shown or logged, so the password must not appear in them.
        QVERIFY(!e.message().contains(QStringLiteral("not-the-password")));
        QVERIFY(e.isConnectionError());
    }
    QVERIFY(!dead.isOpen());

    // A refused password names no password either.
    auto refused = db->connect();
    // db->connect() hands over a connection with its settings filled in but not yet opened, so the
    // password can still be replaced before open().
    refused->setPassword("wrong-password-value");
    try {
        refused->open();
        QFAIL("a wrong password was taken");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Access denied")), qPrintable(e.message()));
        QVERIFY(!e.message().contains(QStringLiteral("wrong-password-value")));
    }
}

void tst_DataAccess::longTextsArriveWhole()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // The text has 2 * 100000 = 200000 characters, more than a 16-bit length can express. The
    // short column after it shows that reading the long one does not disturb its neighbour.
    q.setSql({ QStringLiteral("select repeat('ab', 100000) as big, 'small' as s") });
    DB_TRY(q.open());
    QCOMPARE(q.field(0).asString().size(), 200000);
    QCOMPARE(q.field(1).asString(), QStringLiteral("small"));
}

void tst_DataAccess::reconnectsAfterRestart()
{
    SKIP_UNLESS_SERVER_CONTROL();
    // A server of its own, because stopping the shared one would break the other tests. It is
    // declared before the database on it and so outlives it.
    TestServer own { QString() };
    TestDatabase onOwn(QStringLiteral("restart"), &own);
    int connects = 0;
    DbConnection c;
    // Called before each attempt to connect. The settings are read from own and onOwn at that
    // moment, so a port that changed with the restart would be picked up. The captured objects are
    // declared before c and outlive it.
    c.setBeforeConnect([&](DbConnection &conn) {
        ++connects;
        conn.setHost(QStringLiteral("127.0.0.1"));
        conn.setPort(own.port());
        conn.setUser(onOwn.account());
        conn.setPassword(onOwn.password());
        conn.setDatabase(onOwn.name());
    });
    SqlQuery q(&c, QStringLiteral("q"));
    q.setSql({ QStringLiteral("select count(*) from cadfunc") });
    DB_TRY(q.open());
    QCOMPARE(connects, 1);

    own.control(QStringLiteral("stop"));
    try {
        q.open();
        QFAIL("ran on a stopped server");
    } catch (const DbError &e) {
        QVERIFY(e.isConnectionError());
    }
    own.control(QStringLiteral("start"));
    // The next statement opens the connection again, reading the settings first.
    DB_TRY(q.open());
    // A lower bound only: the failed run on the stopped server may have tried to connect too, and
    // each attempt counts.
    QVERIFY(connects >= 2);
    QCOMPARE(q.field(0).asInteger(), 0);
}

void tst_DataAccess::lostConnectionRerunsOnlyReads()
{
    SKIP_UNLESS_SERVER_CONTROL();
    TestServer own { QString() };
    TestDatabase onOwn(QStringLiteral("rerun"), &own);
    DB_TRY(onOwn.exec(
        "insert into pedidoitens (coditem, numped, codprod, ptabela) values (1, 1, 1, 5)"));
    int readerOpenings = 0;
    auto reader = onOwn.connect();
    reader->setBeforeConnect([&](DbConnection &) { ++readerOpenings; });
    // Reader and writer have separate connections. With a shared one, the search would reopen it
    // and the update would never meet the loss.
    auto writer = onOwn.connect();
    // No ping first, however long the restart took: the statements themselves
    // meet the lost connection, as they do right after a quick restart.
    reader->setPingAfterIdle(-1);
    writer->setPingAfterIdle(-1);
    SqlQuery search(reader.get(), QStringLiteral("search"));
    search.setSql({ QStringLiteral("select ptabela from pedidoitens where coditem = 1") });
    SqlQuery update(writer.get(), QStringLiteral("update"));
    update.setSql({ QStringLiteral("update pedidoitens set ptabela = 7 where coditem = 1") });
    // These first runs open both connections and change ptabela from 5 to 7, the value the search
    // must find after the restart.
    DB_TRY(search.open());
    DB_TRY(update.execSql());
    QCOMPARE(readerOpenings, 1);

    own.control(QStringLiteral("restart"));

    // The read reopens, reading the settings again, and runs once more unseen.
    DB_TRY(search.open());
    QCOMPARE(search.field(0).asFloat(), 7.0);
    QCOMPARE(readerOpenings, 2);
    // The write may have been applied before the loss, so it reports it.
    try {
        // Running the statement again unseen could apply a write twice, so the loss has to reach
        // the caller, who alone can decide whether to repeat it.
        update.execSql();
        QFAIL("a write on a lost connection reported success");
    } catch (const DbError &e) {
        QVERIFY2(e.isConnectionError(), qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
    }
    // Its next run opens a new connection.
    DB_TRY(update.execSql());
    // ptabela was 7 already, but matched rows count, so the result is 1 whether or not the lost
    // run was applied.
    QCOMPARE(update.rowsAffected(), 1);
}

// A worker thread fetches a long result while this thread waits for the server to pause in the
// middle of it and then kills the session. The fetch must end in an error that names the cause,
// not in a shortened result.
void tst_DataAccess::interruptedFetchNamesTheCause()
{
    // A result long enough to be mid-way when the server stops sending it.
    DB_TRY(db->exec("insert into pedidoitens (coditem, numped, codprod) "
                    "select seq, seq, 1 from seq_1_to_100000"));
    auto fetcher = db->connect();
    SqlQuery self(fetcher.get(), QStringLiteral("self"));
    self.setSql({ QStringLiteral("select connection_id()") });
    DB_TRY(self.open());
    // The server's own number for this session: it limits the pause to this connection, finds it
    // in the process list and names it to kill.
    const qint64 threadId = self.field(0).asLargeInt();

    // The server pauses half-way through the rows, on this connection only
    // (should the statement run again on a new one, it would end, not hang).
    SqlParam id;
    id.setInt64(threadId);
    // Atomic because the polling loop reads it while the worker runs. The plain variables below
    // are written by the worker and read only after join(), which makes its writes visible here.
    std::atomic<bool> ended { false };
    QString message;
    unsigned code = 0;
    // Stays at -1 unless run() returns normally.
    int rowsKept = -1;
    std::thread worker([&] {
        ResultSet rows;
        try {
            fetcher->run(
                QStringLiteral("select coditem, if(coditem = 50000 and connection_id() = ?,"
                               " sleep(600), 0) as pause from pedidoitens"),
                { &id }, &rows);
            rowsKept = rows.rowCount();
        } catch (const DbError &e) {
            message = e.message();
            code = e.code();
        }
        ended = true;
    });

    // Goes through the administrative connection, since the fetcher's own is busy with the result.
    SqlQuery sleeping(&db->admin(), QStringLiteral("sleeping"));
    sleeping.setSql({ QStringLiteral("select count(*) from information_schema.processlist"),
        QStringLiteral("where id = :id and state = 'User sleep'") });
    sleeping.paramByName(QStringLiteral("id")).setInt64(threadId);
    // Two minutes, well under the ten minutes of sleep(600), so a pause once reached is still on
    // when the loop looks for it.
    const QDeadlineTimer patience(120 * 1000);
    bool paused = false;
    QString adminError;
    // Nothing may leave the function before worker.join(): destroying a std::thread that is still
    // joinable ends the process. Exceptions are therefore kept as text, and the checks that could
    // return early come after the join.
    try {
        // Stops when the pause is seen, when the worker has finished without one, or when the time
        // is up; only the first leads to the kill.
        while (!paused && !ended && !patience.hasExpired()) {
            sleeping.open();
            paused = sleeping.field(0).asInteger() == 1;
            if (!paused)
                QThread::msleep(20);
        }
        if (paused) {
            SqlQuery kill(&db->admin(), QStringLiteral("kill"));
            kill.setSql({ QStringLiteral("kill :id") });
            kill.paramByName(QStringLiteral("id")).setInt64(threadId);
            kill.execSql();
        }
    } catch (const std::exception &e) {
        adminError = QString::fromUtf8(e.what());
    }
    worker.join();
    QVERIFY2(adminError.isEmpty(), qPrintable(adminError));
    QVERIFY2(paused, "the statement never reached its pause");

    // Had run() returned with the rows received so far, this would hold their number: a broken
    // fetch must not pass for a complete result.
    QCOMPARE(rowsKept, -1);
    QVERIFY2(DbError::isConnectionErrorCode(code), qPrintable(QString::number(code)));
    // Which of the two texts arrives depends on whether the client still receives the server's
    // notice or only finds the connection gone.
    QVERIFY2(message.contains(QStringLiteral("killed"), Qt::CaseInsensitive)
            || message.contains(QStringLiteral("Lost connection"), Qt::CaseInsensitive),
        qPrintable(message));
    // The connection is opened afresh for the next statement.
    DB_TRY(self.open());
    // A different session number proves that a new connection was opened.
    QVERIFY(self.field(0).asLargeInt() != threadId);
}

void tst_DataAccess::decimalsReadUnderAnyNumericLocale_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<double>("value");
    QTest::addRow("price") << "cast(19.90 as decimal(15,4))" << 19.9;
    QTest::addRow("negative, below one") << "cast(-0.0001 as decimal(9,4))" << -0.0001;
    QTest::addRow("fifteen digits")
        << "cast(12345678901.2345 as decimal(15,4))" << 12345678901.2345;
    // 35 digits before the point and 30 after it, the full 65 of the type. A double keeps about 17
    // significant digits, so the expected value can be written shorter.
    QTest::addRow("sixty-five digits")
        << "cast('12345678901234567890123456789012345.123456789012345678901234567890'"
           " as decimal(65,30))"
        << 12345678901234567890123456789012345.123456789;
    // The operands' scales add up in a product: 1.5 * (7.50 - 7) arrives with seven decimals, as
    // 0.7500000.
    QTest::addRow("computed") << "cast(1.5 as decimal(15,3)) * (cast(7.50 as decimal(15,4))"
                                 " - cast(7 as decimal(15,4)))"
                              << 0.75;
}

// The client library would read DECIMAL values with strtod, which follows
// LC_NUMERIC and stops at the "." under a decimal comma.
void tst_DataAccess::decimalsReadUnderAnyNumericLocale()
{
    QFETCH(QString, expression);
    QFETCH(double, value);
    // setlocale returns null if the locale is not installed, and the test then fails rather than
    // passing under a decimal point.
    QVERIFY(std::setlocale(LC_NUMERIC, brazilianLocaleName()));
    // The locale belongs to the whole process, so it is pinned again on every way out, failed
    // checks included.
    const auto pin = qScopeGuard([] { NumericLocale::pin(); });
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // The expression is SQL and not a value, so it is put into the text instead of being bound.
    q.setSql({ QStringLiteral("select %1 as v").arg(expression) });
    DB_TRY(q.open());
    QCOMPARE(q.field(0).dataType(), FieldType::Float);
    QCOMPARE(q.field(0).asFloat(), value);
}

void tst_DataAccess::decimalCodesReadAsIntegers_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("value"); // as the server writes it; empty for null
    for (const DecimalCode &c : DecimalCodes) {
        const QString largest(c.digits, QLatin1Char('9'));
        QTest::addRow("%s, largest", c.column) << c.column << int(c.kind) << 1 << largest;
        // Row 2 of an unsigned column holds null, so there is no negative case to read.
        if (!c.isUnsigned)
            QTest::addRow("%s, negative", c.column)
                << c.column << int(c.kind) << 2 << QStringLiteral("-") + largest;
        QTest::addRow("%s, zero", c.column) << c.column << int(c.kind) << 3 << "0";
        QTest::addRow("%s, null", c.column) << c.column << int(c.kind) << 4 << QString();
    }
}

// A code declared DECIMAL(9,0) reads as a 32-bit integer, exactly and under
// a decimal comma; one that may not fit in 32 bits does not.
void tst_DataAccess::decimalCodesReadAsIntegers()
{
    QFETCH(QString, column);
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, value);
    QVERIFY(std::setlocale(LC_NUMERIC, brazilianLocaleName()));
    const auto pin = qScopeGuard([] { NumericLocale::pin(); });
    SqlQuery q(connection.get(), QStringLiteral("q"));
    // A column name cannot be bound as a parameter and goes into the text; the row number can and
    // does.
    q.setSql({ QStringLiteral("select %1 from codes where k = :k").arg(column) });
    q.paramByName(QStringLiteral("k")).setInt32(row);
    DB_TRY(q.open());
    QCOMPARE(q.result().columnType(0), FieldType(kind));
    QCOMPARE(q.field(0).isNull(), value.isEmpty());
    // Null needs no branch of its own: the empty text converts to 0, which is also what a null
    // number reads as.
    if (FieldType(kind) == FieldType::Float)
        QCOMPARE(q.field(0).asFloat(), value.toDouble());
    else
        QCOMPARE(q.field(0).asLargeInt(), value.toLongLong());

    // As the item search reads its codes.
    q.close();
    // The declaration is added to the same query; its SQL and the bound k stay in force for the
    // second open.
    q.addField(column, FieldType::Integer);
    try {
        q.open();
        // Reaching this line is right only for codes of up to nine digits. For d10, open() must
        // throw instead, with "expecting: Integer actual: LargeInt".
        QCOMPARE(FieldType(kind), FieldType::Integer);
        QCOMPARE(q.field(0).asInteger(), value.toInt());
    } catch (const DbError &e) {
        QCOMPARE(e.message(),
            QStringLiteral("Type mismatch for field '%1', expecting: Integer actual: %2")
                .arg(column, fieldTypeName(FieldType(kind))));
    }
}

// Values sent back to the server keep the kind they were read in.
void tst_DataAccess::keyValuesBoundAsRead()
{
    SqlQuery q(connection.get(), QStringLiteral("q"));
    q.setSql({ QStringLiteral("select i, b, d, f, dt, s, n from t where i = 1") });
    DB_TRY(q.open());
    // In the order of the select list above, so that kinds[f] belongs to field f. The decimal d
    // and the double f both become Double, and the null n becomes Null whatever its column type.
    const QList<SqlParam::Type> kinds { SqlParam::Type::Int32, SqlParam::Type::Int64,
        SqlParam::Type::Double, SqlParam::Type::Double, SqlParam::Type::Date, SqlParam::Type::Text,
        SqlParam::Type::Null };
    SqlQuery back(connection.get(), QStringLiteral("back"));
    back.setSql({ QStringLiteral("select count(*) from t where i = :i and b = :b and d = :d"
                                 " and f = :f and dt = :dt and s = :s and :n is null") });
    // The parameters are named after the columns, so each field finds its own by name.
    for (int f = 0; f < q.fieldCount(); ++f) {
        SqlParam &param = back.paramByName(q.field(f).fieldName());
        q.field(f).assignTo(param, 0);
        QCOMPARE(param.type(), kinds[f]);
    }
    QCOMPARE(back.paramByName(QStringLiteral("d")).doubleValue(), 12.345);
    DB_TRY(back.open());
    // All conditions must hold at once: a date, decimal or text altered on the way back would make
    // the count 0.
    QCOMPARE(back.field(0).asInteger(), 1);
}

// The moc file is included after this because the class with Q_OBJECT is declared in a source
// file, not in a header.
SOBRELA_TEST_GUILESS_MAIN(tst_DataAccess)
#include "tst_dataaccess.moc"
