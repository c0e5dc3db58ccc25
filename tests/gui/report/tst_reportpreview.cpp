/*
 * Runs the report preview window in two ways: over pages that makeReport builds in memory, and
 * through the print button of a MainWindow backed by a fixture database. Previews, file dialogs
 * and message boxes open inside the click() or trigger() that causes them, so the catchers have to
 * exist before that call. Their handlers copy what the window shows into locals and close it, and
 * the test compares the locals once the call has returned. Tests that open files also check that a
 * refused file leaves the shown pages and the current page alone.
 */
#include "BoxCatcher.h"
#include "FileDialogChoice.h"
#include "FormControl.h"
#include "ModalCatcher.h"
#include "support/ReportRecorder.h"
#include "TestDatabase.h"

#include "core/common/Error.h"

#include "core/data/SqlQuery.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportOwner.h"
#include "core/report/TRDprint.h"
#include "gui/browse/MainWindow.h"
#include "gui/report/PrintSetupDialog.h"
#include "gui/report/ReportDialogs.h"
#include "gui/report/ReportPreview.h"
#include "ModelTesters.h"
#include "TestMain.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// The preview window, alone and as "Imprimir" opens it from the main window.
class tst_ReportPreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void imprimirOpensThePreview();
    void failedSearchOpensNoReport();
    void reportLeftOpenIsRefusedTwice();
    void movesBetweenPages();
    void zooms();
    void findsAndHighlights();
    void savesAndOpens();
    void damagedFileLeavesThePreviewAsItWas();
    void hugeFileIsRefusedUnread_data();
    void hugeFileIsRefusedUnread();
    void pdfExportSuggestsTheTitle();
    void emailRaisesTheEnginesSignal();

private:
    // Names the database after the running test function and loads the item rows into it. The
    // caller keeps the result in a local declared before the window, so that it is destroyed after
    // the window that uses its settings.
    std::unique_ptr<TestDatabase> fixtureDatabase();
};

namespace {

// A report of `count` pages: a page line with the count token on each, and
// the word "ÓLEO" on pages 3 and 5.
std::shared_ptr<ReportPages> makeReport(
    int count, const QString &title = QStringLiteral("Relatório"))
{
    ReportSettings settings;
    settings.TitulodoRelatorio = title;
    auto pages = std::make_shared<ReportPages>(settings);
    for (int page = 1; page <= count; ++page) {
        // Arguments are page, line and column, then font, alignment, colour and text. arg() fills
        // in the page number alone; &page& stays in the stored text and becomes the page count
        // when the text is drawn, so page 4 of 6 reads "PÁGINA: 4 de 6".
        pages->add(page, 3, 85, TTipoFonte { Fonte::comp20 }, TextPlacement::Alignment::Right,
            clNone, QStringLiteral("PÁGINA: %1 de &page&").arg(page));
        pages->add(page, 6, 44, TTipoFonte { Fonte::comp17 }, TextPlacement::Alignment::Left,
            clNone,
            page == 3 || page == 5 ? QStringLiteral("ÓLEO CAPILAR 1L") : QStringLiteral("ARROZ"));
    }
    pages->finish();
    return pages;
}

// Gives the bare name, without folder, that a file dialog has selected. A widget of another type,
// or a dialog with nothing selected, gives an empty string; the emptiness test has to come before
// first(), which needs an element.
QString fileDialogName(QWidget *w)
{
    auto *dialog = qobject_cast<QFileDialog *>(w);
    return dialog && !dialog->selectedFiles().isEmpty()
        ? QFileInfo(dialog->selectedFiles().first()).fileName()
        : QString();
}

} // namespace

void tst_ReportPreview::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

std::unique_ptr<TestDatabase> tst_ReportPreview::fixtureDatabase()
{
    auto db = std::make_unique<TestDatabase>(QString::fromLatin1(QTest::currentTestFunction()));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    if (fixture.open(QIODevice::ReadOnly))
        db->exec(fixture.readAll());
    return db;
}

void tst_ReportPreview::imprimirOpensThePreview()
{
    std::unique_ptr<TestDatabase> db;
    DB_TRY(db = fixtureDatabase());
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));

    // Filled while the preview is up and compared after click() returns. The comparisons cannot
    // move into the handler, as QCOMPARE leaves the function it stands in, which would be the
    // lambda and not the test.
    struct Seen
    {
        QString title;
        bool modal = false;
        bool maximized = false;
        int zoom = 0, page = 0, pages = 0;
        QStringList lines;
    } seen;
    // Returns false for a widget that is not a preview and true for one it has dealt with.
    // Rejecting the preview ends its modal run and so lets click() below return.
    ModalCatcher previews([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        if (!preview)
            return false;
        // The values follow the order of Seen's members. Three of them are neighbouring ints, so a
        // swap of zoom, page and pages would still compile.
        seen = { preview->windowTitle(), preview->isModal(),
            preview->windowState().testFlag(Qt::WindowMaximized), preview->zoom(),
            preview->currentPage(), preview->pageCount(), entryLines(preview->pages()) };
        preview->reject();
        return true;
    });
    control<QPushButton>(window, "btnImprimir")->click();

    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(seen.title, QStringLiteral("Relatório"));
    QVERIFY(seen.modal);
    QVERIFY(seen.maximized);
    QCOMPARE(seen.zoom, 100);
    QCOMPARE(seen.page, 1);
    QCOMPARE(seen.pages, 1);
    QVERIFY(seen.lines.contains("1\t2\t37\tcomp17\tC\tPERÍODO: 10/03/2026 A 15/03/2026"));
    QVERIFY(seen.lines.contains("1\t11\t1\tcomp17\tL\tVENDA"));
    // The total is read from the window's label, so the report has to print the very text that the
    // user sees on screen.
    QVERIFY(seen.lines.contains(
        "1\t11\t27\tnegrito,comp17\tR\t" + control<QLabel>(window, "Label3")->text()));
    // The search ran again and the walk left the items past their last row.
    QVERIFY(control<SqlQuery>(window, "qryLista")->eof());
    QCOMPARE(control<SqlQuery>(window, "qryLista")->recNo(), 4);
    // A report still open here would make the next print be refused, as
    // reportLeftOpenIsRefusedTwice shows.
    QVERIFY(!control<TRDprint>(window, "RDprint1")->reportOpen());
}

void tst_ReportPreview::failedSearchOpensNoReport()
{
    std::unique_ptr<TestDatabase> db;
    DB_TRY(db = fixtureDatabase());
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    // Renamed after the window is built, so that the failure belongs to the search the button
    // starts. The box catcher is older than the window, so a box raised during construction would
    // also count against the single one expected.
    DB_TRY(db->exec("rename table pedido to pedido_old"));
    bool previewShown = false;
    ModalCatcher previews([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        // No preview is expected, but one that did appear is closed all the same: the test then
        // fails at its check instead of waiting in a modal window.
        if (preview) {
            previewShown = true;
            preview->reject();
        }
        return preview != nullptr;
    });
    control<QPushButton>(window, "btnImprimir")->click();
    QCOMPARE(boxes.boxes().size(), 1);
    // Compares the end of the message, because the server puts the database name in front of the
    // table name and that name depends on the test.
    QVERIFY2(boxes.texts().first().endsWith(QStringLiteral("pedido' doesn't exist.")),
        qPrintable(boxes.texts().first()));
    QVERIFY(!previewShown);
    QVERIFY(!control<TRDprint>(window, "RDprint1")->reportOpen());
}

void tst_ReportPreview::reportLeftOpenIsRefusedTwice()
{
    std::unique_ptr<TestDatabase> db;
    DB_TRY(db = fixtureDatabase());
    BoxCatcher boxes;
    MainWindow window(db->settings());
    attachModelTesters(&window);
    control<QDateEdit>(window, "dt1")->setDate(QDate(2026, 3, 10));
    control<QDateEdit>(window, "dt2")->setDate(QDate(2026, 3, 15));
    // An earlier print operation that ended between Abrir and Fechar.
    control<TRDprint>(window, "RDprint1")->Abrir();
    control<TRDprint>(window, "RDprint1")->Novapagina();

    // Page count of the last preview caught. It tells the two cases apart: 2 means the items
    // joined the report left open, 1 means that a fresh report was begun.
    int lastPage = 0;
    ModalCatcher previews([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        if (preview) {
            lastPage = preview->pageCount();
            preview->reject();
        }
        return preview != nullptr;
    });
    control<QPushButton>(window, "btnImprimir")->click();
    // One click brings the same refusal twice and still goes on to a preview. By the end of it the
    // old report is closed.
    QCOMPARE(boxes.texts(),
        QStringList({ "Erro #01 - (ABRIR) Relatório já foi aberto...",
            "Erro #01 - (ABRIR) Relatório já foi aberto..." }));
    QCOMPARE(boxes.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(boxes.boxes().first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(lastPage, 2); // the items went on page 2 of the open report
    QVERIFY(!control<TRDprint>(window, "RDprint1")->reportOpen());

    // The catcher keeps collecting, so it is emptied before the second click. That click finds no
    // open report and has to pass without a box.
    boxes.clear();
    control<QPushButton>(window, "btnImprimir")->click();
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(lastPage, 1);
}

void tst_ReportPreview::movesBetweenPages()
{
    ReportPreview preview(makeReport(12));
    preview.show();
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(preview.pageCount(), 12);
    QVERIFY(!preview.action("anterior")->isEnabled());

    preview.action("proxima")->trigger();
    QCOMPARE(preview.currentPage(), 2);
    preview.action("ultima")->trigger();
    QCOMPARE(preview.currentPage(), 12);
    QVERIFY(!preview.action("proxima")->isEnabled());
    preview.action("anterior")->trigger();
    QCOMPARE(preview.currentPage(), 11);
    preview.action("primeira")->trigger();
    QCOMPARE(preview.currentPage(), 1);

    auto *number = preview.findChild<QSpinBox *>(QStringLiteral("pagina"));
    QVERIFY(number);
    number->setValue(7);
    QCOMPARE(preview.currentPage(), 7);
    // The page view is asked as well, since the window's page number could change without the
    // drawn page following it.
    QCOMPARE(preview.pageView()->page(), 7);
    // A number past the end lands on the last page: 40 in a report of 12 gives 12.
    number->setValue(40);
    QCOMPARE(preview.currentPage(), 12);
}

void tst_ReportPreview::zooms()
{
    ReportPreview preview(makeReport(2));
    preview.resize(1000, 700);
    preview.show();
    // The fit actions below measure the scroll area's viewport, which has its real size once the
    // window is on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    ReportPageView *view = preview.pageView();
    QCOMPARE(preview.zoom(), 100);
    // 100 % is the paper's own size: 8 inches of text and 5 mm each side.
    const double inch = view->logicalDpiX();
    // Worked at 96 dpi: 8 + 10 / 25.4 is 8.3937 inches, times 96 is 805.8, rounded up to 806
    // pixels.
    QCOMPARE(view->width(), qCeil((8 + 10 / 25.4) * inch));

    preview.action("ampliar")->trigger();
    QCOMPARE(preview.zoom(), 125);
    // Two steps down from 125 pass through 100 and end at 75, so one step is 25 here in both
    // directions.
    preview.action("reduzir")->trigger();
    preview.action("reduzir")->trigger();
    QCOMPARE(preview.zoom(), 75);

    auto *scroll = preview.findChild<QScrollArea *>();
    preview.action("larguraPagina")->trigger();
    // Checked as a range: the page may not be wider than the viewport, and it may fall short of it
    // by less than 60 pixels.
    QVERIFY2(view->width() <= scroll->viewport()->width()
            && view->width() > scroll->viewport()->width() - 60,
        qPrintable(QStringLiteral("%1 in %2").arg(view->width()).arg(scroll->viewport()->width())));
    preview.action("paginaInteira")->trigger();
    QVERIFY(view->height() <= scroll->viewport()->height());
    QVERIFY(view->width() <= scroll->viewport()->width());
    // The whole page needs a smaller zoom than 75. At 96 dpi, 11 inches of text at 75 % are
    // already 792 pixels tall, while the window is 700.
    QVERIFY(preview.zoom() < 75);
}

void tst_ReportPreview::findsAndHighlights()
{
    ReportPreview preview(makeReport(6));
    preview.show();
    // Lower case finds "ÓLEO", accented letter included. The match is given as a position within
    // the text: "ÓLEO" begins "ÓLEO CAPILAR 1L", hence from 0 and length 4.
    QVERIFY(preview.find(QStringLiteral("óleo")));
    QCOMPARE(preview.currentPage(), 3);
    QCOMPARE(preview.match()->from, 0);
    QCOMPARE(preview.match()->length, 4);
    QVERIFY(!preview.pageView()->highlightRect().isEmpty());

    QVERIFY(preview.findNext());
    QCOMPARE(preview.currentPage(), 5);
    QVERIFY(preview.findNext()); // round the report
    QCOMPARE(preview.currentPage(), 3);

    // The texts as drawn, tokens replaced; from the current page on.
    preview.goToPage(4);
    // The stored text is "PÁGINA: 4 de &page&", so this is found only if the search looks at the
    // text with the count filled in. The match is on page 4 itself, which shows that the search
    // includes the current page.
    QVERIFY(preview.find(QStringLiteral("4 DE 6")));
    QCOMPARE(preview.currentPage(), 4);

    // A search without result drops the earlier match and its highlight but does not move the
    // page.
    QVERIFY(!preview.find(QStringLiteral("inexistente")));
    QVERIFY(!preview.match());
    QVERIFY(preview.pageView()->highlightRect().isNull());
    QCOMPARE(preview.currentPage(), 4);
}

void tst_ReportPreview::savesAndOpens()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.srel"));
    // The accented title makes the comparison with the opened report cover more than plain ASCII.
    auto original = makeReport(5, QStringLiteral("Março"));
    {
        ReportPreview preview(original);
        QVERIFY_THROWS_NO_EXCEPTION(preview.saveTo(file));
    }
    // Starts with another page count and on another page than expected at the end, so 5 pages and
    // page 1 can only come from opening the file.
    ReportPreview other(makeReport(2));
    other.show();
    other.goToPage(2);
    QVERIFY_THROWS_NO_EXCEPTION(other.openFrom(file));
    QVERIFY(other.pages() == *original);
    QCOMPARE(other.pageCount(), 5);
    QCOMPARE(other.currentPage(), 1);
}

void tst_ReportPreview::damagedFileLeavesThePreviewAsItWas()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cortado.srel"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Keeps the first 100 bytes of a real report, so the file begins properly and then breaks
        // off. The enclosing block closes the file, and so flushes it, before the preview reads
        // it.
        out.write(ReportFile::toBytes(*makeReport(5)).left(100));
    }
    ReportPreview preview(makeReport(8));
    preview.show();
    preview.goToPage(6);
    // Keeps the address, not a copy. Comparing it later proves that the very same pages object is
    // still shown; an equal report loaded in its place would fail.
    const ReportPages *shown = &preview.pages();

    BoxCatcher boxes;
    ModalCatcher dialogs([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (dialog)
            chooseFile(dialog, file);
        return dialog != nullptr;
    });
    // The file dialog and then the error box both open inside this call, which is why both
    // catchers are set up above it.
    preview.action("abrir")->trigger();
    QCOMPARE(boxes.texts(),
        QStringList { "Não foi possível abrir o relatório \"" + QDir::toNativeSeparators(file)
            + "\". O arquivo está incompleto." });
    QCOMPARE(&preview.pages(), shown);
    QCOMPARE(preview.pageCount(), 8);
    QCOMPARE(preview.currentPage(), 6);
}

void tst_ReportPreview::hugeFileIsRefusedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("reportHeader");
    QTest::addColumn<QString>("reason");
    // One byte over the limit, with a genuine header, so that size is the sole ground for refusal.
    // The message names both figures, the file's and the limit's.
    QTest::newRow("larger than any report")
        << ReportFile::MaxFileBytes + 1 << true
        << "O arquivo tem 50.943.970.684 bytes, mais do que o maior relatório pode ter "
           "(50.943.970.683 bytes): não é um relatório gravado pelo Sobrela.";
    // Well below the limit, so here the missing report header has to be what refuses it. The
    // qint64 makes the whole product 64 bits wide; 3,000,000,000 does not fit in a 32-bit int.
    QTest::newRow("3 GB of something else") << qint64(3) * 1000 * 1000 * 1000 << false
                                            << "O arquivo não é um relatório gravado pelo Sobrela.";
}

// Files far larger than memory (sparse here) are refused without reading
// them: a clear message, the preview unchanged.
void tst_ReportPreview::hugeFileIsRefusedUnread()
{
    QFETCH(qint64, size);
    QFETCH(bool, reportHeader);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("enorme.srel"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        if (reportHeader)
            out.write(ReportFile::toBytes(*makeReport(1)).left(ReportFile::HeaderBytes));
        // Extends the file to its full size without writing the data, which keeps the test quick
        // and, where the file system allows sparse files, the disk nearly untouched.
        QVERIFY(out.resize(size));
    }
    ReportPreview preview(makeReport(8));
    preview.show();
    preview.goToPage(6);
    const ReportPages *shown = &preview.pages();
    // Stays empty if openFrom does not throw, so the comparison below fails in that case too.
    QString message;
    try {
        preview.openFrom(file);
    } catch (const Error &error) {
        message = error.message();
    }
    QCOMPARE(message,
        "Não foi possível abrir o relatório \"" + QDir::toNativeSeparators(file) + "\". " + reason);
    QCOMPARE(&preview.pages(), shown);
    QCOMPARE(preview.currentPage(), 6);
}

void tst_ReportPreview::pdfExportSuggestsTheTitle()
{
    SKIP_UNLESS_LINUX_TOOLS("pdfinfo");
    QTemporaryDir dir;
    ReportPreview preview(makeReport(3));
    preview.show();
    QString suggested;
    ModalCatcher dialogs([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (dialog) {
            // The suggested name is recorded first and then used inside the temporary directory,
            // so the export writes nothing elsewhere.
            suggested = fileDialogName(dialog);
            chooseFile(dialog, dir.filePath(suggested));
        }
        return dialog != nullptr;
    });
    preview.action("pdf")->trigger();
    QCOMPARE(suggested, QStringLiteral("Relatório.pdf"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { dir.filePath(suggested) });
    QVERIFY(info.waitForFinished());
    QVERIFY2(info.readAllStandardOutput().contains("Pages:           3\n"), "three pages");
}

void tst_ReportPreview::emailRaisesTheEnginesSignal()
{
    TRDprint engine(std::make_shared<ReportOwner>());
    // The presenter is what Fechar hands the finished report to, so it has to be in place before
    // that call. No main window takes part in this test.
    engine.setPresenter(std::make_unique<ReportDialogs>(nullptr));
    QSignalSpy mail(&engine, &TRDprint::OnSendMail);
    engine.Abrir();
    engine.ImpF(1, 1, QStringLiteral("x"), TTipoFonte());
    ModalCatcher previews([&](QWidget *w) {
        auto *preview = qobject_cast<ReportPreview *>(w);
        if (preview) {
            // The print setup opens inside this trigger, while the preview is still up. The second
            // catcher below therefore has to exist before Fechar, although this handler is written
            // first.
            preview->action("imprimir")->trigger();
            preview->action("email")->trigger();
            preview->reject();
        }
        return preview != nullptr;
    });
    // The print button opens the print setup; cancelling it prints nothing.
    ModalCatcher setups([](QWidget *w) {
        auto *setup = qobject_cast<PrintSetupDialog *>(w);
        if (setup)
            setup->reject();
        return setup != nullptr;
    });
    // Shows the preview and returns after the handler has closed it, so the signal has been
    // counted by the next line.
    engine.Fechar();
    QCOMPARE(mail.count(), 1);
}

// The test class is defined in this source file and not in a header, so its moc output is included
// here, after the class.
SOBRELA_TEST_MAIN(tst_ReportPreview)
#include "tst_reportpreview.moc"
