/*
 * Drives the summary window through real key presses and mouse clicks on the main window, then
 * compares its lines, its CSV export, the search it hands back and its batch printing. init()
 * shows a main window already searched for 1 to 15 March 2026, and openSummary() opens the summary
 * from it. cleanup() fails a test that leaves a caught box behind and checks that the summary goes
 * away with its main window. Tests that expect a box must therefore clear it themselves.
 */
#include "BoxCatcher.h"
#include "core/data/SqlQuery.h"
#include "core/summary/SalesSummaryModel.h"
#include "FormControl.h"
#include "gui/browse/LookupComboBox.h"
#include "gui/browse/MainWindow.h"
#include "gui/browse/SummaryWindow.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestPrintQueue.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// "Resumo" as the user reaches and works it from the main window, on the
// summary fixture.
class tst_SummaryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void opensFromTheShortcutAndTheMenu();
    void sortsExportsAndOpensASalesperson();
    void printAllStopsWhenCancelled();

private:
    SummaryWindow *openSummary();
    // The codes of the lines as shown, the total left out; "T" for the total.
    QStringList shownLines(const SummaryWindow *summary) const;

    // Declared in order of dependence: members are destroyed in reverse, so the window goes before
    // the box catcher and the database, even when cleanup() returns early on a failed check.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<BoxCatcher> boxes;
    std::unique_ptr<MainWindow> w;
};

void tst_SummaryWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_SummaryWindow::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/summary_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    boxes = std::make_unique<BoxCatcher>();
    // Built after the catcher, so boxes raised during construction are caught too.
    w = std::make_unique<MainWindow>(db->settings());
    w->resize(1266, 599);
    w->show();
    // The shortcut that opens the summary only reaches an active window.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    control<QDateEdit>(w, "dt1")->setDate(QDate(2026, 3, 1));
    control<QDateEdit>(w, "dt2")->setDate(QDate(2026, 3, 15));
    // Searches with the new dates, which also appear in the summary's title.
    control<QPushButton>(w, "btnPesquisa")->click();
}

void tst_SummaryWindow::cleanup()
{
    // The catcher is null when init() failed before creating it.
    if (boxes)
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join('\n')));
    // A guarded pointer, because a plain one would dangle once the main window is gone. It must
    // turn null by itself when the window is deleted, which proves that the summary does not
    // outlive it.
    QPointer<QWidget> summary = w ? w->summaryWindow() : nullptr;
    w.reset();
    QVERIFY(!summary);
    // Released only after the window, which may still use the catcher and the database while it is
    // being torn down.
    boxes.reset();
    db.reset();
}

// Opens the summary with Ctrl+R and returns it, or null when a window does not become active or
// exposed in time or no summary appears. Qt Test's checking macros return without a value and
// cannot be used here, so callers must verify the pointer.
SummaryWindow *tst_SummaryWindow::openSummary()
{
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get()))
        return nullptr;
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    auto *summary = qobject_cast<SummaryWindow *>(w->summaryWindow());
    if (summary) {
        attachModelTesters(summary);
        if (!QTest::qWaitForWindowExposed(summary))
            return nullptr;
    }
    return summary;
}

// Reads the view's own model, so the codes come back in the order the user sees after sorting, not
// in the order of the data.
QStringList tst_SummaryWindow::shownLines(const SummaryWindow *summary) const
{
    QStringList codes;
    const QAbstractItemModel *model = summary->view()->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        codes << (index.data(SalesSummaryModel::TotalRole).toBool()
                ? QStringLiteral("T")
                : index.data(SalesSummaryModel::CodeRole).toString());
    }
    return codes;
}

void tst_SummaryWindow::opensFromTheShortcutAndTheMenu()
{
    auto *combo = control<QComboBox>(w, "ComboBox1");
    combo->setCurrentIndex(2); // NÃO FATURADOS, which searches again
    // Guarded because the menu command further down deletes this window while the test still holds
    // the pointer.
    QPointer<SummaryWindow> summary = openSummary();
    QVERIFY(summary);
    QCOMPARE(summary->windowTitle(), QStringLiteral("Resumo"));
    QCOMPARE(control<QLabel>(summary, "lblTitulo")->text(),
        QStringLiteral("Resumo por vendedor — 01/03/2026 a 15/03/2026 — NÃO FATURADOS"));
    QCOMPARE(summary->summary().filterPosition(), 2);
    // The salesperson list's order, the total last; Dora with no items too.
    QCOMPARE(shownLines(summary), (QStringList { "1", "2", "4", "5", "6", "T" }));

    // The window's context menu holds the same command; a new summary
    // replaces the one open.
    QAction *menu = nullptr;
    for (QAction *action : w->actions())
        if (action->text() == QLatin1String("Resumo"))
            menu = action;
    QVERIFY(menu);
    QCOMPARE(menu->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Under this policy Qt builds the context menu from the widget's actions(), so finding the
    // command there is enough and no popup has to be opened.
    QCOMPARE(w->contextMenuPolicy(), Qt::ActionsContextMenu);
    menu->trigger();
    // Polls, since the old window may be deleted only once the event loop runs.
    QTRY_VERIFY(!summary);
    QVERIFY(w->summaryWindow());
    QVERIFY(w->summaryWindow()->isVisible());
}

void tst_SummaryWindow::sortsExportsAndOpensASalesperson()
{
    SummaryWindow *summary = openSummary();
    QVERIFY(summary);
    QTableView *view = control<QTableView>(summary, "grdResumo");
    // VENDA: Dora 0, Zé 0 (no price), Ana 18,16, Édson 22,50, Bruno 46,25;
    // as texts "42,75" would come before "0,00" descending.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
        QPoint(view->horizontalHeader()->sectionViewportPosition(SalesSummary::Sales) + 5, 5));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), int(SalesSummary::Sales));
    // The test accepts either direction for a first click and picks the expected list to match.
    const Qt::SortOrder order = view->horizontalHeader()->sortIndicatorOrder();
    // Dora (4) and Zé (6) tie at 0 and keep that order both ways, so the descending list is not
    // simply the ascending one reversed. The total stays last in both.
    const QStringList ascending { "4", "6", "1", "5", "2", "T" };
    const QStringList descending { "2", "5", "1", "4", "6", "T" };
    QCOMPARE(shownLines(summary), order == Qt::AscendingOrder ? ascending : descending);

    // Exported as shown.
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("resumo.csv"));
    DB_TRY(summary->exportTo(csv));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList exported;
    // Skips the heading and the empty piece after the final line break, then takes the text before
    // the first semicolon. The total's line begins with the semicolon, so it is not empty itself
    // and yields an empty code.
    for (const QByteArray &line : file.readAll().split('\n').mid(1))
        if (!line.isEmpty())
            exported << QString::fromUtf8(line.left(line.indexOf(';')));
    QStringList expected = order == Qt::AscendingOrder ? ascending : descending;
    expected.last() = QString(); // the total's code column is empty
    QCOMPARE(exported, expected);

    // A double click on Bruno's line: his search in the main window, the
    // total there the same as on the line.
    int brunoRow = -1;
    // Bruno is looked up by code because his row depends on the direction: 4 ascending, 0
    // descending.
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->model()->index(row, 0).data(SalesSummaryModel::CodeRole).toInt() == 2)
            brunoRow = row;
    const QModelIndex bruno = view->model()->index(brunoRow, SalesSummary::Name);
    // visualRect() is in viewport coordinates, so the clicks go to the viewport and not to the
    // view.
    const QPoint at = view->visualRect(bruno).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->keyValue(), QStringLiteral("2"));
    // Compares the displayed texts, so the number format has to agree as well as the amount.
    QCOMPARE(control<QLabel>(w, "Label3")->text(),
        view->model()->index(brunoRow, SalesSummary::Sales).data().toString());
    QCOMPARE(control<QLabel>(w, "Label4")->text(),
        view->model()->index(brunoRow, SalesSummary::Sobrela).data().toString());
    QCOMPARE(control<SqlQuery>(w, "qryLista")->recordCount(), 4);
    // The total line runs nothing.
    const QPoint total = view->visualRect(view->model()->index(5, SalesSummary::Name)).center();
    // Row 5 is the total in either direction, as five salespeople come before it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, total);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, total);
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->keyValue(), QStringLiteral("2"));
}

// Cancelled after the first report: that one stays sent and the message
// says which were sent and which not.
void tst_SummaryWindow::printAllStopsWhenCancelled()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS");
    TestPrintQueue queue(QStringLiteral("EPSON_LX-300"));
    SummaryWindow *summary = openSummary();
    QVERIFY(summary);
    QList<qint32> sent;
    QPointer<QProgressDialog> progress;
    bool cancelled = false;
    // Runs inside printAll(), right after a report is sent, which is the moment to cancel while
    // the batch is still going.
    connect(summary, &SummaryWindow::reportSent, this, [&](qint32 code) {
        sent << code;
        const auto dialogs = summary->findChildren<QProgressDialog *>();
        for (QProgressDialog *dialog : dialogs) {
            progress = dialog;
            if (dialog->isVisible()) {
                dialog->cancel();
                cancelled = true;
            }
        }
    });
    std::vector<ReportBatch::Outcome> outcomes;
    DB_TRY(outcomes = summary->printAll(queue.name()));
    // Four reports were due: Dora has no items and gets none, while Zé gets one although his sales
    // are 0.
    QCOMPARE(sent, QList<qint32> { 1 });
    // Shows that a visible dialog was really found and cancelled. Without it the null check below
    // would also pass if no dialog had ever existed.
    QVERIFY(cancelled);
    QVERIFY(progress.isNull());
    // Only the report attempted has an outcome; those never started appear just in the message.
    QCOMPARE(outcomes.size(), size_t(1));
    QVERIFY(outcomes.front().delivered);
    QVERIFY(queue.waitForJob().contains("RELA\x80\xC7O DE \"SOBRELA\""));
    QCOMPARE(boxes->boxes().size(), 1);
    QCOMPARE(boxes->boxes().first().title, QStringLiteral("Imprimir todos"));
    QCOMPARE(boxes->boxes().first().text,
        QStringLiteral("Enviados para %1: 1 de 4 relatórios.\n\nEnviados:\n1 Ana\n\n"
                       "Não enviados (impressão cancelada):\n2 Bruno\n5 Édson\n6 Zé")
            .arg(queue.name()));
    // This box was expected, and cleanup() would fail the test if it were still there.
    boxes->clear();
}

SOBRELA_TEST_MAIN(tst_SummaryWindow)
#include "tst_summarywindow.moc"
