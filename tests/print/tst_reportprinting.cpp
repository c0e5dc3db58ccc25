/*
 * Prints small reports with a numbered mark on each page and checks which pages come out, in which
 * order and at what size. PrintSetup turns the user's choices into a list of page numbers, and
 * ReportPrinter, TextPrint or GraphicPrint turn that list into a text stream or a PDF. The helpers
 * read the marks, page counts and rule widths back, using the poppler tools for PDFs. Tests that
 * print use a CUPS queue made for them, and the last test compares the command-line program's
 * output with a report laid out in this process.
 */
#include "support/ReportRecorder.h"
#include "TestDatabase.h"
#include "TestPrintQueue.h"

#include "core/common/Error.h"
#include "core/data/SqlQuery.h"
#include "core/marginreport/MarginReport.h"
#include "core/money/DisplayFormat.h"
#include "core/report/GraphicPrint.h"
#include "core/report/ReportError.h"
#include "core/report/ReportOwner.h"
#include "core/report/TextPrint.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "print/ReportPrinter.h"
#include "TestMain.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Sobrela;

// Printing a report: the pages and copies a print setup asks for, through
// the text and the graphic path to a real CUPS queue; graphic pages scaled
// to fit the paper; cancelling; the print setup of a run; and the
// command-line companion's --escp and --imprimir.
class tst_ReportPrinting : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pagesThroughThePrintPath_data();
    void pagesThroughThePrintPath();
    void graphicPagesFitThePaper_data();
    void graphicPagesFitThePaper();
    void cancelStopsAfterThePageInHand_data();
    void cancelStopsAfterThePageInHand();
    void setupStaysForTheRun();
    void commandLine();
};

namespace {

// A report of `count` pages: a rule across the page, a mark naming the page,
// the page count token and accented letters.
std::shared_ptr<ReportPages> makeReport(int count)
{
    using A = TextPlacement::Alignment;
    auto pages = std::make_shared<ReportPages>();
    for (int page = 1; page <= count; ++page) {
        pages->add(page, 3, 85, { Fonte::comp20 }, A::Right, clNone,
            QStringLiteral("PÁGINA: %1 de &page&").arg(page));
        // The rule serves as a ruler: its 96 dashes fill the 8 inches of the text area, 576 points
        // at full size, and ruleWidths measures it again in the PDF.
        pages->add(page, 5, 1, {}, A::Left, clNone, QString(96, QLatin1Char('-')));
        // marks() finds this text again, and the accented word shows whether letters outside ASCII
        // survive printing.
        pages->add(page, 6, 1, { Fonte::negrito, Fonte::comp17 }, A::Left, clNone,
            QStringLiteral("MARCA%1 AÇÃO").arg(page));
    }
    pages->finish();
    return pages;
}

// Numbers pages from 1: allPages(3) gives 1, 2, 3, and a count of 0 gives an empty list.
QList<int> allPages(int count)
{
    QList<int> order;
    for (int page = 1; page <= count; ++page)
        order << page;
    return order;
}

// The pages, by their marks, in the order a text of pages holds them.
QList<int> marks(const QString &text)
{
    // Repeated pages give repeated numbers, so copies and their order show up in the result: two
    // collated copies of two pages read 1, 2, 1, 2.
    static const QRegularExpression mark(QStringLiteral("MARCA(\\d+)"));
    QList<int> found;
    for (auto it = mark.globalMatch(text); it.hasNext();)
        found << it.next().captured(1).toInt();
    return found;
}

// Returns what the program wrote to standard output, read as UTF-8, after waiting at most 30
// seconds. The exit code is not looked at: a program that cannot start gives an empty string, and
// the comparison in the calling test then fails.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPageCount(const QString &file)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(run("pdfinfo", { file }));
    // The -1 matches no real page count, so output without a "Pages:" line cannot pass for a
    // result.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString &file)
{
    return run("pdftotext", { "-layout", file, "-" });
}

// Widths in points of the words of a PDF that are the 96-dash rule.
QList<double> ruleWidths(const QString &file)
{
    // Matches the word elements that pdftotext writes with -bbox and captures xMin and xMax. The
    // closing bracket after exactly 96 dashes leaves out a rule that was cut or split.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>-{96}<"));
    QList<double> widths;
    for (auto it = word.globalMatch(run("pdftotext", { "-bbox", file, "-" })); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        widths << m.captured(2).toDouble() - m.captured(1).toDouble();
    }
    return widths;
}

// Blanks the time of printing, which differs between two layouts of the same report. Latin-1 maps
// each of the 256 byte values to one character and back, so the printer's control bytes come
// through the round trip unchanged.
QByteArray maskPrintTime(QByteArray bytes)
{
    static const QRegularExpression time(QStringLiteral("IMPRESSO EM: [0-9/]+ [0-9:]+"));
    return QString::fromLatin1(bytes).replace(time, QStringLiteral("IMPRESSO EM: -")).toLatin1();
}

} // namespace

void tst_ReportPrinting::initTestCase()
{
    // The same locale as the pt_BR that commandLine gives to the program it starts.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_ReportPrinting::pagesThroughThePrintPath_data()
{
    // The enum values travel through the table as int, and the test casts them back.
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("range");
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("parity");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("printed");
    const int all = int(PageSelection::Range::All), current = int(PageSelection::Range::Current),
              list = int(PageSelection::Range::List);
    const int both = int(PageSelection::Parity::All), odd = int(PageSelection::Parity::Odd),
              even = int(PageSelection::Parity::Even);
    // Runs the same six choices through both paths, so the text and the graphic printer have to
    // agree on pages and order.
    for (PrinterFamily f : { PrinterFamily::Epson, PrinterFamily::Graphic }) {
        const QByteArray name = f == PrinterFamily::Epson ? "text: " : "graphic: ";
        const int family = int(f);
        QTest::newRow(name + "all")
            << family << all << "" << both << false << 1 << true << QList<int> { 1, 2, 3, 4, 5 };
        // The test sets the current page to 4, which matters for this row alone.
        QTest::newRow(name + "current page")
            << family << current << "" << both << false << 1 << true << QList<int> { 4 };
        // The list "2,3-5" stands for pages 2, 3, 4 and 5, and the odd filter leaves 3 and 5.
        QTest::newRow(name + "list and range, odd")
            << family << list << "2,3-5" << odd << false << 1 << true << QList<int> { 3, 5 };
        // Of pages 1 to 5 the filter leaves 2 and 4, and reversing gives 4, 2.
        QTest::newRow(name + "even, reversed")
            << family << all << "" << even << true << 1 << true << QList<int> { 4, 2 };
        QTest::newRow(name + "collated copies")
            << family << list << "1-2" << both << false << 2 << true << QList<int> { 1, 2, 1, 2 };
        // Reversing gives 2, 1, and without collating each page is repeated on the spot: 2, 2, 1,
        // 1. With collating, the row above repeats the whole run instead.
        QTest::newRow(name + "uncollated copies, reversed")
            << family << list << "1-2" << both << true << 2 << false << QList<int> { 2, 2, 1, 1 };
    }
}

// What the print setup chooses is what arrives at the printer: as the text
// stream of exactly those pages, or as a PDF whose pages hold them.
void tst_ReportPrinting::pagesThroughThePrintPath()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS and poppler");
    QFETCH(int, family);
    QFETCH(int, range);
    QFETCH(QString, list);
    QFETCH(int, parity);
    QFETCH(bool, reverse);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, printed);

    TestPrintQueue queue;
    PrintSetup setup;
    // Comes before the family is set, because choosing a printer also picks a family from its name
    // and would overwrite the one from the table.
    setup.choosePrinter(queue.name(), {});
    setup.family = PrinterFamily(family);
    setup.pages.range = PageSelection::Range(range);
    setup.pages.currentPage = 4;
    setup.pages.list = list;
    setup.pages.parity = PageSelection::Parity(parity);
    setup.pages.reverse = reverse;
    setup.pages.copies = copies;
    setup.pages.collate = collate;
    const auto pages = makeReport(5);
    const ReportSettings settings;
    int done = 0;
    try {
        // printOrder has already applied range, parity, reversal and copies, so print receives a
        // plain list of page numbers and returns how many it printed. For two copies of two pages
        // that is 4.
        done = ReportPrinter::print(
            *pages, settings, setup.printer, setup.family, setup.printOrder(pages->lastPage()));
    } catch (const Error &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(done, printed.size());
    const QByteArray job = queue.waitForJob();

    if (setup.family == PrinterFamily::Epson) {
        // Byte for byte what TextPrint makes for the same list, so the queue has passed the job on
        // unaltered. The two checks below read the stream on their own terms: the marks in order,
        // and one form feed for each printed page.
        QCOMPARE(job, TextPrint::job(*pages, settings, PrinterFamily::Epson, printed));
        QCOMPARE(marks(QString::fromLatin1(job)), printed);
        QCOMPARE(job.count('\x0c'), printed.size());
    } else {
        QVERIFY2(job.startsWith("%PDF-"), job.left(20).constData());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("job.pdf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(job);
        // Closed here so that the bytes are on disk before the poppler tools open the file by
        // name.
        out.close();
        QCOMPARE(pdfPageCount(file), printed.size());
        QCOMPARE(marks(pdfText(file)), printed);
    }
}

void tst_ReportPrinting::graphicPagesFitThePaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<double>("scale");
    // The text area is 8 x 11 inches; the margins take 5 mm a side.
    QTest::newRow("A3: room to spare, never enlarged") << int(QPageSize::A3) << 1.0;
    // Width decides: 210 mm less 10 mm of margins leaves 200 mm for a text 203.2 mm wide, and 200
    // / 203.2 is 0.98425. The height, 287 mm for 279.4, would fit.
    QTest::newRow("A4: narrower than 8 in + 10 mm") << int(QPageSize::A4) << 0.98425;
    // Height decides: 279.4 mm less 10 leaves 269.4 mm for 279.4, which is 0.96421. The width,
    // 205.9 mm for 203.2, would fit.
    QTest::newRow("Letter: shorter than 11 in + 10 mm") << int(QPageSize::Letter) << 0.96421;
    // Both directions are too small and the smaller ratio counts: 95 / 203.2 is 0.46752, against
    // 138 / 279.4, about 0.494, for the height.
    QTest::newRow("A6: a quarter of the size") << int(QPageSize::A6) << 0.46752;
}

void tst_ReportPrinting::graphicPagesFitThePaper()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS and poppler");
    QFETCH(int, paper);
    QFETCH(double, scale);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("graphic.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    const auto pages = makeReport(3);
    QCOMPARE(ReportPrinter::printGraphic(*pages, printer, { 1, 2, 3 }), 3);
    // The expected scales are rounded to five decimals, so they are compared with a tolerance.
    QVERIFY2(qAbs(GraphicPrint::scaleOn(*pages, printer) - scale) < 1e-4,
        qPrintable(QString::number(GraphicPrint::scaleOn(*pages, printer), 'g', 8)));

    QCOMPARE(pdfPageCount(file), 3);
    const QString text = pdfText(file);
    QCOMPARE(marks(text), QList<int>({ 1, 2, 3 }));
    QVERIFY2(text.contains(QStringLiteral("PÁGINA: 2 de 3")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("AÇÃO")), qPrintable(text));
    // The rule spans the 8 inches of the text area at the page's scale, on
    // every page.
    const QList<double> widths = ruleWidths(file);
    // Checked before the loop, which would pass without testing anything if no rule had been
    // found.
    QCOMPARE(widths.size(), 3);
    // 576 is 8 inches of 72 points. On A4 the rule should measure about 566.9 points, on A6 about
    // 269.3; one point of difference is allowed.
    for (double width : widths)
        QVERIFY2(qAbs(width - 576 * scale) < 1.0, qPrintable(QString::number(width)));
}

void tst_ReportPrinting::cancelStopsAfterThePageInHand_data()
{
    QTest::addColumn<bool>("text");
    QTest::newRow("text") << true;
    QTest::newRow("graphic") << false;
}

void tst_ReportPrinting::cancelStopsAfterThePageInHand()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS and poppler");
    QFETCH(bool, text);
    const auto pages = makeReport(5);
    QList<int> seen;
    // Cancelled while page 2 was in hand.
    const PrintProgress progress = [&seen](int done, int total) {
        seen << done;
        return !(done == 2 && total == 5);
    };
    if (text) {
        int printed = 0;
        // Builds the job in memory without a queue. The last argument receives the number of pages
        // that went into it.
        const QByteArray job = TextPrint::job(
            *pages, ReportSettings(), PrinterFamily::Epson, allPages(5), progress, &printed);
        QCOMPARE(printed, 2);
        QCOMPARE(marks(QString::fromLatin1(job)), QList<int>({ 1, 2 }));
        // The form feed that ends page 2 is followed by ESC @, the ESC/P command that resets the
        // printer.
        QVERIFY(job.endsWith("\x0c\x1b@")); // the job still ends properly
    } else {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("cancelled.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QCOMPARE(ReportPrinter::printGraphic(*pages, printer, allPages(5), progress), 2);
        // The file has to be a complete PDF of two pages, since pdfinfo could not count the pages
        // of one broken off midway.
        QCOMPARE(pdfPageCount(file), 2);
    }
    QCOMPARE(seen, QList<int>({ 1, 2 }));
}

// The printer taken at the first report, and what the user picks, stay for
// the run; copies and pages go back at every Abrir; with the preview option
// off, Fechar prints instead of showing.
void tst_ReportPrinting::setupStaysForTheRun()
{
    TRDprint engine(std::make_shared<ReportOwner>());
    auto recorder = std::make_unique<ReportRecorder>();
    // The engine takes ownership of the recorder below, so this plain pointer is kept to read the
    // results. It is valid as long as the engine keeps that presenter.
    ReportRecorder *closed = recorder.get();
    engine.setPresenter(std::move(recorder));
    PrintSetup &setup = engine.printSetup;
    int asked = 0;
    QString systemDefault;
    // Stands in for the system's default printer. Both locals are captured by reference, so the
    // test can change the answer between reports and count how often it was asked for.
    setup.setDefaultPrinterSource([&] {
        ++asked;
        return systemDefault;
    });

    // No default printer on the system yet: the settings' family.
    engine.Abrir();
    // An empty answer does not settle the printer, so the next Abrir asks again. That makes the
    // two questions counted further down.
    QCOMPARE(setup.printer, QString());
    QCOMPARE(setup.family, PrinterFamily::Epson);
    QVERIFY(setup.preview);
    engine.Fechar();

    systemDefault = QStringLiteral("HP LaserJet 1020 (balcão)");
    engine.Abrir();
    QCOMPARE(setup.printer, systemDefault);
    // The family now follows from the printer's name instead of the settings.
    QCOMPARE(setup.family, PrinterFamily::Graphic);
    engine.Fechar();
    QCOMPARE(closed->reports.size(), size_t(2));

    // What the print setup dialog sets.
    setup.choosePrinter(QStringLiteral("EPSON LX-300"), engine.settings.Mapeamento);
    QCOMPARE(setup.family, PrinterFamily::Epson);
    // Set after choosePrinter and different from what the name gives, so a later Abrir that worked
    // the family out again would be noticed.
    setup.family = PrinterFamily::Custom;
    setup.preview = false;
    setup.pages.range = PageSelection::Range::List;
    setup.pages.list = QStringLiteral("2");
    setup.pages.parity = PageSelection::Parity::Even;
    setup.pages.copies = 3;
    setup.pages.collate = false;
    setup.pages.reverse = true;

    // A new system default that must have no effect: the printer is already chosen, so the count
    // of questions stays at 2.
    systemDefault = QStringLiteral("Generic / Text Only");
    engine.Abrir();
    QCOMPARE(asked, 2);
    QCOMPARE(setup.printer, QStringLiteral("EPSON LX-300"));
    QCOMPARE(setup.family, PrinterFamily::Custom);
    QVERIFY(!setup.preview);
    QCOMPARE(setup.pages.range, PageSelection::Range::All);
    QCOMPARE(setup.pages.parity, PageSelection::Parity::All);
    QCOMPARE(setup.pages.copies, 1);
    QCOMPARE(setup.printOrder(3), QList<int>({ 3, 2, 1 })); // the order stays reversed
    engine.ImpF(1, 1, QStringLiteral("x"), TTipoFonte());
    engine.Fechar();
    // Still the two reports shown earlier. This one went to the recorder's other list because
    // setup.preview is off.
    QCOMPARE(closed->reports.size(), size_t(2));
    QCOMPARE(closed->printedAtOnce.size(), size_t(1));

    // A refused Abrir changes nothing.
    engine.Abrir();
    // Changed after the report was opened, so that a reset by the second Abrir would show as 1.
    // The refusal has to come before anything is reset.
    setup.pages.copies = 4;
    QVERIFY_THROWS_EXCEPTION(ReportError, engine.Abrir());
    QCOMPARE(setup.pages.copies, 4);
    engine.Fechar();

    // Nothing to print says why.
    setup.pages.range = PageSelection::Range::Current;
    setup.pages.currentPage = 1;
    setup.pages.parity = PageSelection::Parity::Even;
    QVERIFY_THROWS_EXCEPTION(Error, setup.printOrder(3));
    setup.printer.clear();
    // Makes the selection valid again, so the cleared printer name is the one thing left to
    // complain about.
    setup.pages.parity = PageSelection::Parity::All;
    try {
        setup.printOrder(3);
        QFAIL("printed without a printer");
    } catch (const Error &e) {
        QCOMPARE(e.message(), QStringLiteral("Nenhuma impressora foi escolhida."));
    }
}

// --escp writes what goes to an Epson printer; --imprimir sends the same
// bytes to a printer of that family, a PDF to a graphic one, and fails as
// the other commands do.
void tst_ReportPrinting::commandLine()
{
    SKIP_UNLESS_LINUX_TOOLS("CUPS and poppler");
    TestDatabase db(QStringLiteral("commandLine"));
    QFile fixture(QFINDTESTDATA("data/items_fixture.sql"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    DB_TRY(db.exec(fixture.readAll()));
    // One item per order, so that the lines come in a fixed order.
    DB_TRY(db.exec("insert into pedido values (999, '2026-03-10', 100, 1, 1, 1, 'S', 'P', null);"
                   "update pedidoitens set numped = 999 where coditem = 2"));

    // The report laid out here, as the program lays it out.
    std::unique_ptr<DbConnection> connection = db.connect();
    SqlQuery items(connection.get(), QStringLiteral("qryLista"));
    // The fields are declared before the search runs on this query, and the report then reads its
    // rows from it.
    ItemRow::declareFields(items);
    ItemSearch::Totals totals;
    const QDate first(2026, 3, 10), last(2026, 3, 15);
    // The seller number 1 and the two dates have to agree with the options given in sobrelaCli
    // below, or the two reports would differ.
    DB_TRY(totals = ItemSearch::run(items, 1, first, last, ItemSearch::AllOrders));
    TRDprint engine(std::make_shared<ReportOwner>());
    auto recorder = std::make_unique<ReportRecorder>();
    ReportRecorder *closed = recorder.get();
    engine.setPresenter(std::move(recorder));
    const QString traco(96, QLatin1Char('-'));
    // Set before the report is printed, because the header is placed from here when a page begins.
    // The current time goes into the header, which is why the comparison below masks it.
    engine.OnNewPage = [&](TRDprint &sender, int Pagina) {
        MarginReport::placeHeader(sender, Pagina, first, last, QDateTime::currentDateTime(), traco);
    };
    MarginReport report(engine, items);
    // Walks the rows of the query and closes the report at the end, after which the recorder holds
    // exactly one.
    DB_TRY(report.print(traco,
        { QStringLiteral("VENDA"), DisplayFormat::amount(totals.sales), QStringLiteral("SOBRELA"),
            DisplayFormat::amount(totals.sobrela) }));
    QCOMPARE(closed->reports.size(), size_t(1));
    const ReportPages &pages = *closed->reports.front();
    const QByteArray expected
        = TextPrint::job(pages, ReportSettings(), PrinterFamily::Epson, allPages(pages.lastPage()));

    // The program is copied into the directory that holds the test database's settings and is
    // started from there.
    const QString cli = db.settingsDir() + QStringLiteral("/sobrela-cli");
    QVERIFY(QFile::copy(QStringLiteral(SOBRELA_CLI), cli));
    QFile::setPermissions(cli, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL would take precedence over LANG, so it is removed before LANG is set.
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    QByteArray out, err;
    // Runs the program with the fixed options plus the given ones and returns its exit code, or -1
    // if it has not finished within 60 seconds. In that case out and err keep the previous run's
    // text, so the callers compare the code first.
    auto sobrelaCli = [&](const QStringList &options) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(cli,
            QStringList { "report", "--vendedor", "1", "--de", "2026-03-10", "--ate", "2026-03-15" }
                + options);
        if (!p.waitForFinished(60000))
            return -1;
        out = p.readAllStandardOutput();
        err = p.readAllStandardError();
        return p.exitCode();
    };

    QTemporaryDir dir;
    const QString escp = dir.filePath(QStringLiteral("r.prn"));
    // The queue's name decides the family: this one gets the text stream, while LASERJET below
    // gets a PDF.
    TestPrintQueue epson(QStringLiteral("EPSON_LX-300"));
    QCOMPARE(sobrelaCli({ "--escp", escp, "--imprimir", epson.name() }), 0);
    QCOMPARE(out, QByteArray()); // no list of texts when an output is named
    QFile written(escp);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // Ç and Ã are single bytes here, 80 and C7 as in code page 850, and not UTF-8 pairs.
    QVERIFY(bytes.contains("RELA\x80\xC7O DE \"SOBRELA\""));
    // The expected report was laid out earlier in this process, so the two may differ in the time
    // of printing and in nothing else.
    QCOMPARE(maskPrintTime(bytes), maskPrintTime(expected));
    // No mask is needed here: the file and the print job come from one run and carry the same
    // time.
    QCOMPARE(epson.waitForJob(), bytes);

    TestPrintQueue laser(QStringLiteral("LASERJET"));
    QCOMPARE(sobrelaCli({ "--imprimir", laser.name() }), 0);
    const QByteArray pdf = laser.waitForJob();
    QVERIFY2(pdf.startsWith("%PDF-"), pdf.left(20).constData());

    // An unknown printer ends with code 1 and a message on standard error that names it.
    QCOMPARE(sobrelaCli({ "--imprimir", "sem_impressora" }), 1);
    QVERIFY2(
        err.contains("A impressora \"sem_impressora\" não foi encontrada.\n"), err.constData());
    // The queue still exists but is stopped. The program has to report that and fail, instead of
    // leaving a job waiting in it.
    epson.setEnabled(false);
    QCOMPARE(sobrelaCli({ "--imprimir", epson.name() }), 1);
    QVERIFY2(err.contains("está parada"), err.constData());
    QCOMPARE(sobrelaCli({ "--escp" }), 1);
    QVERIFY2(err.contains("missing value for --escp"), err.constData());
}

SOBRELA_TEST_MAIN(tst_ReportPrinting)
#include "tst_reportprinting.moc"
