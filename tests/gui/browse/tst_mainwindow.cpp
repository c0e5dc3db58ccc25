/*
 * Opens a real main window on a fresh test database and works it with synthetic mouse, key and
 * drag events, then compares what the controls, the query and the grid show. Each test row gets
 * its own database, message box catcher and window, made in init() and torn down in cleanup(). The
 * window starts with one search already done, which finds four items, and from there a counter
 * notes each time the list query opens; the tests use it to tell which user actions search and
 * which do not. Tests reach the controls by object name, and read the grid through its row model,
 * which maps displayed lines to query rows.
 */
#include "BoxCatcher.h"
#include "core/data/SqlQuery.h"
#include "core/search/LookupListModel.h"
#include "FormControl.h"
#include "gridmodel/FilterValuesModel.h"
#include "gridmodel/GridRowModel.h"
#include "gridwidgets/DataGrid.h"
#include "gridwidgets/FilterPopup.h"
#include "gridwidgets/GridHeader.h"
#include "gridwidgets/GridTableView.h"
#include "gridwidgets/GroupByBox.h"
#include "gui/browse/MainWindow.h"
#include "gui/browse/ProgressGauge.h"
#include "gui/common/SystemTranslations.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// The main window: its wiring, keyboard, layout, and the grid as the user
// works it, on the small sales fixture.
class tst_MainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order declared and treats the names specially:
    // initTestCase() runs once, init() and cleanup() run around every data row, and a slot ending
    // in _data supplies the rows for the slot of the same name without the ending.
    void initTestCase();
    void init();
    void cleanup();
    void wiring_data();
    void wiring();
    void invoicingFilterFollowsTheText_data();
    void invoicingFilterFollowsTheText();
    void escapeClicksCorrigir_data();
    void escapeClicksCorrigir();
    void escapeWithAListOpenOnlyClosesIt_data();
    void escapeWithAListOpenOnlyClosesIt();
    void tabOrderAndFirstFocus();
    void enterOrSpaceClicksAFocusedButton_data();
    void enterOrSpaceClicksAFocusedButton();
    void salespersonListModel();
    void selectorKeyboardChoosesWithoutSearching_data();
    void selectorKeyboardChoosesWithoutSearching();
    void cellsColumnsAndFormats_data();
    void cellsColumnsAndFormats();
    void gridFocusIsTheCurrentRow();
    void fastWalkEndsInSight();
    void groupAndFilterFromTheGrid();
    void filterDropDownByKeyboard();
    void doubleClickAnywhereInTheGrid();
    void noDataAndEmptyTotals();
    void layoutAt96Dpi_data();
    void layoutAt96Dpi();
    void gaugeText_data();
    void gaugeText();
    void systemTextsInTheUsersLanguage_data();
    void systemTextsInTheUsersLanguage();
    void invoicingListShowsAccentsWhole();
    void anchoredGroupCoversNothing_data();
    void anchoredGroupCoversNothing();

private:
    // Replaces the window in w and leaves it showing the fixture's four items, with the search
    // counter at zero. Called from init() after the database and the box catcher exist.
    void openWindow();
    int searches() const { return m_searches; }
    void clickArrow(QWidget *w);
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier);
    // Items are told apart by coditem, the search's second ordering key.
    qint64 currentItem() const
    {
        // Reads the field at the query's own current row, so the result follows the cursor and not
        // the order the grid displays.
        return control<SqlQuery>(w, "qryLista")
            ->fieldByName(QStringLiteral("coditem"))
            .asLargeInt();
    }
    // These two translate between a displayed line, counted from 0 at the top, and a coditem.
    // Sorting, grouping and filtering change the lines but not the query's rows, so neither helper
    // may take a line for a row number.
    qint64 itemAtLine(int line) const;
    int lineOfItem(qint64 coditem) const;

    // The window uses the settings of db and its message boxes go to boxes, so it is declared
    // last: members are destroyed in reverse order, and the window goes first. cleanup() resets
    // them in the same order.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<BoxCatcher> boxes;
    std::unique_ptr<MainWindow> w;
    // Number of times qryLista became active since openWindow() finished. A test that needs its
    // own starting point sets it back to 0 itself.
    int m_searches = 0;
};

// The Brazilian default locale gives the texts the tests compare, such as "4,50" and "10/03/2026".
// The interval is in milliseconds, so 3600 * 1000 is one hour: "b" followed by "r" counts as "br"
// even after a long stall.
void tst_MainWindow::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // Letters a test types belong together, however slowly a busy machine
    // delivers them: the selector starts a new name after this pause.
    QApplication::setKeyboardInputInterval(3600 * 1000);
}

// Builds the state a row starts from. The order matters: data first, then the catcher, then the
// window, so that the window finds its tables filled and a message box raised while it opens is
// caught.
void tst_MainWindow::init()
{
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    // QFINDTESTDATA searches from the places the test is known by, such as the source directory,
    // so the fixture is found whatever the working directory is.
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db->exec(fixture.readAll()));
    // Two more salespersons for the selector. "Beatriz" and the lower-case "bruna" stand beside
    // the fixture's names, so that typing "b", "br" and "bruno" each has to choose a different
    // row.
    DB_TRY(db->exec("insert into cadfunc (codfunc, nome, recebecomissao) values"
                    " (4, 'Beatriz', 'S'), (5, 'bruna', 'S')"));
    boxes = std::make_unique<BoxCatcher>();
    boxes->setClosesDialogs(true);
    openWindow();
}

// Any message box a test did not expect fails it here, with the box's text in the log. A test that
// provokes a box on purpose therefore has to call boxes->clear() after checking it.
void tst_MainWindow::cleanup()
{
    // init() returns early when a step fails, so the catcher may never have been made.
    if (boxes)
        QVERIFY2(boxes->boxes().isEmpty(), qPrintable(boxes->texts().join('\n')));
    // The window goes first, while the catcher and the database it works with still exist.
    w.reset();
    boxes.reset();
    db.reset();
}

// Shows a window on the test database, searches from 10 to 15 March 2026 and starts the count of
// searches. Everything that searches here comes before the counter is connected.
void tst_MainWindow::openWindow()
{
    w = std::make_unique<MainWindow>(db->settings());
    // Attached before the window is shown and searches, so the testers watch the models through
    // their first fill too and not only through the test's own steps.
    attachModelTesters(w.get());
    // The size for which layoutAt96Dpi_data() lists its rectangles.
    w->resize(1266, 599);
    w->show();
    // Key events go to the focus widget, and there is none to rely on until the window is active.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    control<QDateEdit>(w, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(w, "dt2")->setDate(QDate(2026, 3, 15));
    control<QPushButton>(w, "btnPesquisa")->click();
    // The tests build on exactly these four rows; a changed fixture is noticed here and not in
    // some later comparison.
    QCOMPARE(control<SqlQuery>(w, "qryLista")->recordCount(), 4);
    m_searches = 0;
    // activeChanged also reports the query closing, and only an opening counts: a search that
    // closes and reopens the query adds 1, not 2. The connection ends with the window's query, so
    // a window made by other means is not counted.
    connect(control<SqlQuery>(w, "qryLista"), &SqlQuery::activeChanged, this,
        [this](bool active) { m_searches += active ? 1 : 0; });
}

// Clicks 6 pixels from the right edge at half height, which is where the drop-down arrow of a
// combo box or date picker lies. A click in the middle would land in the text of an editable
// control instead.
void tst_MainWindow::clickArrow(QWidget *widget)
{
    QTest::mouseClick(
        widget, Qt::LeftButton, {}, QPoint(widget->width() - 6, widget->height() / 2));
}

// A key pressed as the user would: to whatever has the focus, a list
// dropped down included.
void tst_MainWindow::key(Qt::Key k, Qt::KeyboardModifiers m)
{
    // An open popup takes the keys before the window does. Its inner focus widget comes first,
    // then the popup itself, and without a popup the application's focus widget; sending to the
    // focus widget alone would miss an open calendar or list.
    QWidget *popup = QApplication::activePopupWidget();
    QWidget *target = popup ? (popup->focusWidget() ? popup->focusWidget() : popup)
                            : QApplication::focusWidget();
    QVERIFY(target);
    QTest::keyClick(target, k, m);
}

// Goes from line to model index to query row, then reads coditem at that row. The query's cursor
// stays where it is, so a test may call this between checks of the current row.
qint64 tst_MainWindow::itemAtLine(int line) const
{
    const GridRowModel *rows = control<GridTableView>(w, "cxGrid1DBTableView1")->rowModel();
    return control<SqlQuery>(w, "qryLista")
        ->fieldByName(QStringLiteral("coditem"))
        .largeIntAt(rows->sourceRowOf(rows->indexAtLine(line)));
}

// The reverse of itemAtLine(): walks the query's rows until one has the coditem, then asks the
// grid's model where that row is displayed. Returns -1 when the result has no such item.
int tst_MainWindow::lineOfItem(qint64 coditem) const
{
    const GridRowModel *rows = control<GridTableView>(w, "cxGrid1DBTableView1")->rowModel();
    for (int row = 0; row < control<SqlQuery>(w, "qryLista")->recordCount(); ++row) {
        if (control<SqlQuery>(w, "qryLista")->fieldByName(QStringLiteral("coditem")).largeIntAt(row)
            == coditem)
            return rows->lineOf(rows->indexOfSourceRow(row));
    }
    return -1;
}

// The expected number is how many searches the event starts. Closing a calendar or the salesperson
// list searches even when nothing changed, while the same change made by keyboard with the list
// closed waits for Pesquisar.
void tst_MainWindow::wiring_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("expected");
    QTest::newRow("Pesquisar clicked") << "pesquisar" << 1;
    QTest::newRow("first day's calendar closes on a new date") << "dt1 pick" << 1;
    QTest::newRow("first day's calendar closes unchanged") << "dt1 close" << 1;
    QTest::newRow("last day's calendar closes unchanged") << "dt2 close" << 1;
    QTest::newRow("date typed, calendar never opened") << "dt1 type" << 0;
    QTest::newRow("salesperson list closes on a choice") << "selector pick" << 1;
    QTest::newRow("salesperson list closes unchanged") << "selector close" << 1;
    QTest::newRow("salesperson chosen with Down, list closed") << "selector down" << 0;
    QTest::newRow("salesperson typed, list closed") << "selector type" << 0;
    QTest::newRow("invoicing entry chosen") << "filter pick" << 1;
    QTest::newRow("invoicing text typed, one change") << "filter type" << 1;
    QTest::newRow("check box clicked") << "check box" << 0;
    QTest::newRow("grid row clicked") << "grid" << 0;
}

// Performs one event by mouse or keyboard, checks that it had its visible effect, and compares the
// searches at the end. Without the checks in between, a row expecting 0 would also pass if the
// event never reached its control.
void tst_MainWindow::wiring()
{
    QFETCH(QString, event);
    QFETCH(int, expected);
    if (event == "pesquisar") {
        QTest::mouseClick(control<QPushButton>(w, "btnPesquisa"), Qt::LeftButton);
    } else if (event.startsWith("dt")) {
        // The prefix chooses the picker and the ending chooses the action: "dt2 close" opens the
        // last day's calendar and leaves it with Esc.
        QDateEdit *picker
            = event.startsWith("dt1") ? control<QDateEdit>(w, "dt1") : control<QDateEdit>(w, "dt2");
        if (event.endsWith("type")) {
            picker->setFocus();
            // Up in the edit field raises the day from 10 to 11 with the calendar closed, so no
            // calendar closing can start a search.
            key(Qt::Key_Up);
            QCOMPARE(picker->date(), QDate(2026, 3, 11));
        } else {
            clickArrow(picker);
            QVERIFY(QApplication::activePopupWidget());
            if (event.endsWith("pick")) {
                // Right moves the calendar from 10 to 11 March and Return accepts it. The two
                // items of 10 March then fall out of the period, which leaves 2 of the 4 rows
                // without Pesquisar being clicked.
                key(Qt::Key_Right);
                key(Qt::Key_Return);
                QCOMPARE(picker->date(), QDate(2026, 3, 11));
                QCOMPARE(
                    control<SqlQuery>(w, "qryLista")->recordCount(), 2); // the new date took effect
            } else {
                key(Qt::Key_Escape);
            }
            QVERIFY(!QApplication::activePopupWidget());
        }
    } else if (event.startsWith("selector")) {
        control<LookupComboBox>(w, "DBLookupComboBox1")->setFocus();
        if (event.endsWith("down")) {
            key(Qt::Key_Down);
        } else if (event.endsWith("type")) {
            // Sent straight to the selector: the letters search its list by name while the list
            // stays closed.
            QTest::keyClicks(control<LookupComboBox>(w, "DBLookupComboBox1"), "br");
        } else {
            // This list is opened by a plain click on the middle of the selector, not on its
            // arrow.
            QTest::mouseClick(control<LookupComboBox>(w, "DBLookupComboBox1"), Qt::LeftButton);
            QVERIFY(QApplication::activePopupWidget());
            if (event.endsWith("pick")) {
                key(Qt::Key_Down);
                key(Qt::Key_Return);
            } else {
                // Esc here closes the list with the choice unchanged, and that closing still
                // counts as one search.
                key(Qt::Key_Escape);
            }
            QVERIFY(!QApplication::activePopupWidget());
        }
    } else if (event == "filter pick") {
        clickArrow(control<QComboBox>(w, "ComboBox1"));
        QVERIFY(QApplication::activePopupWidget());
        // The filter starts on its first entry, so one Down reaches "FATURADOS".
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(control<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("FATURADOS"));
    } else if (event == "filter type") {
        control<QComboBox>(w, "ComboBox1")->setFocus();
        // With the whole text selected, the one letter replaces it in a single change. Without the
        // selection, "X" would be added to the old text and the comparison below would fail.
        control<QComboBox>(w, "ComboBox1")->lineEdit()->selectAll();
        QTest::keyClicks(control<QComboBox>(w, "ComboBox1"), "X");
        QCOMPARE(control<QComboBox>(w, "ComboBox1")->currentText(), QStringLiteral("X"));
    } else if (event == "check box") {
        // Aims 5 pixels from the left, at the box itself. CheckBox1 starts checked, so one click
        // leaves it unchecked.
        QTest::mouseClick(control<QCheckBox>(w, "CheckBox1"), Qt::LeftButton, {},
            QPoint(5, control<QCheckBox>(w, "CheckBox1")->height() / 2));
        QVERIFY(!control<QCheckBox>(w, "CheckBox1")->isChecked());
    } else if (event == "grid") {
        GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
        QTest::mouseClick(
            view->viewport(), Qt::LeftButton, {}, QPoint(30, 2 * view->lineHeight() + 3));
        QCOMPARE(control<SqlQuery>(w, "qryLista")->currentRow(), 2);
    }
    QCOMPARE(searches(), expected);
}

// The position is the entry the text matches exactly, or -1. The row counts show that -1 filters
// nothing: "faturados" and "FATURA" give all 4 items, while the two real entries split them into 1
// and 3.
void tst_MainWindow::invoicingFilterFollowsTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("rows");
    QTest::newRow("all") << "<< TODOS >>" << 0 << 4;
    QTest::newRow("invoiced") << "FATURADOS" << 1 << 1;
    QTest::newRow("not invoiced") << "NÃO FATURADOS" << 2 << 3;
    QTest::newRow("another case is no entry") << "faturados" << -1 << 4;
    QTest::newRow("part of an entry") << "FATURA" << -1 << 4;
}

void tst_MainWindow::invoicingFilterFollowsTheText()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, rows);
    control<QComboBox>(w, "ComboBox1")->setCurrentIndex(2);
    m_searches = 0;
    control<QComboBox>(w, "ComboBox1")->setEditText(text);
    QCOMPARE(w->invoicingFilter(), position);
    // Setting the text already shown changes nothing and so starts no search; each of the other
    // texts starts one, matched or not.
    QCOMPARE(searches(), text == QStringLiteral("NÃO FATURADOS") ? 0 : 1);
    control<QPushButton>(w, "btnPesquisa")->click();
    QCOMPARE(control<SqlQuery>(w, "qryLista")->recordCount(), rows);
}

// Esc must reach Corrigir from whichever control has the focus, and only without a modifier. The
// modifiers travel as int because that is a type the data table knows without further
// registration.
void tst_MainWindow::escapeClicksCorrigir_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::newRow("on Pesquisar") << "btnPesquisa" << 0 << 1;
    QTest::newRow("on a date picker") << "dt1" << 0 << 1;
    QTest::newRow("on the salesperson selector") << "DBLookupComboBox1" << 0 << 1;
    QTest::newRow("on the invoicing filter") << "ComboBox1" << 0 << 1;
    QTest::newRow("on the check box") << "CheckBox1" << 0 << 1;
    QTest::newRow("in the grid") << "grid" << 0 << 1;
    QTest::newRow("Shift+Esc") << "grid" << int(Qt::ShiftModifier) << 0;
    QTest::newRow("Ctrl+Esc") << "dt1" << int(Qt::ControlModifier) << 0;
    QTest::newRow("Alt+Esc") << "btnPesquisa" << int(Qt::AltModifier) << 0;
}

void tst_MainWindow::escapeClicksCorrigir()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(int, clicks);
    // The data function runs before the row's window exists, so its rows carry names, and the
    // widgets are looked up here.
    const QMap<QString, QWidget *> named = {
        { "btnPesquisa", control<QPushButton>(w, "btnPesquisa") },
        { "dt1", control<QDateEdit>(w, "dt1") },
        { "DBLookupComboBox1", control<LookupComboBox>(w, "DBLookupComboBox1") },
        { "ComboBox1", control<QComboBox>(w, "ComboBox1") },
        { "CheckBox1", control<QCheckBox>(w, "CheckBox1") },
        { "grid", control<GridTableView>(w, "cxGrid1DBTableView1") },
    };
    // value() gives a null pointer for a name not in the map, so a misspelt row fails on the next
    // line and does not crash.
    QWidget *target = named.value(focus);
    QVERIFY(target);
    target->setFocus();
    QSignalSpy corrigir(control<QPushButton>(w, "btnCorrigir"), &QPushButton::clicked);
    key(Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(corrigir.count(), clicks);
    // The correction ends with its own search; Esc starts none besides.
    QCOMPARE(searches(), clicks);
}

// Only the salesperson list searches when it closes, as in wiring(); the invoicing filter searches
// on a change of text, and Esc changes none.
void tst_MainWindow::escapeWithAListOpenOnlyClosesIt_data()
{
    QTest::addColumn<bool>("selector");
    QTest::addColumn<int>("expectedSearches");
    QTest::newRow("salesperson list: closing it searches") << true << 1;
    QTest::newRow("invoicing list") << false << 0;
}

void tst_MainWindow::escapeWithAListOpenOnlyClosesIt()
{
    QFETCH(bool, selector);
    QFETCH(int, expectedSearches);
    QComboBox *box = selector
        ? static_cast<QComboBox *>(control<LookupComboBox>(w, "DBLookupComboBox1"))
        : control<QComboBox>(w, "ComboBox1");
    clickArrow(box);
    QVERIFY(QApplication::activePopupWidget());
    QSignalSpy corrigir(control<QPushButton>(w, "btnCorrigir"), &QPushButton::clicked);
    // key() sends this to the open list. The second Esc further down finds no popup and goes to
    // the focus widget, which is how the same key comes to have two effects.
    key(Qt::Key_Escape);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(corrigir.count(), 0);
    // Compared before the second Esc, since the correction runs a search of its own and would
    // raise the count.
    QCOMPARE(searches(), expectedSearches);
    // With the list closed, Esc is Corrigir's again.
    key(Qt::Key_Escape);
    QCOMPARE(corrigir.count(), 1);
}

// Walks the whole ring once forwards and once backwards. It uses a new window without the date
// entry and click of openWindow(), because those steps could move the first focus.
void tst_MainWindow::tabOrderAndFirstFocus()
{
    // A window just opened, as at start.
    w = std::make_unique<MainWindow>(db->settings());
    attachModelTesters(w.get());
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>(w, "btnPesquisa"));
    const QList<QWidget *> order = { control<QPushButton>(w, "btnPesquisa"),
        control<QDateEdit>(w, "dt1"), control<QDateEdit>(w, "dt2"),
        control<LookupComboBox>(w, "DBLookupComboBox1"), control<QPushButton>(w, "btnCorrigir"),
        control<QPushButton>(w, "btnImprimir"), control<QCheckBox>(w, "CheckBox1"),
        control<QPushButton>(w, "btnZeraTabela"), control<QComboBox>(w, "ComboBox1"),
        control<GridTableView>(w, "cxGrid1DBTableView1") };
    // The remainder closes the ring: with ten controls, the tenth Tab must land on order[0],
    // Pesquisar, again.
    for (int i = 1; i <= order.size(); ++i) {
        key(Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == order[i % order.size()],
            qPrintable(QStringLiteral("Tab %1: %2")
                           .arg(i)
                           .arg(QApplication::focusWidget()->metaObject()->className())));
    }
    // Starts on Pesquisar, where the Tab walk ended, so the first Backtab goes to the last
    // control, the grid, and the tenth returns to Pesquisar.
    for (int i = order.size() - 1; i >= 0; --i) {
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), order[i]);
    }
}

// Buttons are named by caption, so a row also fails when a caption changes. Four buttons with two
// keys give eight rows.
void tst_MainWindow::enterOrSpaceClicksAFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    for (const char *b : { "Pesquisar", "Corrigir", "Zerar P. Tabela", "Imprimir" }) {
        QTest::addRow("%s, Enter", b) << b << int(Qt::Key_Return);
        QTest::addRow("%s, Space", b) << b << int(Qt::Key_Space);
    }
}

void tst_MainWindow::enterOrSpaceClicksAFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QPushButton *target = nullptr;
    for (QPushButton *b :
        { control<QPushButton>(w, "btnPesquisa"), control<QPushButton>(w, "btnCorrigir"),
            control<QPushButton>(w, "btnZeraTabela"), control<QPushButton>(w, "btnImprimir") }) {
        if (b->text() == button)
            target = b;
    }
    QVERIFY(target);
    target->setFocus();
    QSignalSpy clicked(target, &QPushButton::clicked);
    // Set before the key is sent, because the question appears inside the click, before control
    // returns to this function.
    boxes->setAnswer(QMessageBox::No);
    // The fetched int named key hides the member function, hence this->.
    this->key(Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    // The zeroing asks first; answered No, it changes nothing.
    if (target == control<QPushButton>(w, "btnZeraTabela")) {
        // The list must hold this one question and nothing else. It is cleared so that cleanup()
        // does not report it as unexpected.
        QCOMPARE(boxes->texts(), QStringList { QStringLiteral("Zerar os preços?") });
        boxes->clear();
    }
}

// Checks the model behind the selector and how it follows its query. The four rows are Ana,
// Beatriz, bruna and Bruno, so key "5", bruna, is at row 2.
void tst_MainWindow::salespersonListModel()
{
    QVERIFY(control<LookupListModel>(w, "dscVendedor")
                ->findChild<QAbstractItemModelTester *>()); // attached in openWindow()
    QCOMPARE(control<LookupListModel>(w, "dscVendedor")->rowCount(), 4);
    QCOMPARE(control<LookupListModel>(w, "dscVendedor")->rowOfKey(QStringLiteral("5")), 2);
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->maxVisibleItems(), 7);
    // Closed, the list offers nothing; opened again, it offers its rows.
    control<SqlQuery>(w, "qryVendedor")->close();
    // Closing the query must reach the selector at once: no rows are left and the key is empty, so
    // no salesperson lingers from the closed list.
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->count(), 0);
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->keyValue(), QString());
    DB_TRY(control<SqlQuery>(w, "qryVendedor")->open());
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->count(), 4);
}

// Every row starts from Ana, the first in the list. "b" finds Beatriz, "br" moves on to bruna, and
// "BRUNO" stays on bruna until the final O makes Bruno the only match.
void tst_MainWindow::selectorKeyboardChoosesWithoutSearching_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("codfunc");
    // The list, in the order of its statement: Ana, Beatriz, bruna, Bruno.
    QTest::newRow("Down") << QStringList { "Down" } << "Beatriz"
                          << "4";
    QTest::newRow("Down, Down, Up") << QStringList { "Down", "Down", "Up" } << "Beatriz"
                                    << "4";
    QTest::newRow("first match in list order") << QStringList { "b" } << "Beatriz"
                                               << "4";
    QTest::newRow("letters add up") << QStringList { "b", "r" } << "bruna"
                                    << "5";
    QTest::newRow("case does not matter") << QStringList { "B", "R", "U", "N", "O" } << "Bruno"
                                          << "2";
    QTest::newRow("no match keeps the choice") << QStringList { "z" } << "Ana"
                                               << "1";
}

void tst_MainWindow::selectorKeyboardChoosesWithoutSearching()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, chosen);
    QFETCH(QString, codfunc);
    control<LookupComboBox>(w, "DBLookupComboBox1")->setFocus();
    for (const QString &k : keys) {
        // The words "Down" and "Up" stand for those keys; anything else is typed as letters.
        if (k == "Down")
            key(Qt::Key_Down);
        else if (k == "Up")
            key(Qt::Key_Up);
        else
            QTest::keyClicks(control<LookupComboBox>(w, "DBLookupComboBox1"), k);
    }
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->currentText(), chosen);
    QCOMPARE(control<LookupComboBox>(w, "DBLookupComboBox1")->keyValue(), codfunc);
    QVERIFY(!QApplication::activePopupWidget());
    // The choice waits for the next search, since the list was never opened and so never closed.
    QCOMPARE(searches(), 0);
    // The list is on the shown salesperson, for the next search.
    QCOMPARE(
        QString::number(control<SqlQuery>(w, "qryVendedor")->fieldByName("codfunc").asInteger()),
        codfunc);
}

// Each row describes one column, with its cells for items 1, 2 and 4, which between them have the
// null values. The SOBRELA cells agree with (PREÇO - P.TABELA) * QTDE: (5,00 - 4,50) * 2 = 1,00
// for item 1 and (7,50 - 7,00) * 1,5 = 0,75 for item 4. Item 2 has no P.TABELA, and its SOBRELA is
// empty and not 0,00.
void tst_MainWindow::cellsColumnsAndFormats_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("width"); // at 96 dpi; 0 for the default width
    QTest::addColumn<QStringList>("cells"); // items 1, 2 and 4
    QTest::newRow("PEDIDO") << 0 << "PEDIDO" << 65 << QStringList { "1000", "1000", "1002" };
    QTest::newRow("DATA") << 1 << "DATA" << 0
                          << QStringList { "10/03/2026", "10/03/2026", "15/03/2026" };
    QTest::newRow("TABELA") << 2 << "TABELA" << 116 << QStringList { "VAREJO", "VAREJO", "VAREJO" };
    QTest::newRow("PRAZO, null") << 3 << "PRAZO" << 85 << QStringList { "A VISTA", "A VISTA", "" };
    QTest::newRow("PREÇO ORIG.") << 4 << "PREÇO ORIG." << 79
                                 << QStringList { "4,50", "7,00", "7,00" };
    QTest::newRow("% ACR.") << 5 << "% ACR." << 58 << QStringList { "0,00 %", "0,00 %", "" };
    QTest::newRow("CLIENTE") << 6 << "CLIENTE" << 233
                             << QStringList { "Cliente Um", "Cliente Um", "Cliente Um" };
    QTest::newRow("CÓDIGO") << 7 << "CÓDIGO" << 0 << QStringList { "10", "11", "11" };
    QTest::newRow("DESCRIÇÃO") << 8 << "DESCRIÇÃO" << 295
                               << QStringList { "Arroz", "Feijão", "Feijão" };
    QTest::newRow("QTDE, general number") << 9 << "QTDE" << 75 << QStringList { "2", "1", "1,5" };
    QTest::newRow("P.TABELA, null") << 10 << "P.TABELA" << 94 << QStringList { "4,50", "", "7,00" };
    QTest::newRow("PREÇO") << 11 << "PREÇO" << 80 << QStringList { "5,00", "8,00", "7,50" };
    QTest::newRow("SOBRELA") << 12 << "SOBRELA" << 87 << QStringList { "1,00", "", "0,75" };
}

void tst_MainWindow::cellsColumnsAndFormats()
{
    QFETCH(int, column);
    QFETCH(QString, caption);
    QFETCH(int, width);
    QFETCH(QStringList, cells);
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), caption);
    // A column listed with width 0 must be as wide as ten digits "0" in the grid's font plus 4
    // pixels, so this value depends on the font and cannot stand in the table.
    const int defaultWidth = view->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 10 + 4;
    // The listed widths are pixels at 96 dpi. On another screen only this comparison is left out;
    // captions and cells are still checked.
    if (w->screen()->logicalDotsPerInch() == 96)
        QCOMPARE(view->columnWidth(column), width ? width : defaultWidth);
    GridRowModel *rows = view->rowModel();
    const qint64 items[] = { 1, 2, 4 };
    for (int i = 0; i < 3; ++i)
        QCOMPARE(rows->indexAtLine(lineOfItem(items[i]), column).data().toString(), cells[i]);
}

// Follows one cursor through clicks, keys and sorting. The grid's focus and the query's current
// row have to stay on the same item in both directions, while the sort order belongs to the grid
// alone.
void tst_MainWindow::gridFocusIsTheCurrentRow()
{
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    GridRowModel *rows = view->rowModel();
    // A point 3 pixels into the given line, counted from the top of the viewport; it holds while
    // the grid is not scrolled.
    auto lineTop = [view](int line) { return QPoint(40, line * view->lineHeight() + 3); };
    // A click moves the cursor; a move of the cursor moves the focus.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lineTop(1));
    QCOMPARE(control<SqlQuery>(w, "qryLista")->currentRow(), 1);
    control<SqlQuery>(w, "qryLista")->next();
    QCOMPARE(view->currentLine(), 2);
    const qint64 focused = currentItem();

    // A click on the QTDE header sorts by quantity: items 2 (1), 4 (1.5), 1 (2), 3 (3) ...
    GridHeader *header = view->header();
    // The offset of 10 pixels keeps the click clear of the column's edge, where a press would
    // resize it and not sort.
    const QPoint qtde(header->sectionViewportPosition(9) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, qtde);
    QCOMPARE(rows->sortColumn(), 9);
    QCOMPARE((QList<qint64> { itemAtLine(0), itemAtLine(1), itemAtLine(2), itemAtLine(3) }),
        (QList<qint64> { 2, 4, 1, 3 }));
    QCOMPARE(currentItem(), focused);
    QCOMPARE(view->currentLine(), lineOfItem(focused));
    // ... the keys move through the grid's order, and the cursor with them ...
    view->setFocus();
    key(Qt::Key_Home);
    QCOMPARE(currentItem(), 2);
    key(Qt::Key_Down);
    QCOMPARE(currentItem(), 4);
    key(Qt::Key_End);
    QCOMPARE(currentItem(), 3);
    // All four lines fit on one page, so Page Up from the last line reaches the first.
    key(Qt::Key_PageUp);
    QCOMPARE(currentItem(), 2);
    // ... while the result set keeps the server's order for the walks.
    QList<qint64> orders;
    for (control<SqlQuery>(w, "qryLista")->first(); !control<SqlQuery>(w, "qryLista")->eof();
         control<SqlQuery>(w, "qryLista")->next())
        orders
            << control<SqlQuery>(w, "qryLista")->fieldByName(QStringLiteral("numped")).asLargeInt();
    QCOMPARE(orders, (QList<qint64> { 1000, 1000, 1001, 1002 }));
    QCOMPARE(currentItem(), 4);
    QCOMPARE(view->currentLine(), 1);
    // Two more clicks: descending, then the result's order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, qtde);
    QCOMPARE(itemAtLine(0), 3);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, qtde);
    QCOMPARE(rows->sortColumn(), -1);
    QCOMPARE(view->currentLine(), 3);
    QCOMPARE(searches(), 0);
}

// Moves the cursor through a long result with events handled between the steps, and checks that
// the grid still ends up showing the last row.
void tst_MainWindow::fastWalkEndsInSight()
{
    // 300 more items, far more than the grid shows at once.
    DB_TRY(
        db->exec("insert into pedidoitens (coditem, numped, codprod, codfunc, qt, punit, ptabela)"
                 " select 100 + seq, 1001, 10, 1, 1, 5, 4.5 from seq_1_to_300"));
    control<QPushButton>(w, "btnPesquisa")->click();
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    // A walk as the correction makes it, faster than the grid paints: the
    // focus is shown at most once a frame, and always ends on the cursor.
    for (control<SqlQuery>(w, "qryLista")->first(); !control<SqlQuery>(w, "qryLista")->eof();
         control<SqlQuery>(w, "qryLista")->next())
        QCoreApplication::processEvents();
    QCOMPARE(view->currentLine(), control<SqlQuery>(w, "qryLista")->recordCount() - 1);
    QTRY_VERIFY(view->visualRect(view->currentIndex()).bottom() <= view->viewport()->height());
    // Proves that the grid has scrolled: a view still at the top would have 0 as its first visible
    // line.
    QVERIFY(view->firstVisibleLine() > 0);
}

// One long session on a single window: group, expand, filter, ungroup, move and resize. Each part
// builds on the grid as the one before left it, so the steps cannot be reordered freely.
void tst_MainWindow::groupAndFilterFromTheGrid()
{
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    GridRowModel *rows = view->rowModel();
    GroupByBox *box = control<DataGrid>(w, "cxGrid1")->groupByBox();
    // Puts the cursor on item 1, whose product is Arroz, because the focus checks below depend on
    // which group hides the current row.
    QVERIFY(control<SqlQuery>(w, "qryLista")->locate(QStringLiteral("coditem"), 1));
    // A DESCRIÇÃO header dropped on the group-by box.
    std::unique_ptr<QMimeData> drag(GridHeader::columnDrag(8, false));
    // A real drag runs in an event loop of its own, so the enter and drop events are built by hand
    // and sent to the box. The drag object stays owned here and has to outlive both events.
    QDragEnterEvent enter(QPoint(20, 10), Qt::MoveAction, drag.get(), Qt::LeftButton, {});
    QApplication::sendEvent(box, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 10), Qt::MoveAction, drag.get(), Qt::LeftButton, {});
    QApplication::sendEvent(box, &drop);
    QVERIFY(rows->isGrouped(8));
    // A grouped column leaves the headers; its caption and value appear in the group lines, with
    // the number of rows in brackets.
    QVERIFY(view->header()->isSectionHidden(8));
    QCOMPARE(rows->indexAtLine(0).data().toString(), QStringLiteral("DESCRIÇÃO : Arroz (2)"));
    QCOMPARE(rows->indexAtLine(1).data().toString(), QStringLiteral("DESCRIÇÃO : Feijão (2)"));
    // The cursor's row (item 1) is in the collapsed Arroz group: the group has the focus.
    QCOMPARE(view->currentLine(), 0);
    view->setFocus();
    key(Qt::Key_Right);
    // Both groups start collapsed, which makes 2 lines. Right opens Arroz, and its 2 rows bring
    // the count to 4.
    QCOMPARE(rows->lineCount(), 4);
    key(Qt::Key_Down);
    QCOMPARE(currentItem(), 1);
    key(Qt::Key_Down);
    QCOMPARE(currentItem(), 3);
    key(Qt::Key_Down); // the Feijão group: its first row
    QCOMPARE(currentItem(), 2);

    // The filter button of PREÇO: untick all, tick 8,00, OK.
    GridHeader *header = view->header();
    QTest::mouseMove(header->viewport(), header->filterButtonRect(11).center());
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(11).center());
    auto *popup = qobject_cast<FilterPopup *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    // The drop-down's models were made just now, after openWindow() attached its testers, so they
    // need testers of their own.
    attachModelTesters(popup);
    QStringList texts;
    for (int i = 0; i < popup->values()->rowCount(); ++i)
        texts << popup->values()->index(i).data().toString();
    // The values appear once each and in order of amount: four items give three prices, behind the
    // entry for all.
    QCOMPARE(texts, (QStringList { "(Select All)", "5,00", "7,50", "8,00" }));
    // Everything starts ticked, so toggling row 0 clears all the ticks and toggling "8,00" leaves
    // it as the only one.
    popup->values()->toggle(0);
    popup->values()->toggle(texts.indexOf("8,00"));
    popup->apply();
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(rows->isFiltered(11));
    // Filtering leaves the groups in place. Opening them makes the remaining row visible: one
    // group line and item 2 give 2 lines.
    rows->setAllExpanded(true);
    QCOMPARE(rows->lineCount(), 2); // Feijão, item 2
    QCOMPARE(itemAtLine(1), 2);

    // Dropped from the box onto the headers, the column ungroups where it lands.
    auto dropOnHeader = [header](int column, bool fromBox, int x) {
        std::unique_ptr<QMimeData> data(GridHeader::columnDrag(column, fromBox));
        const QPoint at(x, header->height() / 2);
        QDragEnterEvent entering(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(header->viewport(), &entering);
        QDropEvent dropping(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(header->viewport(), &dropping);
    };
    // Two pixels from the left is in the left half of the first header, so DESCRIÇÃO becomes the
    // first column and not the ninth it was before.
    dropOnHeader(8, true, 2);
    QVERIFY(!rows->isGrouped(8));
    QVERIFY(!header->isSectionHidden(8));
    QCOMPARE(header->logicalIndex(0), 8);
    // A header dropped on the left half of another moves its column before it.
    dropOnHeader(0, false, header->sectionViewportPosition(3) + 2);
    QCOMPARE(header->visualIndex(0), header->visualIndex(3) - 1);
    QCOMPARE(header->visualIndex(1), 1);
    // Dragging a header's edge resizes its column.
    const int edge = header->sectionViewportPosition(6) + header->sectionSize(6) - 1;
    const int before = header->sectionSize(6);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, 5));
    QTest::mouseMove(header->viewport(), QPoint(edge + 30, 5));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 30, 5));
    QCOMPARE(header->sectionSize(6), before + 30);
    QCOMPARE(rows->sortColumn(), -1); // neither a drop nor a resize sorts
    QCOMPARE(searches(), 0);
}

// Works the same drop-down as the test before, by keys alone. The list must have the focus from
// the start, because key() sends to the popup's focus widget.
void tst_MainWindow::filterDropDownByKeyboard()
{
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    GridHeader *header = view->header();
    QTest::mouseMove(header->viewport(), header->filterButtonRect(11).center());
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, header->filterButtonRect(11).center());
    auto *popup = qobject_cast<FilterPopup *>(QApplication::activePopupWidget());
    QVERIFY(popup);
    QCOMPARE(popup->focusWidget(), popup->list());
    // Space on "(Select All)" unticks everything; Down and Space tick 5,00;
    // Enter applies, as "OK" does, and closes the drop-down.
    key(Qt::Key_Space);
    key(Qt::Key_Down);
    key(Qt::Key_Space);
    QCOMPARE(popup->values()->index(1).data().toString(), QStringLiteral("5,00"));
    QCOMPARE(popup->values()->index(1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    // Row 2, 7,50, must have lost its tick to the first Space, which shows that only the chosen
    // value is left on.
    QCOMPARE(popup->values()->index(2).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    key(Qt::Key_Return);
    // Waits, because the drop-down need not be closed yet when the key event returns.
    QTRY_VERIFY(!QApplication::activePopupWidget());
    QVERIFY(view->rowModel()->isFiltered(11));
    view->rowModel()->clearFilter(11);
}

// The signal must come from the empty space under the rows as well as from a row. The second
// double-click lands 5 pixels above the bottom, below the four lines, and must leave the cursor on
// row 1.
void tst_MainWindow::doubleClickAnywhereInTheGrid()
{
    GridTableView *view = control<GridTableView>(w, "cxGrid1DBTableView1");
    QSignalSpy spy(view, &GridTableView::gridDoubleClicked);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, QPoint(40, view->lineHeight() + 3));
    QCOMPARE(control<SqlQuery>(w, "qryLista")->currentRow(),
        1); // the row double-clicked is the one edited
    QTest::mouseDClick(
        view->viewport(), Qt::LeftButton, {}, QPoint(40, view->viewport()->height() - 5));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(control<SqlQuery>(w, "qryLista")->currentRow(), 1);
}

// Separates two empty states: a search that finds nothing shows the total "0,00", while a window
// that has never completed a search shows no total at all.
void tst_MainWindow::noDataAndEmptyTotals()
{
    QCOMPARE(GridTableView::noDataText(), QStringLiteral("<No data to display>"));
    QCOMPARE(GroupByBox::hintText(),
        QStringLiteral("Drag a column header here to group by that column"));
    // The first day is now after the last day, 15 March, so no item can match.
    control<QDateEdit>(w, "dt1")->setDate(QDate(2026, 4, 1));
    control<QPushButton>(w, "btnPesquisa")->click();
    QCOMPARE(control<GridTableView>(w, "cxGrid1DBTableView1")->rowModelLineCount(), 0);
    QCOMPARE(control<QLabel>(w, "Label3")->text(), QStringLiteral("0,00"));
    // Before the first search the totals are empty (the search here fails).
    db->writeSetting(QStringLiteral("porta.txt"), "1\n");
    boxes->clear();
    // The constructor itself searches, so the failure shows as one message box before any user
    // action. The box is counted and then cleared, or cleanup() would fail the test.
    MainWindow failed(db->settings());
    attachModelTesters(&failed);
    QCOMPARE(boxes->boxes().size(), 1);
    boxes->clear();
    QCOMPARE(control<QLabel>(failed, "Label3")->text(), QString());
    QCOMPARE(control<QLabel>(failed, "Label4")->text(), QString());
    QCOMPARE(control<GridTableView>(failed, "cxGrid1DBTableView1")->rowModelLineCount(), 0);
}

// The rectangles are for a window 1266 pixels wide. The last field marks controls that keep their
// distance from the right edge: at 1366 they move by 1366 - 1266 = 100, so btnImprimir goes from
// 1184 to 1284 while btnPesquisa stays at 16.
void tst_MainWindow::layoutAt96Dpi_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry"); // in its panel
    const QList<std::tuple<const char *, QRect, bool>> controls = {
        { "btnPesquisa", QRect(16, 8, 75, 25), false },
        { "dt1", QRect(99, 16, 102, 21), false },
        { "dt2", QRect(207, 16, 102, 21), false },
        { "DBLookupComboBox1", QRect(323, 16, 289, 21), false },
        { "btnCorrigir", QRect(640, 3, 75, 25), false },
        { "btnImprimir", QRect(1184, 3, 75, 25), true },
        { "CheckBox1", QRect(640, 27, 173, 17), false },
        { "btnZeraTabela", QRect(824, 3, 89, 25), false },
        { "ComboBox1", QRect(1033, 5, 145, 21), true },
        { "Gauge1", QRect(459, 1, 806, 39), true },
    };
    for (int width : { 1266, 1366 }) {
        for (const auto &[name, rect, right] : controls)
            QTest::addRow("%d: %s", width, name)
                << width << name << (right ? rect.translated(width - 1266, 0) : rect);
    }
}

// The fetched string named control hides the lookup function of that name, so each lookup here is
// written ::control.
void tst_MainWindow::layoutAt96Dpi()
{
    QFETCH(int, windowWidth);
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    if (w->screen()->logicalDotsPerInch() != 96)
        QSKIP("positions are checked at 96 dpi");
    // The new size has to pass through the layout before positions are read, hence the events
    // processed next.
    w->resize(windowWidth, 599);
    QCoreApplication::processEvents();
    const QMap<QString, QWidget *> named = {
        { "btnPesquisa", ::control<QPushButton>(w, "btnPesquisa") },
        { "dt1", ::control<QDateEdit>(w, "dt1") },
        { "dt2", ::control<QDateEdit>(w, "dt2") },
        { "DBLookupComboBox1", ::control<LookupComboBox>(w, "DBLookupComboBox1") },
        { "btnCorrigir", ::control<QPushButton>(w, "btnCorrigir") },
        { "btnImprimir", ::control<QPushButton>(w, "btnImprimir") },
        { "CheckBox1", ::control<QCheckBox>(w, "CheckBox1") },
        { "btnZeraTabela", ::control<QPushButton>(w, "btnZeraTabela") },
        { "ComboBox1", ::control<QComboBox>(w, "ComboBox1") },
        { "Gauge1", ::control<ProgressGauge>(w, "Gauge1") },
    };
    const QWidget *shown = named.value(control);
    QVERIFY(shown);
    QCOMPARE(shown->geometry(), geometry);
    // The bands, and the captions and totals ending at their edges.
    QCOMPARE(::control<QFrame>(w, "Panel1")->geometry(), QRect(0, 0, windowWidth, 46));
    QCOMPARE(::control<QFrame>(w, "Panel2")->geometry(), QRect(0, 599 - 41, windowWidth, 41));
    QCOMPARE(
        ::control<DataGrid>(w, "cxGrid1")->geometry(), QRect(0, 46, windowWidth, 599 - 46 - 41));
    QCOMPARE(::control<QLabel>(w, "Label5")->pos(), QPoint(99, 3));
    QCOMPARE(::control<QLabel>(w, "Label6")->pos(), QPoint(323, 3));
    for (QLabel *caption : { ::control<QLabel>(w, "Label1"), ::control<QLabel>(w, "Label2") })
        QCOMPARE(caption->geometry().right() + 1, 72);
    for (QLabel *total : { ::control<QLabel>(w, "Label3"), ::control<QLabel>(w, "Label4") })
        QCOMPARE(total->geometry().right() + 1, 175);
    QCOMPARE(::control<QLabel>(w, "Label3")->y(), 6);
    QCOMPARE(::control<QLabel>(w, "Label4")->y(), 21);
    // The gauge's rectangle is checked above although it is hidden: it takes no room until
    // something shows it.
    QVERIFY(!::control<ProgressGauge>(w, "Gauge1")->isVisible());
}

// Covers the limits of the percentage: a maximum of 0 gives 0% and no division by zero, 2 of 3 is
// 66.67 and is cut to 66%, and progress outside the range counts as the nearest end, so 25 of 10
// gives 100%.
void tst_MainWindow::gaugeText_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("progress");
    QTest::addColumn<QString>("text");
    QTest::newRow("maximum 0") << 0 << 0 << "0%";
    QTest::newRow("half") << 4 << 2 << "50%";
    QTest::newRow("whole percentage, cut") << 3 << 2 << "66%";
    QTest::newRow("all") << 7 << 7 << "100%";
    QTest::newRow("held at the maximum") << 10 << 25 << "100%";
    QTest::newRow("held at 0") << 10 << -3 << "0%";
}

void tst_MainWindow::gaugeText()
{
    QFETCH(int, maximum);
    QFETCH(int, progress);
    QFETCH(QString, text);
    // The maximum goes in before the progress, so that the progress is held to the range of this
    // row.
    control<ProgressGauge>(w, "Gauge1")->setMaxValue(maximum);
    control<ProgressGauge>(w, "Gauge1")->setProgress(progress);
    QCOMPARE(control<ProgressGauge>(w, "Gauge1")->text(), text);
}

// The buttons of a question and of a button box, in four languages. The question's own text is the
// same for all of them and is checked in the test.
void tst_MainWindow::systemTextsInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("yesNo");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("Brazilian Portuguese") << "pt_BR" << QStringList { "Sim", "Não" } << "Cancelar";
    QTest::newRow("German") << "de_DE" << QStringList { "Ja", "Nein" } << "Abbrechen";
    QTest::newRow("Spanish") << "es_ES" << QStringList { "Sí", "No" } << "Cancelar";
    QTest::newRow("English") << "en_US" << QStringList { "Yes", "No" } << "Cancel";
}

// Qt's own texts follow the user's language; the program's own stay Portuguese.
void tst_MainWindow::systemTextsInTheUsersLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, yesNo);
    QFETCH(QString, cancel);
    SystemTranslations::install(*qApp, QLocale(locale));
    // The translations belong to the application, which outlives this test. The guard puts them
    // back even when a comparison fails and returns early.
    const auto restore = qScopeGuard([] { SystemTranslations::install(*qApp, QLocale::c()); });
    boxes->setAnswer(QMessageBox::No);
    control<QPushButton>(w, "btnZeraTabela")->click();
    boxes->setAnswer(QMessageBox::NoButton);
    QCOMPARE(boxes->boxes().size(), 1);
    QCOMPARE(boxes->boxes().first().text, QStringLiteral("Zerar os preços?"));
    QStringList shown = boxes->boxes().first().buttonTexts;
    // The order of the buttons depends on the platform's style, so both lists are sorted and only
    // the texts are compared.
    std::sort(shown.begin(), shown.end());
    std::sort(yesNo.begin(), yesNo.end());
    QCOMPARE(shown, yesNo);
    boxes->clear();
    // Made after the language was installed, so it takes its texts from there. The '&' that marks
    // the shortcut letter is removed before comparing.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), cancel);
}

// The open list of the invoicing filter shows "NÃO FATURADOS" with its tilde:
// each row is tall enough for the text's accents where the row draws it.
void tst_MainWindow::invoicingListShowsAccentsWhole()
{
    // The list needs to be on screen first: the rectangles of its rows are only meaningful once it
    // has been laid out.
    control<QComboBox>(w, "ComboBox1")->showPopup();
    QAbstractItemView *list = control<QComboBox>(w, "ComboBox1")->view();
    QVERIFY(QTest::qWaitForWindowExposed(list->window()));
    for (int row = 0; row < control<QComboBox>(w, "ComboBox1")->count(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString text = index.data().toString();
        const QRect rect = list->visualRect(index);
        QFont font = list->font();
        // An entry may bring its own font, which takes precedence over the list's; measuring with
        // the wrong one would say nothing about what is drawn.
        if (index.data(Qt::FontRole).canConvert<QFont>())
            font = index.data(Qt::FontRole).value<QFont>();
        const QFontMetrics metrics(font);
        // Drawn centred on the row: the line's box, then the ink around its baseline.
        const int baseline = rect.top() + (rect.height() - metrics.height()) / 2 + metrics.ascent();
        const QRect ink = metrics.tightBoundingRect(text).translated(rect.left(), baseline);
        QVERIFY2(ink.top() >= rect.top() && ink.bottom() <= rect.bottom(),
            qPrintable(QStringLiteral("%1: ink %2..%3, row %4..%5")
                           .arg(text)
                           .arg(ink.top())
                           .arg(ink.bottom())
                           .arg(rect.top())
                           .arg(rect.bottom())));
    }
    control<QComboBox>(w, "ComboBox1")->hidePopup();
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

// The scale is kept as text because it is compared with the environment variable as it stands, and
// passed on the same way.
void tst_MainWindow::anchoredGroupCoversNothing_data()
{
    QTest::addColumn<QString>("scale");
    QTest::newRow("100 %") << "1";
    QTest::newRow("125 %") << "1.25";
    QTest::newRow("150 %") << "1.5";
}

// At the width a 1366-pixel screen allows, "Imprimir" and the invoicing
// filter come over no other control of the top panel and stay whole inside it.
void tst_MainWindow::anchoredGroupCoversNothing()
{
    QFETCH(QString, scale);
    // The parent process starts a child for the row, and the child finds the variable equal to the
    // scale and goes on to the checks below. This comparison is also what keeps the child from
    // starting another child.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != scale) {
        // The scale is read when the application starts: this row runs in a
        // process of its own.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The log goes to a file: on Windows Qt Test may send standard output
        // to the debugger instead.
        QTemporaryDir logDir;
        const QString log = logDir.filePath(QStringLiteral("log.txt"));
        // Function and row name joined by a colon make Qt Test run that one row. The arguments go
        // as a list, so the space in "125 %" needs no quoting.
        child.start(QCoreApplication::applicationFilePath(),
            { QStringLiteral("anchoredGroupCoversNothing:") + QTest::currentDataTag(),
                QStringLiteral("-o"), log + QStringLiteral(",txt") });
        // Up to two minutes, since the child goes through the whole start, its own database and
        // window included.
        QVERIFY(child.waitForFinished(120000));
        QFile logFile(log);
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QByteArray output = child.readAll() + logFile.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
            output.constData());
        // A clean exit alone would not prove that the row ran. Qt Test counts initTestCase(), the
        // one row and cleanupTestCase(), which makes 3 passed; a skipped row would give another
        // total.
        QVERIFY2(output.contains("Totals: 3 passed"), output.constData());
        return;
    }
    // Window sizes are in logical pixels: 1366 physical ones are 1366 at scale 1, 1092 at 1.25 and
    // 910 at 1.5, rounded down so that the window still fits.
    const int width = qFloor(1366 / w->devicePixelRatioF());
    w->resize(width, 599);
    QCoreApplication::processEvents();
    // A minimum width larger than this would keep the window wider, and the checks below would
    // then pass without testing the narrow case.
    QCOMPARE(w->width(), width);
    // Confirms that the scale took effect. The plain == is exact here because 1, 1.25 and 1.5 have
    // exact binary values.
    QVERIFY(w->devicePixelRatioF() == scale.toDouble());
    for (QWidget *anchored : { static_cast<QWidget *>(control<QPushButton>(w, "btnImprimir")),
             static_cast<QWidget *>(control<QComboBox>(w, "ComboBox1")) }) {
        // contentsRect() leaves out the panel's frame, so a control lying over the border counts
        // as running off.
        QVERIFY2(control<QFrame>(w, "Panel1")->contentsRect().contains(anchored->geometry()),
            qPrintable(
                QStringLiteral("%1 runs off the panel")
                    .arg(anchored == control<QPushButton>(w, "btnImprimir") ? "Imprimir"
                                                                            : "the filter")));
        // Only direct children are compared, because their geometry is in the panel's coordinates
        // like that of the anchored control. Hidden ones may overlap, since nobody sees them.
        for (QWidget *other :
            control<QFrame>(w, "Panel1")->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != anchored && other->isVisible())
                QVERIFY2(!anchored->geometry().intersects(other->geometry()),
                    qPrintable(
                        QStringLiteral("%1 over a %2")
                            .arg(anchored == control<QPushButton>(w, "btnImprimir") ? "Imprimir"
                                                                                    : "the filter",
                                other->metaObject()->className())));
        }
    }
}

// The test class is defined in this .cpp and not in a header, so its moc output is included below,
// after the full definition; without it the Q_OBJECT class would not link.
SOBRELA_TEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
