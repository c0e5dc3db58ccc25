/*
 * Runs a price repair from the main window and checks both ways it can go: recorded and later
 * undone from the history window, or, when the journal cannot be used, put to the user first. init
 * loads the two fixtures into a fresh database, and each test then builds its own MainWindow, so
 * that rights can be taken away before the window exists. Both tests call selectPeriod before they
 * press the repair button, and ptabela reads the stored price straight from the table.
 */
#include "BoxCatcher.h"
#include "core/data/SqlQuery.h"
#include "core/journal/JournalItemListModel.h"
#include "core/journal/JournalRunListModel.h"
#include "FormControl.h"
#include "gui/browse/MainWindow.h"
#include "gui/history/HistoryWindow.h"
#include "ModalCatcher.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAction>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace Sobrela;

// The history as the main window reaches it: the runs and their items, the
// undo and the search that follows it, and the question before a price is
// stored without the journal.
class tst_HistoryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void undoFromTheWindowSearchesAgain();
    void unusableJournalAsksFirst_data();
    void unusableJournalAsksFirst();

private:
    static void selectPeriod(MainWindow &window);
    double ptabela(qint64 coditem);

    std::unique_ptr<TestDatabase> db;
};

void tst_HistoryWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_HistoryWindow::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    for (const char *name : { "data/items_fixture.sql", "data/prices_fixture.sql" }) {
        QFile fixture(QFINDTESTDATA(name));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        DB_TRY(db->exec(fixture.readAll()));
    }
}

void tst_HistoryWindow::selectPeriod(MainWindow &window)
{
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));
    control<QPushButton>(window, "btnPesquisa")->click();
}

// QVERIFY cannot be used in a function that returns a value, so an error is recorded with qFail
// and -1 is returned, a price that neither test expects.
double tst_HistoryWindow::ptabela(qint64 coditem)
{
    try {
        return db->value(
            QStringLiteral("select ptabela from pedidoitens where coditem=%1").arg(coditem));
    } catch (const std::exception &error) {
        QTest::qFail(error.what(), __FILE__, __LINE__);
    }
    return -1;
}

void tst_HistoryWindow::undoFromTheWindowSearchesAgain()
{
    MainWindow window(db->settings());
    attachModelTesters(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectPeriod(window);
    const QString sobrelaBefore = control<QLabel>(window, "Label4")->text();
    control<QPushButton>(window, "btnCorrigir")->click();
    QCOMPARE(ptabela(10), 7.0);
    // The total has to move here, or finding the old text again after the undo would prove
    // nothing.
    QVERIFY(control<QLabel>(window, "Label4")->text() != sobrelaBefore);

    bool seen = false;
    QString runText, outcome;
    int itemRows = 0;
    // Runs while the key click below is still waiting for the window to close, which is why the
    // locals can be caught by reference. It only copies out what it sees; the comparisons follow
    // once the window is gone.
    ModalCatcher catcher([&](QWidget *w) {
        auto *history = qobject_cast<HistoryWindow *>(w);
        if (!history)
            return false;
        attachModelTesters(history);
        auto *runs = control<QTableView>(*history, "gridExecucoes");
        auto *items = control<QTableView>(*history, "gridItens");
        // The run and its item count are read before the undo and the outcome after it, all before
        // the window closes.
        runText = runs->model()->index(0, JournalRunListModel::Operation).data().toString();
        itemRows = items->model()->rowCount();
        control<QPushButton>(*history, "btnDesfazerExecucao")->click();
        outcome = control<QLabel>(*history, "lblResultado")->text();
        control<QPushButton>(*history, "btnFechar")->click();
        seen = true;
        return true;
    });
    // The shortcut, as the user presses it.
    QTest::keyClick(&window, Qt::Key_H, Qt::ControlModifier);
    QVERIFY(seen);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(runText, QStringLiteral("Correção"));
    QCOMPARE(itemRows, 2); // "SOMENTE P.TABELA ZERADA": items 2 (null) and 10 (0)
    QVERIFY2(outcome.contains(QStringLiteral("2 preço(s) restaurado(s)")), qPrintable(outcome));
    // Item 10 has gone from 0 to 7 and back to 0.
    QCOMPARE(ptabela(10), 0.0);
    // The search ran again: the window shows the prices put back.
    QCOMPARE(control<QLabel>(window, "Label4")->text(), sobrelaBefore);
    QVERIFY(window.actions().contains(control<QAction>(window, "actHistorico")));
}

void tst_HistoryWindow::unusableJournalAsksFirst_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("yes") << QMessageBox::Yes;
    QTest::newRow("no") << QMessageBox::No;
}

void tst_HistoryWindow::unusableJournalAsksFirst()
{
    QFETCH(QMessageBox::StandardButton, answer);
    // Only the journal database is closed to the account; the item tables stay writable, as the
    // 7.0 stored after Yes shows. It comes before the window is built.
    DB_TRY(db->exec(QStringLiteral("revoke all privileges on `%1`.* from '%2'@'%'")
                        .arg(db->journalName(), db->account())
                        .toUtf8()));
    BoxCatcher boxes;
    MainWindow window(db->settings());
    selectPeriod(window);
    boxes.setAnswer(answer);
    control<QPushButton>(window, "btnCorrigir")->click();
    // Asked before anything is stored, "Não" by default; no warning afterwards.
    QCOMPARE(boxes.boxes().size(), 1);
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Question);
    QCOMPARE(boxes.boxes().first().defaultButton, QMessageBox::No);
    QVERIFY2(boxes.texts().first().contains(db->journalName()), qPrintable(boxes.texts().first()));
    QCOMPARE(ptabela(10), answer == QMessageBox::Yes ? 7.0 : 0.0);
    // Asked again for the next repair.
    control<QPushButton>(window, "btnCorrigir")->click();
    // An earlier Yes is not remembered, and the question comes even though that click has already
    // repaired item 10.
    QCOMPARE(boxes.boxes().size(), 2);
    QCOMPARE(boxes.boxes().last().icon, QMessageBox::Question);
    QVERIFY(!QApplication::activeModalWidget());
}

SOBRELA_TEST_MAIN(tst_HistoryWindow)
#include "tst_historywindow.moc"
