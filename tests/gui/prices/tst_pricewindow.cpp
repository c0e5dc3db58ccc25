/*
 * Drives a real MainWindow by its buttons and fields, then compares what the window shows with
 * what the database holds. Each test gets a fresh database, then a BoxCatcher, then the window, so
 * the window is destroyed first and the database outlives it. A correction runs inside the
 * button's click() and lets events through on the way, so whatever has to happen during a run is
 * queued before the click. The outcome is read from three sides: the rows of qryLista, the update
 * log in the database, and the message boxes caught.
 */
#include "BoxCatcher.h"
#include "core/data/SqlQuery.h"
#include "FormControl.h"
#include "gridwidgets/GridTableView.h"
#include "gui/browse/MainWindow.h"
#include "gui/browse/ProgressGauge.h"
#include "gui/prices/ItemPriceDialog.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace Sobrela;

// The correction and the zeroing as the main window runs them: the gauge,
// the final search, what the window holds back while a run lets events
// through, and how server faults reach the user.
class tst_PriceWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void correctionMovesTheGaugeAndSearchesAgain();
    void correctionKeepsAnotherPersonsChange();
    void commandsDuringARunAreHeldBack();
    void closingStopsTheRunAfterTheItemInHand();
    void serverErrorAtKthItem();
    void serverStoppedInTheMiddle();
    void zeroingAsksFirst_data();
    void zeroingAsksFirst();
    void zeroingServerErrorSkipsTheSearch();
    void zeroingWithoutSalesperson();

private:
    std::unique_ptr<TestDatabase> freshDatabase(TestServer *server = nullptr);
    static void selectPeriod(MainWindow &window);
    static QList<qint64> listed(const MainWindow &window);
    static QList<qint64> updated(TestDatabase &db);
};

namespace {

// Runs `action` once, at the first moment the event loop gets control: for
// a correction, after its first item.
void atFirstEvents(std::function<void()> action)
{
    // The zero timer fires at the next event processing, wherever that is. Call this right before
    // the click that starts the run, with no waiting in between, or the action runs too early.
    // Actions capture the test's locals by reference, so the run must let events through before
    // the test returns.
    QTimer::singleShot(0, std::move(action));
}

} // namespace

void tst_PriceWindow::initTestCase()
{
    // Expected texts such as "7,00" and "27,73" need the decimal comma whatever the machine's
    // locale. setDefault only affects QLocale objects constructed later, so it comes before the
    // first window.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

std::unique_ptr<TestDatabase> tst_PriceWindow::freshDatabase(TestServer *server)
{
    // Named after the running test function. Both rows of zeroingAsksFirst therefore use the same
    // name in turn, which works out because the first row's database object is destroyed before
    // the second row starts.
    auto db
        = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()), server);
    for (const char *name : { "data/items_fixture.sql", "data/prices_fixture.sql" }) {
        QFile fixture(QFINDTESTDATA(name));
        // qFatal ends the whole program: without its fixtures every later comparison would fail
        // for the wrong reason.
        if (!fixture.open(QIODevice::ReadOnly))
            qFatal("missing fixture");
        db->exec(fixture.readAll());
    }
    return db;
}

void tst_PriceWindow::selectPeriod(MainWindow &window)
{
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));
    // The dates go in before the click, since this search is the one that fills the list the tests
    // start from.
    control<QPushButton>(window, "btnPesquisa")->click();
}

QList<qint64> tst_PriceWindow::listed(const MainWindow &window)
{
    QList<qint64> codes;
    // Rows are addressed by index from 0, without stepping the current record, while recNo()
    // counts from 1.
    for (int row = 0; row < control<SqlQuery>(window, "qryLista")->recordCount(); ++row)
        codes << control<SqlQuery>(window, "qryLista")
                     ->fieldByName(QStringLiteral("coditem"))
                     .largeIntAt(row);
    return codes;
}

// Gives the items in the order they were updated. An item written twice would appear twice, so
// comparing this list with an expected one also proves that nothing was updated again.
QList<qint64> tst_PriceWindow::updated(TestDatabase &db)
{
    QList<qint64> codes;
    // Reads over the test's own admin connection, so the result is what the server stored and not
    // what the window believes.
    SqlQuery log(&db.admin(), QStringLiteral("log"));
    log.setSql({ QStringLiteral("select coditem from upd_log order by n") });
    log.open();
    for (int row = 0; row < log.recordCount(); ++row)
        codes << log.field(0).largeIntAt(row);
    return codes;
}

void tst_PriceWindow::correctionMovesTheGaugeAndSearchesAgain()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    selectPeriod(window);
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 7);
    const QString salesBefore = control<QLabel>(window, "Label3")->text();
    const QString sobrelaBefore = control<QLabel>(window, "Label4")->text();

    struct Sample
    {
        bool visible;
        int maximum, progress, recNo;
    };
    QList<Sample> samples;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        // This window is never shown, so isVisible() would be false throughout. isVisibleTo()
        // tells whether the gauge would appear if the window did.
        samples << Sample { control<ProgressGauge>(window, "Gauge1")->isVisibleTo(&window),
            control<ProgressGauge>(window, "Gauge1")->maxValue(),
            control<ProgressGauge>(window, "Gauge1")->progress(),
            control<SqlQuery>(window, "qryLista")->recNo() };
    });
    // A zero interval fires on each pass of event processing. Since click() returns only after the
    // run, the samples all come from moments when the run itself let events through.
    watch.start(0);
    control<QPushButton>(window, "btnCorrigir")->click();
    watch.stop();

    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
    QVERIFY(!samples.isEmpty());
    QList<int> progress;
    for (const Sample &s : samples) {
        QVERIFY(s.visible);
        QCOMPARE(s.maximum, 7);
        QCOMPARE(s.recNo, s.progress); // the grid's row is the one the gauge counts
        // Drops only neighbouring repeats: 2, 2, 5, 7, 7 becomes 2, 5, 7. A step backwards would
        // stay in the list and fail the is_sorted check below.
        if (progress.isEmpty() || progress.last() != s.progress)
            progress << s.progress;
    }
    // Events go through after the first item and the last one, and a few
    // times a second in between: the gauge only moves on.
    QCOMPARE(progress.first(), 2);
    // After the first item the position has already moved on to 2; after the seventh there is no
    // further row, so it stays at 7.
    QCOMPARE(progress.last(), 7);
    QVERIFY(std::is_sorted(progress.cbegin(), progress.cend()));
    QVERIFY(!control<ProgressGauge>(window, "Gauge1")->isVisibleTo(&window));
    QCOMPARE(control<ProgressGauge>(window, "Gauge1")->progress(), 7);

    // Ticked: item 2 (null) and item 10 (zero) got 7.00; the search ran again.
    QCOMPARE(updated(*db).size(), 2);
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recNo(), 1);
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 2));
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("ptabela")).displayText(),
        QStringLiteral("7,00"));
    QCOMPARE(control<QLabel>(window, "Label3")->text(), salesBefore);
    // Items 2 and 10 now add 1 x (8.00 - 7.00) each; item 10 added 8.00 before.
    QCOMPARE(sobrelaBefore, QStringLiteral("27,73"));
    // Traced: 27.73 + 1.00 for item 2, which had no price, - 7.00 for item 10, which falls from
    // 8.00 to 1.00, gives 21.73.
    QCOMPARE(control<QLabel>(window, "Label4")->text(), QStringLiteral("21,73"));
}

void tst_PriceWindow::correctionKeepsAnotherPersonsChange()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    window.show();
    selectPeriod(window);
    // The grid shows item 10 at 0; someone else stores a price for it.
    DB_TRY(db->exec("update pedidoitens set ptabela = 11.11 where coditem = 10"));
    QTest::keyClick(&window, Qt::Key_Escape); // "Corrigir", "SOMENTE P.TABELA ZERADA" ticked
    // The list still holds 0 for item 10 when the run reaches it, so a run that trusted the list
    // would overwrite 11.11 with the corrected price.
    QCOMPARE(
        db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 10")), 11.11);
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 2")), 7.0);
    // Only item 10 is counted. Item 2 is corrected in the same run, so one conflict does not stop
    // the others.
    QCOMPARE(boxes.texts(), QStringList { "1 item alterado por outra pessoa foi mantido." });
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Information);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_PriceWindow::commandsDuringARunAreHeldBack()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    window.show();
    selectPeriod(window);
    const QList<qint64> before = listed(window);
    int replaced = 0;
    connect(control<SqlQuery>(window, "qryLista"), &SqlQuery::rowsAboutToChange,
        [&replaced] { ++replaced; });

    bool dialogOpened = false;
    atFirstEvents([&] {
        control<QPushButton>(window, "btnPesquisa")->click();
        control<QComboBox>(window, "ComboBox1")->setCurrentIndex(1); // a search for invoiced orders
        control<QPushButton>(window, "btnZeraTabela")->click();
        control<QPushButton>(window, "btnCorrigir")->click();
        // Queued before the double click on purpose: if a modal dialog did open, mouseDClick would
        // not return until it closed, and only a timer already waiting could run inside the
        // dialog's own event loop.
        QTimer::singleShot(0, [&dialogOpened] {
            ItemPriceDialog *dialog = topLevel<ItemPriceDialog>();
            dialogOpened = dialog != nullptr;
            if (dialog) // wrongly opened: closed, so the test fails instead of hanging
                dialog->reject();
        });
        QTest::mouseDClick(control<GridTableView>(window, "cxGrid1DBTableView1")->viewport(),
            Qt::LeftButton, {},
            control<GridTableView>(window, "cxGrid1DBTableView1")->viewport()->rect().bottomRight()
                - QPoint(5, 5));
        control<QCheckBox>(window, "CheckBox1")
            ->setChecked(false); // stays live: every item from here on
    });
    control<QPushButton>(window, "btnCorrigir")->click();

    QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.texts().join(u'\n'))); // no zeroing question
    QVERIFY(!dialogOpened);
    QVERIFY(!topLevel<ItemPriceDialog>());
    // One run, each item once; the first only if its price was zero.
    QList<qint64> expected = before.mid(1);
    if (before.first() == 2 || before.first() == 10)
        expected.prepend(before.first());
    QCOMPARE(updated(*db), expected);
    // Only the run's own search replaced the result, with the filter chosen meanwhile.
    QCOMPARE(replaced, 2);
    QCOMPARE(listed(window), (QList<qint64> { 3, 11 }));
    QCOMPARE(db->value(QStringLiteral("select count(*) from pedidoitens where ptabela = 0")), 0.0);
    QVERIFY(window.isVisible());
}

void tst_PriceWindow::closingStopsTheRunAfterTheItemInHand()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    window.show();
    selectPeriod(window);
    // Unticked, the run writes every item whatever its price. Ticked, a first item that already
    // has a price would be skipped and leave the log empty.
    control<QCheckBox>(window, "CheckBox1")->setChecked(false);
    const QList<qint64> before = listed(window);
    bool stillOpen = false;
    atFirstEvents([&] {
        window.close();
        // Read inside the action, because by the time click() returns the postponed close may
        // already have happened.
        stillOpen = window.isVisible();
    });
    control<QPushButton>(window, "btnCorrigir")->click();
    QVERIFY(stillOpen);
    // The close may arrive through the event loop after the run, hence the waiting form of the
    // check.
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(updated(*db), QList<qint64> { before.first() });
    QVERIFY(boxes.boxes().isEmpty());
}

void tst_PriceWindow::serverErrorAtKthItem()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    selectPeriod(window);
    control<QCheckBox>(window, "CheckBox1")->setChecked(false);
    const QList<qint64> before = listed(window);
    const int k = 3;
    // Created after the search, because the list's order decides which item is third. The trigger
    // refuses that one row and lets the others through.
    DB_TRY(db->exec(
        QStringLiteral("create trigger refuse_one before update on pedidoitens for each row"
                       " if new.coditem = %1 then"
                       " signal sqlstate '45000' set message_text = 'item recusado';"
                       " end if")
            .arg(before[k - 1])
            .toLatin1()));
    control<QPushButton>(window, "btnCorrigir")->click();
    QCOMPARE(boxes.texts(), QStringList { "item recusado." });
    QVERIFY(!control<ProgressGauge>(window, "Gauge1")->isVisibleTo(&window));
    // With k = 3 this is the first two items: updates made before the fault stay stored, and
    // nothing after the refused item is tried.
    QCOMPARE(updated(*db), before.mid(0, k - 1));
    // The list shows the stored state.
    QVERIFY(control<SqlQuery>(window, "qryLista")->isActive());
    QVERIFY(
        control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), before[k - 1]));
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("ptabela")).asFloat(),
        db->value(QStringLiteral("select ptabela from pedidoitens where coditem = %1")
                      .arg(before[k - 1])));
}

void tst_PriceWindow::serverStoppedInTheMiddle()
{
    SKIP_UNLESS_SERVER_CONTROL();
    // A server of its own, so stopping it does not touch the one other tests use. Declared before
    // the database, it is also destroyed after it.
    TestServer own { QString() };
    auto db = freshDatabase(&own);
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    selectPeriod(window);
    control<QCheckBox>(window, "CheckBox1")->setChecked(false);
    const QList<qint64> before = listed(window);
    atFirstEvents([&own] { own.control(QStringLiteral("stop")); });
    control<QPushButton>(window, "btnCorrigir")->click();

    // The item that fails and the search that follows both meet the stopped server, yet the user
    // gets a single box.
    QCOMPARE(boxes.boxes().size(), 1);
    const QString shown = boxes.texts().first();
    QVERIFY2(shown.startsWith(QStringLiteral("Can't connect")), qPrintable(shown));
    // The final search failed: its error is the one shown, the gauge stays.
    QVERIFY(control<ProgressGauge>(window, "Gauge1")->isVisibleTo(&window));
    QVERIFY(!control<SqlQuery>(window, "qryLista")->isActive());

    own.control(QStringLiteral("start"));
    // Renews the test's own connections, which the stop cut off. The window gets no such help: its
    // next search has to recover by itself.
    db->reconnect();
    control<QPushButton>(window, "btnPesquisa")->click();
    // The catcher counts over the whole test, so still 1 means that the new search raised no box.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(listed(window).size(), before.size());
    QList<qint64> stored;
    DB_TRY(stored = updated(*db));
    QCOMPARE(stored, QList<qint64> { before.first() });
}

// Qt Test pairs this with zeroingAsksFirst by the _data suffix and runs that test once per row.
void tst_PriceWindow::zeroingAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void tst_PriceWindow::zeroingAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    selectPeriod(window);
    int replaced = 0;
    connect(control<SqlQuery>(window, "qryLista"), &SqlQuery::rowsAboutToChange,
        [&replaced] { ++replaced; });
    // Set before the click, because the question is answered while click() is still running.
    boxes.setAnswer(answer);
    control<QPushButton>(window, "btnZeraTabela")->click();

    QCOMPARE(boxes.boxes().size(), 1);
    const BoxCatcher::Box box = boxes.boxes().first();
    QCOMPARE(box.title, QStringLiteral("Atenção"));
    QCOMPARE(box.text, QStringLiteral("Zerar os preços?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);

    const bool yes = answer == QMessageBox::Yes;
    // The one zero beforehand is item 10. Ten afterwards is more than the seven rows listed, so
    // zeroing is not limited to what the list shows.
    QCOMPARE(db->value(QStringLiteral("select count(*) from pedidoitens where ptabela = 0")),
        yes ? 10.0 : 1.0);
    QCOMPARE(replaced, yes ? 2 : 0);
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 1));
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("ptabela")).displayText(),
        yes ? QStringLiteral("0,00") : QStringLiteral("4,50"));
}

void tst_PriceWindow::zeroingServerErrorSkipsTheSearch()
{
    auto db = freshDatabase();
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    selectPeriod(window);
    // Renamed only after the search has filled the list, so the zeroing is the first to miss the
    // table.
    DB_TRY(db->exec("rename table pedido to pedido_old"));
    control<QPushButton>(window, "btnZeraTabela")->click();
    // The question comes first and the server's fault second, which is why the checks below look
    // at the last box.
    QCOMPARE(boxes.boxes().size(), 2);
    QVERIFY2(boxes.texts().last().endsWith(QStringLiteral("pedido' doesn't exist.")),
        qPrintable(boxes.texts().last()));
    QCOMPARE(boxes.boxes().last().icon, QMessageBox::Critical);
    // A search would have failed too and closed the list.
    QVERIFY(control<SqlQuery>(window, "qryLista")->isActive());
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 7);
}

void tst_PriceWindow::zeroingWithoutSalesperson()
{
    auto db = freshDatabase();
    // Changed before the window is built, so the window never sees an employee who receives
    // commission.
    DB_TRY(db->exec("update cadfunc set recebecomissao = 'N'"));
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    control<QPushButton>(window, "btnZeraTabela")->click();
    // The warning takes the place of the question: with nobody to zero for, the user is not asked
    // to confirm.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().title, QStringLiteral("Atenção"));
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Warning);
    QCOMPARE(boxes.texts().first(),
        QStringLiteral("Nenhum vendedor na lista: nenhum preço foi zerado."));
    QCOMPARE(db->value(QStringLiteral("select count(*) from pedidoitens where ptabela = 0")), 1.0);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
SOBRELA_TEST_MAIN(tst_PriceWindow)
#include "tst_pricewindow.moc"
