/*
 * Drives a real, shown DataGrid over three rows held in memory and checks what the user would see
 * or get from it: texts, menus, clipboard, saved settings and exported files. For each test init()
 * empties the settings, builds the query and its list model and opens the rows; the test then
 * makes its own grid over that model, acts on it through signals, keys, actions or a caught
 * dialog, and reads the outcome back. Grids, layout stores and export commands are locals of the
 * tests, so they are gone before cleanup() deletes the model and then the query they rest on.
 */
#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/export/ExportFormats.h"
#include "core/money/DisplayFormat.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "FileDialogChoice.h"
#include "gridmodel/GridRowModel.h"
#include "gridwidgets/DataGrid.h"
#include "gridwidgets/GridHeader.h"
#include "gridwidgets/GridLayoutStore.h"
#include "gridwidgets/GridSummaryRow.h"
#include "gridwidgets/GridTableView.h"
#include "gui/browse/GridExportCommand.h"
#include "ModalCatcher.h"
#include "ModelTesters.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// The item grid as a widget: its summary row, its menus, copying, and the
// layout kept in the user's settings (a folder of the test's own).
class tst_GridWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void summaryRowShowsTheSearchTotals();
    void headerMenuShowsAndHidesColumns();
    void copyPutsTheFocusedRowsOnTheClipboard();
    void savedLayoutComesBack();
    void badSavedLayoutIsIgnored();
    void exportWritesWhatTheGridShows();
    void exportWritesTheChosenFormat_data();
    void exportWritesTheChosenFormat();

private:
    // Column numbers in the model's order. They stay the same when a column is moved, so header
    // positions have to go through visualIndex() first.
    enum { PEDIDO = 0, CLIENTE = 6, QTDE = 9, SOBRELA = 12, VENDA = 13 };
    std::unique_ptr<DataGrid> makeGrid();
    QMenu *openMenu();

    // The model points to the query and the query to the connection, so each is declared after
    // what it uses.
    DbConnection connection;
    std::unique_ptr<SqlQuery> items;
    std::unique_ptr<ItemListModel> source;
};

namespace {

// Fills the columns in the order ItemRow declares them, one value per column and then endRow().
// Quantities are 1, 2 and 3 and the sobrela is 0.5 a unit, the 2.5 sale price less the 2.0 table
// price, so the rows hold 0.5, 1.0 and 1.5. Tests rely on the sums, 6 and 3.00.
ResultSet itemRows()
{
    ResultSet r;
    for (const ItemRow::Column &c : ItemRow::columns())
        r.addColumn(QString::fromLatin1(c.name), c.type);
    // "Ana" comes twice so that grouping by client gives a group of two rows; the tab inside the
    // second name is there for the copy test.
    const char *clients[] = { "Ana", "Bruno\tfilial", "Ana" };
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < ItemRow::ColumnCount; ++c) {
            const ItemRow::Column &column = ItemRow::columns()[static_cast<size_t>(c)];
            const QByteArray name(column.name);
            // Columns with a value of their own are picked by name before the branches on type,
            // which fill the rest with plain values.
            if (name == "cliente" || name == "descricao" || name == "tabela" || name == "prazo") {
                const QByteArray text = name == "cliente" ? QByteArray(clients[i]) : "X";
                r.appendText(c, text.constData(), static_cast<size_t>(text.size()));
            } else if (name == "qt") {
                r.appendDouble(c, 1 + i);
            } else if (name == "punit") {
                r.appendDouble(c, 2.5);
            } else if (name == "ptabela") {
                r.appendDouble(c, 2.0);
            } else if (name == "SOBRELA") {
                r.appendDouble(c, (1 + i) * 0.5);
            } else if (column.type == FieldType::Float) {
                r.appendDouble(c, 1.0);
            } else if (column.type == FieldType::Date) {
                r.appendDate(c, QDate(2026, 3, 10 + i));
            } else if (column.type == FieldType::LargeInt) {
                r.appendInt64(c, 100 + i);
            } else {
                r.appendInt32(c, 1);
            }
        }
        r.endRow();
    }
    return r;
}

} // namespace

void tst_GridWidgets::initTestCase()
{
    // The expected texts use the Brazilian decimal comma, so the result must not depend on the
    // locale of the machine.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_GridWidgets::init()
{
    // A layout left by an earlier test or run would otherwise be restored into this test's grid.
    GridLayoutStore::userSettings().clear();
    items = std::make_unique<SqlQuery>(&connection, QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    source = std::make_unique<ItemListModel>(items.get());
    // Attached before the rows are opened, so the change that opening makes to the model is
    // checked too.
    attachModelTesters(source.get());
    items->openRows(itemRows());
}

void tst_GridWidgets::cleanup()
{
    // The model goes first because it holds a plain pointer to the query.
    source.reset();
    items.reset();
}

// The caller owns the grid and must let it go before cleanup(). The tester watches the grid's own
// row model, so the sorting and grouping a test does are checked along the way. The window may not
// be active yet on return; tests that send keys wait for that themselves.
std::unique_ptr<DataGrid> tst_GridWidgets::makeGrid()
{
    auto grid = std::make_unique<DataGrid>(source.get(), source.get());
    attachModelTesters(grid->rows());
    grid->resize(1200, 300);
    grid->show();
    return grid;
}

// Returns null when no popup appears in time or when the popup is not a menu, so callers verify
// the result before using it.
QMenu *tst_GridWidgets::openMenu()
{
    // The menu pops up at once; waiting covers a busy window system.
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void tst_GridWidgets::summaryRowShowsTheSearchTotals()
{
    const auto grid = makeGrid();
    const ItemSearch::Totals totals = ItemSearch::sum(*items);
    QVERIFY(grid->summaryRow()->isVisible());
    QCOMPARE(grid->summaryRow()->text(SOBRELA), DisplayFormat::amount(totals.sobrela));
    // 0.5 + 1.0 + 1.5. The fixed text backs up the comparison above, which would still hold if the
    // search total and the grid were wrong in the same way.
    QCOMPARE(grid->summaryRow()->text(SOBRELA), QStringLiteral("3,00"));
    QCOMPARE(grid->summaryRow()->text(QTDE), QStringLiteral("6"));
    // Computed columns start hidden; the reference's thirteen show.
    QVERIFY(!grid->view()->isColumnShown(VENDA));
    // The view's own answer and the state of the header section must agree.
    QVERIFY(grid->view()->header()->isSectionHidden(VENDA));
    QVERIFY(!grid->view()->header()->isSectionHidden(SOBRELA));
}

void tst_GridWidgets::headerMenuShowsAndHidesColumns()
{
    const auto grid = makeGrid();
    GridHeader *header = grid->view()->header();
    // The signal stands in for a right click. The handler has to return with the menu still open,
    // since openMenu() looks for it only afterwards; a menu run in its own event loop would hold
    // the test here.
    Q_EMIT header->customContextMenuRequested(QPoint(10, 5));
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QAction *venda = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == QStringLiteral("VENDA"))
            venda = a;
    }
    QVERIFY(venda);
    QVERIFY(venda->isCheckable() && !venda->isChecked());
    // Triggering a checkable action flips it, so the unticked VENDA becomes shown, in the view and
    // in the header alike.
    venda->trigger();
    QVERIFY(grid->view()->isColumnShown(VENDA));
    QVERIFY(!header->isSectionHidden(VENDA));
    menu->close();
    // openMenu() takes whatever popup is active, so the header's menu must be gone before the next
    // one is asked for.
    QTRY_VERIFY(!QApplication::activePopupWidget());

    // The grid's menu holds its commands; each has its shortcut.
    Q_EMIT grid->view()->customContextMenuRequested(QPoint(10, 10));
    menu = openMenu();
    QVERIFY(menu);
    QStringList commands;
    for (QAction *a : menu->actions()) {
        commands << a->text();
        QVERIFY2(!a->shortcut().isEmpty(), qPrintable(a->text()));
    }
    // Compared whole and in order: adding, renaming or moving a command changes this list.
    QCOMPARE(commands,
        (QStringList { QStringLiteral("Copiar"), QStringLiteral("Colunas…"),
            QStringLiteral("Restaurar padrão") }));
    menu->close();
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void tst_GridWidgets::copyPutsTheFocusedRowsOnTheClipboard()
{
    const auto grid = makeGrid();
    grid->activateWindow();
    // The copy goes through the keyboard shortcut, which needs an active window and the focus in
    // the view.
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    grid->view()->setFocus();
    grid->view()->focusLine(1);
    QTest::keyClick(grid->view(), Qt::Key_C, Qt::ControlModifier);
    QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3); // header, row, and the end of the last line
    QVERIFY(lines[0].startsWith(QStringLiteral("PEDIDO\tDATA\t")));
    // The tab within the client's name is written as a backslash and a t, so it does not split the
    // cell; the tabs on either side are the real separators.
    QVERIFY2(lines[1].contains(QStringLiteral("\tBruno\\tfilial\t")), qPrintable(lines[1]));

    // A group stands for its rows.
    grid->rows()->groupBy(CLIENTE, 0);
    grid->view()->focusLine(0); // Ana (2)
    grid->copySelectedRows();
    lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // The header, Ana's two rows and the empty piece after the last line end, although the group
    // is collapsed and its rows are not on screen.
    QCOMPARE(lines.size(), 4);
}

void tst_GridWidgets::savedLayoutComesBack()
{
    DataGrid::Layout arranged;
    {
        const auto grid = makeGrid();
        // Marked before the store exists, so the default is the grid's own arrangement and not one
        // the store brings back.
        grid->markDefaultLayout();
        GridLayoutStore store(grid.get(), QStringLiteral("grade"));
        grid->view()->setColumnWidth(CLIENTE, 321);
        // moveSection() takes positions on screen, hence the conversion from the column number.
        grid->view()->header()->moveSection(grid->view()->header()->visualIndex(SOBRELA), 0);
        grid->view()->setColumnShown(VENDA, true);
        grid->rows()->groupBy(CLIENTE, 0);
        grid->rows()->toggleGroupOrder(CLIENTE);
        grid->rows()->sort(QTDE, Qt::DescendingOrder);
        // The store is destroyed at the end of this block, before its grid; by then the layout has
        // to be in the settings for the second store to find.
        arranged = grid->layout();
    }
    // As at the program's start: no search yet, the grid not shown.
    items->close();
    auto grid = std::make_unique<DataGrid>(source.get(), source.get());
    // Taken before the store is made, since making it applies the saved layout; this is what the
    // restore shortcut must lead back to.
    const DataGrid::Layout reference = grid->layout();
    grid->markDefaultLayout();
    GridLayoutStore store(grid.get(), QStringLiteral("grade"));
    items->openRows(itemRows());
    grid->show();
    const DataGrid::Layout restored = grid->layout();
    QCOMPARE(restored.order, arranged.order);
    // Fixed values next to the comparisons show that the arrangement was really changed, and that
    // two untouched layouts are not being compared.
    QCOMPARE(restored.order.front(), int(SOBRELA));
    QCOMPARE(restored.widths[CLIENTE], 321);
    QCOMPARE(restored.shown, arranged.shown);
    // The flag says descending: toggleGroupOrder() turned the group round from its ascending
    // start.
    QCOMPARE(restored.groups, (std::vector<std::pair<int, bool>> { { CLIENTE, true } }));
    QCOMPARE(restored.sortColumn, int(QTDE));
    QVERIFY(restored.sortDescending);
    // A new search keeps it.
    items->close();
    // Opening rows resets the model under the header, and the column order and widths have to
    // outlast that.
    items->openRows(itemRows());
    QCOMPARE(grid->layout().order, arranged.order);
    QCOMPARE(grid->layout().widths[CLIENTE], 321);

    // "Restaurar padrão", by its shortcut.
    grid->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(grid.get()));
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    const DataGrid::Layout back = grid->layout();
    QCOMPARE(back.order, reference.order);
    QCOMPARE(back.shown, reference.shown);
    QVERIFY(back.groups.empty());
    // -1 stands for no sorted column.
    QCOMPARE(back.sortColumn, -1);
}

void tst_GridWidgets::badSavedLayoutIsIgnored()
{
    QSettings settings = GridLayoutStore::userSettings();
    // Each value is bad in its own way. The order repeats a column and has a part that is no
    // number, so it is dropped whole. Of the groups, 99 is no column and is skipped, while 6 is
    // CLIENTE and is kept, ascending. The negative sort column leaves the grid unsorted.
    settings.setValue(QStringLiteral("grade/ordem"), QStringLiteral("3,3,x"));
    settings.setValue(QStringLiteral("grade/larguras"), QStringLiteral("abc"));
    settings.setValue(QStringLiteral("grade/grupos"), QStringLiteral("99,6"));
    settings.setValue(QStringLiteral("grade/ordenacao"), QStringLiteral("-7"));
    settings.sync();
    const auto grid = makeGrid();
    const DataGrid::Layout reference = grid->layout();
    GridLayoutStore store(grid.get(), QStringLiteral("grade"));
    DataGrid::Layout l = grid->layout();
    QCOMPARE(l.order, reference.order);
    QCOMPARE(l.widths, reference.widths);
    QCOMPARE(l.groups, (std::vector<std::pair<int, bool>> { { CLIENTE, false } }));
    QCOMPARE(l.sortColumn, -1);

    // Lists written by hand, without quotes, are read as lists.
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The order names the columns 0 to 15 once each, with 12, SOBRELA, in front; the sort begins
    // with 9, QTDE.
    file.write("[grade]\nordem=12,0,1,2,3,4,5,6,7,8,9,10,11,13,14,15\nordenacao=9,1\n");
    file.close();
    // Opened after the file is closed, so that it reads the text just written.
    QSettings handWritten = GridLayoutStore::userSettings();
    grid->setLayout(*GridLayoutStore::load(handWritten, QStringLiteral("grade")));
    l = grid->layout();
    QCOMPARE(l.order.front(), int(SOBRELA));
    QCOMPARE(l.sortColumn, int(QTDE));
}

// Through the window's dialog, as a user exports: the CSV choice names the
// separator that a Brazilian spreadsheet splits on, and the file has it.
void tst_GridWidgets::exportWritesWhatTheGridShows()
{
    const auto grid = makeGrid();
    GridExportCommand command(grid.get(), source.get());
    QVERIFY(grid->contextActions().contains(command.action()));
    GridHeader *header = grid->view()->header();
    // SOBRELA goes first, PEDIDO is hidden and VENDA shown, so the file can match only if it
    // follows the grid's arrangement and not the model's.
    header->moveSection(header->visualIndex(SOBRELA), 0);
    grid->view()->setColumnShown(PEDIDO, false);
    grid->view()->setColumnShown(VENDA, true);
    QTemporaryDir folder;
    QStringList filters;
    // Set up before the action is triggered, because the dialog is modal and the callback must be
    // ready to answer it. The callback returns false for other widgets, and what it captures is
    // declared earlier and so outlives it.
    ModalCatcher dialogs([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        filters = dialog->nameFilters();
        dialog->selectNameFilter(filters.last());
        // Typed without a suffix: the chosen type gives it.
        chooseFile(dialog, folder.filePath(QStringLiteral("grade")));
        return true;
    });
    command.action()->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(filters,
        (QStringList {
            "Planilha do Excel (*.xlsx)", "Texto separado por ponto e vírgula (*.csv)" }));
    QFile file(folder.filePath(QStringLiteral("grade.csv")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The file opens with the UTF-8 byte order mark. DATA follows SOBRELA because PEDIDO is
    // hidden. Lines end in CR LF, and splitting at the LF leaves the CR after VENDA.
    QVERIFY(lines.first().startsWith("\xEF\xBB\xBFSOBRELA;DATA;"));
    QVERIFY(lines.first().endsWith(";VENDA\r"));
    QCOMPARE(lines.size(), 1 + 3 + 1 + 1); // header, rows, total, end of the last line
    // The total line keeps SOBRELA's sum, unquoted; its caption goes to the
    // next column.
    QVERIFY2(lines.at(4).startsWith("3,00;Total;"), lines.at(4).constData());
}

namespace {

// How each format the window writes begins; a format added to the window
// needs its own here.
QByteArray firstBytes(const QString &key)
{
    if (key == QLatin1String("xlsx"))
        return QByteArray("PK\x03\x04"); // a zip archive
    if (key == QLatin1String("csv"))
        return QByteArray("\xEF\xBB\xBFPEDIDO;");
    // An unknown key gives an empty result, which the export test reports as a failure.
    return QByteArray();
}

} // namespace

// Every format the window offers, chosen in the dialog with a name typed
// without a suffix: the file gets the format's suffix and is written in it. A
// suffix typed decides over the choice, in any case; one the window does not
// know gets CSV.
void tst_GridWidgets::exportWritesTheChosenFormat_data()
{
    QTest::addColumn<QString>("chosen"); // the format whose filter is selected
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("format");
    // One row for each format the window offers, so a new format is tested as soon as it is
    // listed.
    for (const ExportFormat *format : ExportFormats::forWindow()) {
        QTest::addRow("%s chosen", qPrintable(format->key))
            << format->key << "grade" << QStringLiteral("grade.") + format->suffix << format->key;
    }
    // In these two rows the typed suffix disagrees with the selected filter; the name stays as
    // typed and only the content shows which one won.
    QTest::newRow("suffix in capitals") << "csv"
                                        << "grade.XLSX"
                                        << "grade.XLSX"
                                        << "xlsx";
    QTest::newRow("suffix of no format") << "xlsx"
                                         << "grade.txt"
                                         << "grade.txt"
                                         << "csv";
}

void tst_GridWidgets::exportWritesTheChosenFormat()
{
    QFETCH(QString, chosen);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(QString, format);
    const QByteArray start = firstBytes(format);
    // An empty start would match any file in the last check, so it has to fail here, with the
    // format's name.
    QVERIFY2(!start.isEmpty(), qPrintable(QStringLiteral("how does %1 begin?").arg(format)));
    const auto grid = makeGrid();
    GridExportCommand command(grid.get(), source.get());
    QTemporaryDir folder;
    // Carries the check out of the callback, as QVERIFY cannot return a bool from it. It also
    // stays false if the file dialog never appears.
    bool selected = false;
    ModalCatcher dialogs([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return false;
        const QString filter = ExportFormats::find(chosen)->filter();
        selected = dialog->nameFilters().contains(filter);
        dialog->selectNameFilter(filter);
        chooseFile(dialog, folder.filePath(typed));
        return true;
    });
    command.action()->trigger();
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(selected);
    // The whole folder is compared, so a second file or a further suffix added to the name fails
    // too.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { written });
    QFile file(folder.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY2(bytes.startsWith(start), bytes.left(16).toHex().constData());
}

SOBRELA_TEST_MAIN(tst_GridWidgets)
#include "tst_gridwidgets.moc"
