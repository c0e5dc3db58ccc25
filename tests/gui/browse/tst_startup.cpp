/*
 * Runs the main window's start-up against a real database and checks which rows, totals and
 * message boxes result. Before each test, init() builds a fresh database from the fixture plus
 * orders dated relative to today. A test then spoils or alters the data or settings, starts
 * catching boxes, and only then constructs the window, because construction already runs the first
 * search. Controls are found by object name and the search button drives later searches, so the
 * tests see what a user would see.
 */
#include "BoxCatcher.h"
#include "core/data/SqlQuery.h"
#include "core/settings/ErrorText.h"
#include "FormControl.h"
#include "gui/browse/MainWindow.h"
#include "gui/common/ErrorBox.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

using namespace Sobrela;

// Lets QTest::addColumn and QFETCH carry a callable, so each data row can supply its own throwing
// handler.
Q_DECLARE_METATYPE(std::function<void()>)

// The program's start: the creation step, the settings it reads and how
// errors reach the user.
class tst_Startup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void opensOnFirstSalespersonAndLastThirtyDays();
    void serverDownShowsTheClientsMessage();
    void noSalespersonSearchesCodeZero();
    void errorInAHandlerIsShownAndTheWindowGoesOn();
    void unexpectedErrorInAHandlerIsShown_data();
    void unexpectedErrorInAHandlerIsShown();
    void searchReconnectsAfterServerRestart();
    // Qt Test runs slots in declaration order, so the tests that expect programEnded() to be false
    // run before this one, which makes it true.
    void missingServerFileWarnsAndEnds();

private:
    std::unique_ptr<TestDatabase> db;
};

void tst_Startup::initTestCase()
{
    // The expected totals depend on this locale: 1244.56 is shown as "1.244,56".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Runs before every test, and before every data row of a data-driven one, so changes such as a
// renamed table or an updated salesperson start again from the fixture.
void tst_Startup::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // The fixture goes in first because the inserts below use its tables. Their dates come from
    // the server's curdate(), while the window's default range is checked against this process's
    // date, so both clocks must be on the same day.
    DB_TRY(db->exec(fixture.readAll()));
    // Orders of today and of 30 and 31 days ago for Ana (1).
    DB_TRY(db->exec("insert into pedido values (2000, curdate(), 100, 1, 1, 1, 'S', 'P', null),"
                    " (2001, curdate() - interval 30 day, 100, 1, 1, 1, 'S', 'P', null),"
                    " (2002, curdate() - interval 31 day, 100, 1, 1, 1, 'S', 'P', null);"
                    "insert into pedidoitens values (20, 2000, 10, 1, 2, 5.00, 4.50),"
                    " (21, 2001, 11, 1, 1, 1234.56, 1000), (22, 2002, 10, 1, 1, 5.00, 4.50)"));
}

void tst_Startup::opensOnFirstSalespersonAndLastThirtyDays()
{
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(control<QDateEdit>(window, "dt2")->date(), QDate::currentDate());
    QCOMPARE(control<QDateEdit>(window, "dt1")->date(), QDate::currentDate().addDays(-30));
    QCOMPARE(
        control<LookupComboBox>(window, "DBLookupComboBox1")->currentText(), QStringLiteral("Ana"));
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(),
        2); // today and 30 days ago; 31 is out
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recNo(), 1);
    // Two units at 5,00 plus one at 1.234,56 give 1.244,56. Order 2002, being 31 days old, would
    // add another 5,00 if the range were one day too wide.
    QCOMPARE(control<QLabel>(window, "Label3")->text(), QStringLiteral("1.244,56"));
    // The margin of the same two rows: 2 x (5,00 - 4,50) = 1,00, plus 1.234,56 - 1.000 = 234,56.
    QCOMPARE(control<QLabel>(window, "Label4")->text(), QStringLiteral("235,56"));
    QVERIFY(!ErrorBox::programEnded());
}

void tst_Startup::serverDownShowsTheClientsMessage()
{
    // Written before the window exists, since the connection is attempted while it is being
    // constructed.
    db->writeSetting(QStringLiteral("porta.txt"), "1\n"); // nothing listens on port 1
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    QCOMPARE(boxes.boxes().size(), 1);
    const BoxCatcher::Box box = boxes.boxes().first();
    QVERIFY2(box.text.startsWith(QStringLiteral("Can't connect")), qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, ErrorText::programTitle(QCoreApplication::applicationFilePath()));
    QCOMPARE(control<LookupComboBox>(window, "DBLookupComboBox1")->count(), 0);
    QCOMPARE(control<QLabel>(window, "Label3")->text(), QString());
    QVERIFY(!ErrorBox::programEnded());

    // The list stays closed for the run: every search now fails the same way.
    boxes.clear();
    // The search needs the salesperson's code from qryVendedor, which never opened and so has no
    // such field. The error is therefore about the field and not about the connection.
    control<QPushButton>(window, "btnPesquisa")->click();
    QCOMPARE(boxes.texts(), QStringList { "qryVendedor: Field 'codfunc' not found." });
}

void tst_Startup::noSalespersonSearchesCodeZero()
{
    // With nobody on commission the combo has no entry to select. Giving today's item 20 to code 0
    // leaves exactly one row to find, which tells a search for code 0 from no search at all; item
    // 21 is in range too but stays with Ana.
    DB_TRY(db->exec("update cadfunc set recebecomissao = 'N';"
                    "update pedidoitens set codfunc = 0 where coditem = 20"));
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    QVERIFY(boxes.boxes().isEmpty());
    QCOMPARE(control<LookupComboBox>(window, "DBLookupComboBox1")->currentIndex(), -1);
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 1);
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("coditem")).asLargeInt(),
        20);
}

void tst_Startup::errorInAHandlerIsShownAndTheWindowGoesOn()
{
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    // Renamed only after construction, so the opening search succeeds and the single box counted
    // below comes from the click.
    DB_TRY(db->exec("rename table pedido to pedido_old"));
    control<QPushButton>(window, "btnPesquisa")->click();
    QCOMPARE(boxes.boxes().size(), 1);
    // Only the ending is compared because the server puts the database name before the table name.
    QVERIFY2(boxes.texts().first().endsWith(QStringLiteral("pedido' doesn't exist.")),
        qPrintable(boxes.texts().first()));
    // The grid is empty, and so are the totals: they belonged to the rows that went.
    QCOMPARE(control<SqlQuery>(window, "qryLista")->isActive(), false);
    QCOMPARE(control<QLabel>(window, "Label3")->text(), QString());
    QCOMPARE(control<QLabel>(window, "Label4")->text(), QString());
    DB_TRY(db->exec("rename table pedido_old to pedido"));
    control<QPushButton>(window, "btnPesquisa")->click();
    // The boxes were not cleared, so a count still at one proves that the second search raised no
    // new error.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 2);
}

void tst_Startup::unexpectedErrorInAHandlerIsShown_data()
{
    QTest::addColumn<std::function<void()>>("handler");
    QTest::addColumn<QString>("message");
    // Running out of memory has a fixed text, whereas the other row expects the exception's own
    // what() between a prefix and a full stop.
    QTest::newRow("out of memory") << std::function<void()>([] { throw std::bad_alloc(); })
                                   << "Memória insuficiente para concluir a operação.";
    QTest::newRow("library error")
        << std::function<void()>([] { throw std::length_error("vector::reserve"); })
        << "Erro inesperado: vector::reserve.";
}

// An error that is none of the program's own ends the handler with a box in
// the user's words, and never leaves the event loop.
void tst_Startup::unexpectedErrorInAHandlerIsShown()
{
    QFETCH(std::function<void()>, handler);
    QFETCH(QString, message);
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    boxes.clear();
    // Hooked to pressed, so the throwing handler runs before the click signal that starts the
    // window's own search. The lambda holds the handler by reference; it is declared before the
    // window and so outlives the connection.
    connect(control<QPushButton>(window, "btnPesquisa"), &QPushButton::pressed, &window,
        [&] { ErrorBox::guard(&window, handler); });
    QTest::mouseClick(control<QPushButton>(window, "btnPesquisa"), Qt::LeftButton);
    QCOMPARE(boxes.texts(), QStringList { message });
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QVERIFY(!ErrorBox::programEnded());
}

void tst_Startup::searchReconnectsAfterServerRestart()
{
    SKIP_UNLESS_SERVER_CONTROL();
    // A private server, because stopping the shared one would disturb the other tests. It is
    // declared before its database so that it is destroyed after it.
    TestServer own { QString() };
    TestDatabase onOwn(QStringLiteral("restart"), &own);
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(onOwn.exec(fixture.readAll()));
    BoxCatcher boxes;
    MainWindow window(onOwn.settings());
    attachModelTesters(&window);
    // This database holds the fixture alone, without the orders init() adds to the other one, so a
    // fixed range gives four rows whatever today's date is.
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));
    control<QPushButton>(window, "btnPesquisa")->click();
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 4);

    own.control(QStringLiteral("stop"));
    control<QPushButton>(window, "btnPesquisa")->click();
    QCOMPARE(boxes.boxes().size(), 1); // the client's message, and the window goes on
    QCOMPARE(control<QLabel>(window, "Label3")->text(),
        QString()); // no totals for rows no longer listed

    own.control(QStringLiteral("start"));
    boxes.clear();
    // The same window searches again without being rebuilt, so the four rows can only come from a
    // connection it made anew.
    control<QPushButton>(window, "btnPesquisa")->click();
    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 4);
}

void tst_Startup::missingServerFileWarnsAndEnds()
{
    // Removed before construction, where the file is looked for. Exactly one box and a closed
    // connection show that start-up ended at the warning instead of going on to a connection
    // error.
    QVERIFY(QFile::remove(db->settingsDir() + QStringLiteral("/sys.txt")));
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().text, QStringLiteral("Arquivo SYS.TXT não encontrado"));
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("Atenção"));
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Warning);
    QVERIFY(ErrorBox::programEnded());
    QVERIFY(!window.connection().isOpen());
}

SOBRELA_TEST_MAIN(tst_Startup)
#include "tst_startup.moc"
