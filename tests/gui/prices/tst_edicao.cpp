/*
 * Types, pastes and clicks in the item price dialog and checks what reaches the table, the list
 * and the message boxes. init builds a database, a box catcher and a main window that has already
 * searched, except for parse, which tests the text reading alone. Tests that edit an item place
 * the list on it and hand a function to withDialog, which opens the dialog, runs the function
 * inside its modal loop and closes what is left open. Values seen there are often copied into
 * locals and compared afterwards. Writes are counted through the upd_log table, read by updated.
 */
#include "BoxCatcher.h"
#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/prices/ItemPriceEdit.h"
#include "FormControl.h"
#include "gridwidgets/GridTableView.h"
#include "gui/browse/MainWindow.h"
#include "gui/prices/GlowButton.h"
#include "gui/prices/ItemPriceDialog.h"
#include "gui/prices/PriceEdit.h"
#include "ModelTesters.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace Sobrela;

// The item price edit dialog: what the edit box takes, what "SALVAR" stores
// and where it leaves the list, and what the dialog offers without an item.
class tst_Edicao : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void parse_data();
    void parse();
    void flows_data();
    void flows();
    void lookKeysAndFocus();
    void pasteIsJudged_data();
    void pasteIsJudged();
    void noItemToEdit_data();
    void noItemToEdit();
    void wideItemCode();
    void storeFailures_data();
    void storeFailures();
    void changedByAnotherPerson_data();
    void changedByAnotherPerson();

private:
    // Opens the dialog on the list's current item (the double-click handler),
    // runs `act` while it is shown and closes it if `act` left it open.
    void withDialog(const std::function<void(ItemPriceDialog &)> &act);
    QList<qint64> updated();

    // The window is declared last so that it is destroyed first, before the catcher and the
    // database.
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<BoxCatcher> boxes;
    std::unique_ptr<MainWindow> window;
};

void tst_Edicao::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_Edicao::init()
{
    // There is no cleanup slot, so what the previous row built is taken down here, window first.
    // This must stay ahead of the early return below, or parse would run with the old window still
    // alive.
    window.reset();
    boxes.reset();
    db.reset();
    // Reading a typed text needs neither a database nor a window.
    if (QTest::currentTestFunction() == QByteArrayView("parse"))
        return;
    db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    for (const char *name : { "data/items_fixture.sql", "data/prices_fixture.sql" }) {
        QFile fixture(QFINDTESTDATA(name));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        DB_TRY(db->exec(fixture.readAll()));
    }
    // Item 11 gets a price that is shown with a thousands separator, 1.234,50. The log is emptied
    // in the same text after the update, so that the tests count from zero.
    DB_TRY(db->exec(
        "update pedidoitens set ptabela = 1234.5 where coditem = 11; delete from upd_log"));
    boxes = std::make_unique<BoxCatcher>();
    window = std::make_unique<MainWindow>(db->settings());
    attachModelTesters(window.get());
    window->show();
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));
    control<QPushButton>(window, "btnPesquisa")->click();
    // Later steps locate items in this list, so a search that brought anything but the seven
    // expected rows stops the test here.
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 7);
}

// editPrice returns only when the dialog is closed, so the work is queued first with a zero timer
// and runs once the dialog's own event loop turns. A check that fails in act leaves act alone;
// reject still follows, so the test does not hang. The checks at the end likewise leave just this
// method: the calling test goes on, already marked as failed.
void tst_Edicao::withDialog(const std::function<void(ItemPriceDialog &)> &act)
{
    bool opened = false;
    QTimer::singleShot(0, [&] {
        ItemPriceDialog *dialog = topLevel<ItemPriceDialog>();
        opened = dialog != nullptr;
        if (!opened)
            return;
        act(*dialog);
        dialog->reject();
    });
    window->editPrice();
    QVERIFY(opened);
    QVERIFY(!topLevel<ItemPriceDialog>());
}

// Codes of the items written, in the order of the writes, one entry for each row of upd_log. They
// are read as 64-bit numbers, which wideItemCode needs.
QList<qint64> tst_Edicao::updated()
{
    QList<qint64> codes;
    SqlQuery log(&db->admin(), QStringLiteral("log"));
    log.setSql({ QStringLiteral("select coditem from upd_log order by n") });
    log.open();
    for (int row = 0; row < log.recordCount(); ++row)
        codes << log.field(0).largeIntAt(row);
    return codes;
}

void tst_Edicao::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("value"); // invalid: refused
    const QVariant refused;
    QTest::newRow("decimal comma") << "12,5" << QVariant(12.5);
    QTest::newRow("exponent") << "1E2" << QVariant(100.0);
    QTest::newRow("signed exponent") << "-2,5e-1" << QVariant(-0.25);
    QTest::newRow("blanks around") << " 7 " << QVariant(7.0);
    QTest::newRow("leading separator") << ",5" << QVariant(0.5);
    // A QVariant holding nullptr is valid, unlike the default one used for refused texts; parse
    // tells its three outcomes apart by this.
    QTest::newRow("empty is null") << "" << QVariant::fromValue(std::nullptr_t {});
    // The point is refused even as a thousands separator, so a text the list itself shows, such as
    // 1.234,50, cannot be read back.
    QTest::newRow("thousands separator") << "1.234,50" << refused;
    QTest::newRow("point as decimal") << "12.5" << refused;
    QTest::newRow("two separators") << "1,2,3" << refused;
    QTest::newRow("exponent alone") << "E2" << refused;
    QTest::newRow("too large") << "1E400" << refused;
    // Blanks around a number are dropped, but blanks alone do not count as the empty text that
    // means null.
    QTest::newRow("blank only") << " " << refused;
}

void tst_Edicao::parse()
{
    QFETCH(QString, text);
    QFETCH(QVariant, value);
    if (!value.isValid()) {
        // Stays empty when nothing is thrown, so a text wrongly accepted fails the comparison
        // below. The message quotes the text as it was typed, blanks included.
        QString message;
        try {
            ItemPriceEdit::parse(text);
        } catch (const Error &error) {
            message = error.message();
        }
        QCOMPARE(message,
            QStringLiteral("'%1' is not a valid floating point value for field 'ptabela'")
                .arg(text));
        return;
    }
    std::optional<double> parsed;
    DB_TRY(parsed = ItemPriceEdit::parse(text));
    if (value.metaType().id() == QMetaType::Nullptr)
        QVERIFY(!parsed.has_value());
    else
        QCOMPARE(parsed.value(), value.toDouble());
}

void tst_Edicao::flows_data()
{
    QTest::addColumn<qint64>("coditem");
    QTest::addColumn<bool>("replace"); // select the whole text before typing, else go to its end
    QTest::addColumn<QString>("keys"); // "\b" is Backspace
    QTest::addColumn<bool>("escape"); // leave with Esc instead of "SALVAR"
    QTest::addColumn<QString>("shownAfterKeys");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QVariant>("stored"); // null QVariant: ptabela is null
    QTest::addColumn<int>("updates");
    QTest::addColumn<QString>("listed"); // ptabela in the list afterwards
    const QStringList none;
    QTest::newRow("12,5 stores 12.5")
        << qint64(3) << true << "12,5" << false << "12,5" << none << QVariant(12.5) << 1 << "12,50";
    // The box drops the x and the point key by key, which leaves 1E2, that is 1 times 10 to the
    // power 2.
    QTest::newRow("1E2 stores 100; a letter and the point are refused")
        << qint64(3) << true << "1x.E2" << false << "1E2" << none << QVariant(100.0) << 1
        << "100,00";
    QTest::newRow("empty stores null")
        << qint64(3) << true << "\b" << false << "" << none << QVariant() << 1 << "";
    QTest::newRow("unchanged sends nothing")
        << qint64(3) << false << "" << false << "4,50" << none << QVariant(4.5) << 0 << "4,50";
    // The comparison is by number: 4,5 and the stored 4,50 differ as text only.
    QTest::newRow("the same value typed again sends nothing")
        << qint64(3) << true << "4,5" << false << "4,5" << none << QVariant(4.5) << 0 << "4,50";
    // From 1.234,50 the Backspace takes the 0 and the 1 is appended, giving 1.234,51. The point
    // comes from the display, yet it makes the text unreadable, so nothing is stored until the
    // whole text is typed anew, as in the next row.
    QTest::newRow("a grouped value edited is refused")
        << qint64(11) << false << "\b1" << false << "1.234,51"
        << QStringList { "'1.234,51' is not a valid floating point value for field 'ptabela'" }
        << QVariant(1234.5) << 0 << "1.234,50";
    QTest::newRow("a grouped value typed anew is stored")
        << qint64(11) << true << "1234,51" << false << "1234,51" << none << QVariant(1234.51) << 1
        << "1.234,51";
    QTest::newRow("Esc leaves without storing")
        << qint64(3) << true << "99" << true << "99" << none << QVariant(4.5) << 0 << "4,50";
}

void tst_Edicao::flows()
{
    QFETCH(qint64, coditem);
    QFETCH(bool, replace);
    QFETCH(QString, keys);
    QFETCH(bool, escape);
    QFETCH(QString, shownAfterKeys);
    QFETCH(QStringList, errors);
    QFETCH(QVariant, stored);
    QFETCH(int, updates);
    QFETCH(QString, listed);
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), coditem));
    // On the first row the check at the end would prove nothing, since a list that merely went
    // back to its start would pass too.
    QVERIFY(control<SqlQuery>(window, "qryLista")->recNo() > 1);

    QString shown;
    bool stayedOpen = false;
    withDialog([&](ItemPriceDialog &dialog) {
        if (replace)
            control<PriceEdit>(dialog, "DBEdit1")->selectAll();
        else
            QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_End);
        // Sent one key at a time because the text mixes characters with Backspace, which needs a
        // key click of its own.
        for (const QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Backspace);
            else
                QTest::keyClicks(control<PriceEdit>(dialog, "DBEdit1"), QString(c));
        }
        // Taken before SALVAR, which may close the dialog or rewrite the text in the field's
        // format: storeFailures types 8 and finds 8,00.
        shown = control<PriceEdit>(dialog, "DBEdit1")->text();
        if (escape) {
            QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Escape);
            return;
        }
        control<GlowButton>(dialog, "btnSalvar")->click();
        stayedOpen = dialog.isVisible();
    });
    QCOMPARE(shown, shownAfterKeys);
    QCOMPARE(boxes->texts(), errors);
    // The dialog stays open exactly when an error was shown; after Esc stayedOpen keeps its false.
    QCOMPARE(stayedOpen, !errors.isEmpty());
    QCOMPARE(updated().size(), updates);
    const QString read
        = QStringLiteral("select ptabela from pedidoitens where coditem = %1").arg(coditem);
    QCOMPARE(db->isNull(read), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(db->value(read), stored.toDouble());
    // Back on the same item, showing what is stored.
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("coditem")).asLargeInt(),
        coditem);
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("ptabela")).displayText(),
        listed);
    // With a null price SOBRELA must be blank as well, not zero.
    if (listed.isEmpty())
        QCOMPARE(control<SqlQuery>(window, "qryLista")
                     ->fieldByName(QStringLiteral("SOBRELA"))
                     .displayText(),
            QString());
}

void tst_Edicao::lookKeysAndFocus()
{
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 3));
    withDialog([this](ItemPriceDialog &dialog) {
        dialog.activateWindow();
        // Key clicks move the focus as expected only in the active window, so the focus checks
        // wait for it.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("EDIÇÃO DE PRODUTO"));
        QCOMPARE(dialog.size(), QSize(608, 134));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QVERIFY(dialog.isModal());
        QVERIFY(!(dialog.windowFlags() & Qt::WindowSystemMenuHint));
        QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
        const QRect desktop = dialog.screen()->geometry();
        // One pixel of slack covers the rounding of both centres to whole pixels.
        QVERIFY(qAbs(dialog.geometry().center().x() - desktop.center().x()) <= 1);
        QCOMPARE(control<QLabel>(dialog, "DBText1")->text(), QStringLiteral("Arroz"));
        QCOMPARE(control<QLabel>(dialog, "DBText2")->text(), QStringLiteral("5,00"));
        QCOMPARE(control<PriceEdit>(dialog, "DBEdit1")->text(), QStringLiteral("4,50"));
        QVERIFY(control<GlowButton>(dialog, "btnSalvar")->isEnabled());
        QVERIFY(!control<QLabel>(dialog, "lblSemItem")->isVisible());

        // Focus starts in the edit box; Tab goes to SALVAR, then CANCELAR.
        QTRY_COMPARE(
            dialog.focusWidget(), static_cast<QWidget *>(control<PriceEdit>(dialog, "DBEdit1")));
        QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Tab);
        QCOMPARE(
            dialog.focusWidget(), static_cast<QWidget *>(control<GlowButton>(dialog, "btnSalvar")));
        QTest::keyClick(control<GlowButton>(dialog, "btnSalvar"), Qt::Key_Tab);
        QCOMPARE(dialog.focusWidget(),
            static_cast<QWidget *>(control<GlowButton>(dialog, "btnCancelar")));

        // A text that is no number is refused as the box loses the focus,
        // and the focus goes back to it with the text kept.
        control<PriceEdit>(dialog, "DBEdit1")->setFocus();
        control<PriceEdit>(dialog, "DBEdit1")->setText(QStringLiteral("1,2,3"));
        // setText clears the modified flag, so it is set by hand to make the text pass for one the
        // user typed.
        control<PriceEdit>(dialog, "DBEdit1")->setModified(true);
        QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Tab);

        QCOMPARE(boxes->texts(),
            QStringList { "'1,2,3' is not a valid floating point value for field 'ptabela'" });
        QCOMPARE(
            dialog.focusWidget(), static_cast<QWidget *>(control<PriceEdit>(dialog, "DBEdit1")));
        QCOMPARE(control<PriceEdit>(dialog, "DBEdit1")->text(), QStringLiteral("1,2,3"));

        // A number is taken in and shown in the field's format.
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        control<PriceEdit>(dialog, "DBEdit1")->selectAll();
        QTest::keyClicks(control<PriceEdit>(dialog, "DBEdit1"), QStringLiteral("7,1"));
        QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Tab);
        QCOMPARE(control<PriceEdit>(dialog, "DBEdit1")->text(), QStringLiteral("7,10"));

        // Esc on a button (key preview) leaves without storing.
        QTest::keyClick(control<GlowButton>(dialog, "btnSalvar"), Qt::Key_Escape);
    });
    // The 7,1 was accepted by the box on Tab, but only SALVAR stores, so leaving with Esc writes
    // nothing.
    QCOMPARE(updated().size(), 0);
}

void tst_Edicao::pasteIsJudged_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("replace"); // paste over the whole text, else at its end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("result");
    QTest::newRow("a number") << "4,50" << true << "12,5"
                              << "12,5";
    QTest::newRow("an exponent") << "4,50" << true << "-2,5e-1"
                                 << "-2,5e-1";
    QTest::newRow("the thousands separator") << "4,50" << true << "1.234,50"
                                             << "4,50";
    QTest::newRow("a point as decimal") << "4,50" << false << ".5"
                                        << "4,50";
    QTest::newRow("a letter among digits") << "4,50" << true << "1x2"
                                           << "4,50";
    // Stricter than parse, which reads the same text as 7.
    QTest::newRow("blanks around") << "4,50" << true << " 7 "
                                   << "4,50";
    // The point already shown is not held against the paste: only the 1 is judged, and 1.234,50
    // becomes 1.234,501.
    QTest::newRow("a grouped value shown stays editable") << "1.234,50" << false << "1"
                                                          << "1.234,501";
    QTest::newRow("over a grouped value, a separator pasted anew") << "1.234,50" << true << "9.9"
                                                                   << "1.234,50";
}

void tst_Edicao::pasteIsJudged()
{
    QFETCH(QString, shown);
    QFETCH(bool, replace);
    QFETCH(QString, pasted);
    QFETCH(QString, result);
    PriceEdit box;
    box.setText(shown);
    box.show();
    box.setFocus();
    if (replace)
        box.selectAll();
    else
        box.end(false);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), result);
}

void tst_Edicao::noItemToEdit_data()
{
    QTest::addColumn<bool>("emptyList");
    QTest::newRow("empty list") << true;
    QTest::newRow("item gone") << false;
}

void tst_Edicao::noItemToEdit()
{
    QFETCH(bool, emptyList);
    if (emptyList) {
        // A first day after the last one makes the period empty, so the list has no rows.
        control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 15));
        control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 10));
        control<QPushButton>(window, "btnPesquisa")->click();
        QCOMPARE(control<SqlQuery>(window, "qryLista")->recordCount(), 0);
    } else {
        QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 3));
        // Deleted behind the list's back: the list still holds item 3, and the dialog is the one
        // to find it gone.
        DB_TRY(db->exec("delete from pedidoitens where coditem = 3"));
    }
    // Counted after the delete, so the comparison at the end shows that the dialog neither
    // inserted nor removed a row.
    const double rows = db->value(QStringLiteral("select count(*) from pedidoitens"));
    bool checked = false;
    bool closedByEscape = false;
    // withDialog is not used, because here a double click has to open the dialog rather than a
    // call to editPrice.
    QTimer::singleShot(0, [&] {
        ItemPriceDialog *dialog = topLevel<ItemPriceDialog>();
        if (!dialog)
            return;
        // The checks sit in a function of their own because a failing one returns from it. The Esc
        // and reject below then still run, and checked stays false for the test to see.
        [&] {
            QCOMPARE(control<PriceEdit>(dialog, "DBEdit1")->text(), QString());
            QVERIFY(control<PriceEdit>(dialog, "DBEdit1")->isReadOnly());
            QVERIFY(!control<GlowButton>(dialog, "btnSalvar")->isEnabled());
            QVERIFY(control<QLabel>(dialog, "lblSemItem")->isVisible());
            QTest::mouseClick(control<GlowButton>(dialog, "btnSalvar"), Qt::LeftButton);
            QVERIFY(dialog->isVisible());
            checked = true;
        }();
        QTest::keyClick(control<PriceEdit>(dialog, "DBEdit1"), Qt::Key_Escape);
        closedByEscape = !dialog->isVisible();
        // Closed whatever happened above, so that a failure never hangs the test.
        if (!closedByEscape)
            dialog->reject();
    });
    // A double click on the grid's empty area opens it too.
    QTest::mouseDClick(control<GridTableView>(window, "cxGrid1DBTableView1")->viewport(),
        Qt::LeftButton, {},
        control<GridTableView>(window, "cxGrid1DBTableView1")->viewport()->rect().bottomRight()
            - QPoint(5, 5));
    QVERIFY(checked);
    QVERIFY(closedByEscape);
    QVERIFY(!topLevel<ItemPriceDialog>());
    QVERIFY(boxes->boxes().isEmpty());
    QCOMPARE(updated().size(), 0);
    QCOMPARE(db->value(QStringLiteral("select count(*) from pedidoitens")), rows);
}

void tst_Edicao::wideItemCode()
{
    // 2^32 + 1 is 1 in 32 bits.
    DB_TRY(db->exec("insert into pedidoitens values (4294967297, 1000, 10, 1, 1, 5.00, 3.33)"));
    // The search of init ran before the insert, so the new item needs another one.
    control<QPushButton>(window, "btnPesquisa")->click();
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 4294967297LL));
    QString shown;
    withDialog([&shown](ItemPriceDialog &dialog) {
        shown = control<PriceEdit>(dialog, "DBEdit1")->text();
        control<PriceEdit>(dialog, "DBEdit1")->selectAll();
        QTest::keyClicks(control<PriceEdit>(dialog, "DBEdit1"), QStringLiteral("9"));
        control<GlowButton>(dialog, "btnSalvar")->click();
    });
    // Item 1 has 4,50, so 3,33 shows that the dialog read the wide code in full.
    QCOMPARE(shown, QStringLiteral("3,33"));
    QCOMPARE(updated(), QList<qint64> { 4294967297LL });
    // With the code cut to 32 bits the 9 would have landed on item 1.
    QCOMPARE(db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 1")), 4.50);
    QCOMPARE(
        control<SqlQuery>(window, "qryLista")->fieldByName(QStringLiteral("coditem")).asLargeInt(),
        4294967297LL);
}

void tst_Edicao::storeFailures_data()
{
    QTest::addColumn<QByteArray>("meanwhile");
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("stored"); // -1: no row
    QTest::newRow("item deleted: nothing inserted")
        << QByteArray("delete from pedidoitens where coditem = 3")
        << "Update failed. Found 0 records." << -1.0;
    // The price is stored before the list is searched again, so 8 stays in the table although a
    // box reports an error. The empty error text means that only the name cadprod is looked for in
    // the message.
    QTest::newRow("search fails after the store")
        << QByteArray("rename table cadprod to cadprod_old") << "" << 8.0;
}

void tst_Edicao::storeFailures()
{
    QFETCH(QByteArray, meanwhile);
    QFETCH(QString, error);
    QFETCH(double, stored);
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 3));
    bool stayedOpen = false;
    QString shown;
    withDialog([&](ItemPriceDialog &dialog) {
        // Run once the dialog has already read the item, so the trouble is met only by SALVAR.
        DB_TRY(db->exec(meanwhile));
        control<PriceEdit>(dialog, "DBEdit1")->selectAll();
        QTest::keyClicks(control<PriceEdit>(dialog, "DBEdit1"), QStringLiteral("8"));
        control<GlowButton>(dialog, "btnSalvar")->click();
        stayedOpen = dialog.isVisible();
        shown = control<PriceEdit>(dialog, "DBEdit1")->text();
    });
    QVERIFY(stayedOpen);
    // In both cases the typed price is kept in the box, in the field's format, 8 as 8,00.
    QCOMPARE(shown, QStringLiteral("8,00"));
    QCOMPARE(boxes->boxes().size(), 1);
    if (!error.isEmpty())
        QCOMPARE(boxes->texts().first(), error);
    else
        QVERIFY2(boxes->texts().first().contains(QStringLiteral("cadprod")),
            qPrintable(boxes->texts().first()));
    const QString count = QStringLiteral("select count(*) from pedidoitens where coditem = 3");
    // count(*) gives a number even without a row, where a query for ptabela would have nothing to
    // return; the price is read only when the row must exist.
    QCOMPARE(db->value(count), stored < 0 ? 0.0 : 1.0);
    if (stored >= 0)
        QCOMPARE(
            db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 3")), stored);
}

void tst_Edicao::changedByAnotherPerson_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown"); // in the box after the answer
    QTest::newRow("yes: the typed price over it") << QMessageBox::Yes << 8.0 << "8,00";
    QTest::newRow("no: the other price shown, kept") << QMessageBox::No << 11.11 << "11,11";
}

void tst_Edicao::changedByAnotherPerson()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QVERIFY(control<SqlQuery>(window, "qryLista")->locate(QStringLiteral("coditem"), 3));
    boxes->setAnswer(answer);
    bool stayedOpen = false;
    QString after;
    withDialog([&](ItemPriceDialog &dialog) {
        // Another session stores a price after the dialog read 4,50.
        DB_TRY(db->exec("update pedidoitens set ptabela = 11.11 where coditem = 3"));
        control<PriceEdit>(dialog, "DBEdit1")->selectAll();
        QTest::keyClicks(control<PriceEdit>(dialog, "DBEdit1"), QStringLiteral("8"));
        control<GlowButton>(dialog, "btnSalvar")->click();
        stayedOpen = dialog.isVisible();
        after = control<PriceEdit>(dialog, "DBEdit1")->text();
    });
    QCOMPARE(boxes->boxes().size(), 1);
    const QString question = boxes->texts().first();
    // The question names the price found in the table and the typed one, so the user sees what a
    // Yes replaces.
    QVERIFY2(
        question.contains(QStringLiteral("11,11")) && question.contains(QStringLiteral("8,00")),
        qPrintable(question));
    QCOMPARE(boxes->boxes().first().defaultButton, QMessageBox::No);
    // Yes stores 8 over the 11,11 and closes; No leaves 11,11 in the table and in the box, with
    // the dialog open for another try.
    QCOMPARE(stayedOpen, answer == QMessageBox::No);
    if (stayedOpen)
        QCOMPARE(after, shown);
    QCOMPARE(
        db->value(QStringLiteral("select ptabela from pedidoitens where coditem = 3")), stored);
    // One journal row for what the dialog stored, none otherwise.
    QCOMPARE(db->value(QStringLiteral("select count(*) from %1.itens where coditem = 3")
                           .arg(db->journalName())),
        answer == QMessageBox::Yes ? 1.0 : 0.0);
}

SOBRELA_TEST_MAIN(tst_Edicao)
#include "tst_edicao.moc"
