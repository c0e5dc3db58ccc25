/*
 * Drives TRDprint through whole reports and compares the pages it hands to its presenter with
 * fixed expectations. A report is opened with Abrir, filled by the Imp calls, advanced by
 * Novapagina and handed over by Fechar; a recorder in place of the dialogs keeps the finished
 * pages. The open report belongs to a ReportOwner, so engines that share an owner write to the
 * same one. The later tests take such pages on to the saved file format and the PDF, while
 * placement, tokens and memory use are also checked directly, without an engine.
 */
#include "support/ReportRecorder.h"

#include "cli/ReportFileOutput.h"
#include "core/common/Error.h"
#include "core/report/PageTokens.h"
#include "core/report/PdfExport.h"
#include "core/report/ReportError.h"
#include "core/report/ReportFile.h"
#include "core/report/ReportOwner.h"
#include "core/report/ReportPages.h"
#include "core/report/TextPlacement.h"
#include "core/report/TRDprint.h"
#include "TestMain.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>

using namespace Sobrela;

// The report engine without a window: where texts land, what it refuses,
// the tokens, the saved file and the PDF.
class tst_ReportEngine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startColumns_data();
    void startColumns();
    void shortTextsAndLeftEdge_data();
    void shortTextsAndLeftEdge();
    void gridLimits_data();
    void gridLimits();
    void errorsAndTheOneOpenReport();
    void oneOpenReportPerOwner();
    void newPageEvent();
    void pageLimit();
    void pageLimitWritesNoFile();
    void tokens_data();
    void tokens();
    void pageCountTokenKeepsItsColumn_data();
    void pageCountTokenKeepsItsColumn();
    void saveThenOpenGivesTheSamePages();
    void damagedFiles_data();
    void damagedFiles();
    void memoryPerText();
    void pdfPagesAndText();

private:
    static ReportPages sampleReport();
};

namespace {

// Styles are sets of Fonte flags. The data tables carry them as quint16 through bits(), and the
// tests restore them with fromBits().
const TTipoFonte Comp17 { Fonte::comp17 };
const TTipoFonte BoldComp17 { Fonte::negrito, Fonte::comp17 };
const TTipoFonte Comp20 { Fonte::comp20 };
const TTipoFonte BoldComp12 { Fonte::negrito, Fonte::comp12 };

// An engine whose dialogs are recorded; engines given one owner share the
// open report.
struct Engine
{
    // Without an argument each Engine gets a new owner and so a report of its own; passing another
    // engine's owner() makes the two share one.
    explicit Engine(std::shared_ptr<ReportOwner> owner = std::make_shared<ReportOwner>())
        : engine(std::move(owner))
    {
        // The recorder passes into the engine's ownership, so its address is taken before the
        // move. It stays valid only as long as this Engine does.
        auto owned = std::make_unique<ReportRecorder>();
        shown = owned.get();
        engine.setPresenter(std::move(owned));
    }
    TRDprint engine;
    ReportRecorder *shown;
};

// The message of the ReportError the operation throws; empty when none.
QString raised(const std::function<void()> &operation)
{
    // Only ReportError is caught; another exception type passes through and fails the test. An
    // empty result therefore means that nothing was thrown.
    try {
        operation();
    } catch (const ReportError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

void tst_ReportEngine::initTestCase()
{
    // Runs before the other slots. The expected texts use Brazilian forms, such as 1.234.567 for a
    // count and 20/03/2026 for a date, so the machine's own locale must not decide.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Texts of 2 to 32 characters in each style the margin report uses: the
// start column for each length, left to right.
void tst_ReportEngine::startColumns_data()
{
    // One row holds 31 start columns, for lengths 2 to 32 in that order.
    QTest::addColumn<bool>("centred");
    QTest::addColumn<quint16>("style");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("starts");

    // A narrow character takes less than a column, so some neighbouring lengths share a start: 3
    // and 4 characters both begin at 69. With 32 characters the text begins at 49, 22 columns
    // before the given one.
    QTest::newRow("ImpD comp17 at 71") << false << Comp17.bits() << 71
                                       << "70 69 69 68 67 67 66 65 64 64 63 62 62 61 60 60 59 58 "
                                          "57 57 56 55 55 54 53 53 52 51 50 50 49";
    QTest::newRow("ImpD comp17 at 78") << false << Comp17.bits() << 78
                                       << "77 76 76 75 74 74 73 72 71 71 70 69 69 68 67 67 66 65 "
                                          "64 64 63 62 62 61 60 60 59 58 57 57 56";
    QTest::newRow("ImpD comp17 at 86") << false << Comp17.bits() << 86
                                       << "85 84 84 83 82 82 81 80 79 79 78 77 77 76 75 75 74 73 "
                                          "72 72 71 70 70 69 68 68 67 66 65 65 64";
    // Bold does not change the width: the distances from 96 are the same 1, 2, 2, 3 as those from
    // 71 in plain comp17.
    QTest::newRow("ImpD negrito,comp17 at 96") << false << BoldComp17.bits() << 96
                                               << "95 94 94 93 92 92 91 90 89 89 88 87 87 86 85 85 "
                                                  "84 83 82 82 81 80 80 79 78 78 77 76 75 75 74";
    QTest::newRow("ImpD negrito,comp17 at 30") << false << BoldComp17.bits() << 30
                                               << "29 28 28 27 26 26 25 24 23 23 22 21 21 20 19 19 "
                                                  "18 17 16 16 15 14 14 13 12 12 11 10 9 9 8";
    QTest::newRow("ImpD comp20 at 96") << false << Comp20.bits() << 96
                                       << "95 95 94 93 93 92 92 91 90 90 89 89 88 87 87 86 86 85 "
                                          "84 84 83 83 82 81 81 80 80 79 78 78 77";
    // Centring moves the start back by half the width, with halves falling to the right: 2 and 3
    // characters both start one column before 48, and 32 characters start 16 before it, at 32.
    QTest::newRow("ImpC negrito,comp12 at 48") << true << BoldComp12.bits() << 48
                                               << "47 47 46 46 45 45 44 44 43 43 42 42 41 41 40 40 "
                                                  "39 39 38 38 37 37 36 36 35 35 34 34 33 33 32";
    QTest::newRow("ImpC comp17 at 48") << true << Comp17.bits() << 48
                                       << "48 47 47 47 46 46 46 45 45 45 44 44 44 43 43 43 42 42 "
                                          "41 41 41 40 40 40 39 39 39 38 38 38 37";
}

void tst_ReportEngine::startColumns()
{
    QFETCH(bool, centred);
    QFETCH(quint16, style);
    QFETCH(int, column);
    QFETCH(QString, starts);

    Engine e;
    e.engine.Abrir();
    // The length doubles as the line number. Entries are held in order of line, so entry 0 is the
    // text of 2 characters and the joined columns follow the order of the expected list.
    for (int n = 2; n <= 32; ++n) {
        const QString text(n, QLatin1Char('x'));
        if (centred)
            e.engine.ImpC(n, column, text, TTipoFonte::fromBits(style));
        else
            e.engine.ImpD(n, column, text, TTipoFonte::fromBits(style));
    }
    e.engine.Fechar();
    const ReportPages &pages = *e.shown->reports.at(0);
    QStringList got;
    for (qsizetype i = 0; i < pages.entryCount(); ++i)
        got << QString::number(pages.entry(i).column);
    QCOMPARE(got.join(QLatin1Char(' ')), starts);
}

void tst_ReportEngine::shortTextsAndLeftEdge_data()
{
    using A = TextPlacement::Alignment;
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("characters");
    QTest::addColumn<quint16>("style");
    QTest::addColumn<int>("start");

    // One character: n x w rounded without the 0.49.
    QTest::newRow("ImpD 1 char comp17") << int(A::Right) << 10 << 1 << Comp17.bits() << 9;
    QTest::newRow("ImpD 1 char comp20") << int(A::Right) << 10 << 1 << Comp20.bits() << 9;
    // Half of one column is 0.5, which rounds to the even 0 and leaves the start at 10. The
    // expandido row below has a half width of 1 and starts at 9.
    QTest::newRow("ImpC 1 char, half to even") << int(A::Center) << 10 << 1 << quint16(0) << 10;
    QTest::newRow("ImpC 1 char expandido")
        << int(A::Center) << 10 << 1 << TTipoFonte { Fonte::expandido }.bits() << 9;
    // For right alignment the given column is the one after the last character at normal width: 10
    // - 3 = 7, so the text covers 7 to 9.
    QTest::newRow("ImpD 3 chars normal")
        << int(A::Right) << 10 << 3 << TTipoFonte { Fonte::normal }.bits() << 7;
    QTest::newRow("ImpD 5 chars comp15")
        << int(A::Right) << 10 << 5 << TTipoFonte { Fonte::comp15 }.bits() << 6;
    // The computed start would lie far left of the page, as 32 characters do not fit before column
    // 5. It is held at column 1, so the text is kept and not dropped.
    QTest::newRow("ImpD past the left edge") << int(A::Right) << 5 << 32 << BoldComp12.bits() << 1;
    QTest::newRow("ImpF keeps its column") << int(A::Left) << 7 << 40 << Comp17.bits() << 7;
}

void tst_ReportEngine::shortTextsAndLeftEdge()
{
    QFETCH(int, alignment);
    QFETCH(int, column);
    QFETCH(int, characters);
    QFETCH(quint16, style);
    QFETCH(int, start);
    // Calls the placement rule directly, without an engine, so the grid limits that drop texts
    // play no part here.
    QCOMPARE(TextPlacement::startColumn(static_cast<TextPlacement::Alignment>(alignment), column,
                 characters, TTipoFonte::fromBits(style)),
        start);
}

void tst_ReportEngine::gridLimits_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("right");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored"); // "line column", empty when dropped

    QTest::newRow("line 0") << 0 << 1 << false << "x"
                            << "";
    QTest::newRow("line 1") << 1 << 1 << false << "x"
                            << "1 1";
    QTest::newRow("line 999") << 999 << 1 << false << "x"
                              << "999 1";
    QTest::newRow("line 1000") << 1000 << 1 << false << "x"
                               << "";
    QTest::newRow("column 0") << 1 << 0 << false << "x"
                              << "";
    QTest::newRow("column 96") << 1 << 96 << false << "x"
                               << "1 96";
    QTest::newRow("column 97") << 1 << 97 << false << "x"
                               << "";
    // The limit applies to the computed start, not the column passed in: 120 - 3 = 117 is off the
    // grid, while in the next row 100 - 8 = 92 is on it and is stored.
    QTest::newRow("ImpD starting past 96") << 1 << 120 << true << "abc"
                                           << "";
    QTest::newRow("ImpD ending past 96") << 1 << 100 << true << "abcdefgh"
                                         << "1 92";
    QTest::newRow("empty text") << 1 << 1 << false << ""
                                << "";
}

void tst_ReportEngine::gridLimits()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(bool, right);
    QFETCH(QString, text);
    QFETCH(QString, stored);

    Engine e;
    e.engine.Abrir();
    if (right)
        e.engine.ImpD(line, column, text, TTipoFonte());
    else
        e.engine.Imp(line, column, text);
    e.engine.Fechar();
    // Dropping a text is silent: nothing is thrown and no error reaches the presenter.
    QCOMPARE(e.shown->errors, QStringList());
    const ReportPages &pages = *e.shown->reports.at(0);
    QCOMPARE(pages.entryCount(), stored.isEmpty() ? 0 : 1);
    if (!stored.isEmpty()) {
        const ReportPages::Entry &entry = pages.entry(0);
        QCOMPARE(QStringLiteral("%1 %2").arg(entry.line).arg(entry.column), stored);
    }
}

void tst_ReportEngine::errorsAndTheOneOpenReport()
{
    Engine e;
    // These calls come before any Abrir. Each throws a message with its own operation name; ImpF
    // and ImpD share number 03, so only the name tells them apart.
    const QStringList errors = { raised([&] { e.engine.Novapagina(); }),
        raised([&] { e.engine.ImpF(1, 1, QStringLiteral("x"), Comp17); }),
        raised([&] { e.engine.ImpD(1, 9, QStringLiteral("x"), Comp17); }),
        raised([&] { e.engine.Fechar(); }) };
    QCOMPARE(errors,
        QStringList({ "Erro #02 - (NOVAPAGINA) Relatório não foi aberto...",
            "Erro #03 - (IMPF) Relatório não foi aberto...",
            "Erro #03 - (IMPD) Relatório não foi aberto...",
            "Erro #04 - (FECHAR) Relatório não foi aberto..." }));
    // A Fechar that fails must not hand an empty report to the presenter.
    QVERIFY(e.shown->reports.empty());

    e.engine.Abrir();
    e.engine.ImpF(10, 1, QStringLiteral("antes"), Comp17);
    QCOMPARE(e.engine.Novapagina(), 2);
    QCOMPARE(raised([&] { e.engine.Abrir(); }),
        QStringLiteral("Erro #01 - (ABRIR) Relatório já foi aberto..."));
    // Another component meets the same open report.
    Engine other(e.engine.owner());
    // The refusal comes from the shared owner: this engine never opened a report itself, yet it
    // may not open a second one.
    QCOMPARE(raised([&] { other.engine.Abrir(); }),
        QStringLiteral("Erro #01 - (ABRIR) Relatório já foi aberto..."));
    // Thrown, not also shown by the engine itself.
    QCOMPARE(e.shown->errors, QStringList());
    QCOMPARE(other.shown->errors, QStringList());
    QCOMPARE(other.engine.currentPage(), 2); // nothing changed
    QCOMPARE(other.engine.openReport()->entryCount(), 1);

    // Written through the second engine but stored in the report the first one opened, on its
    // current page 2. The closing engine's presenter receives both texts.
    other.engine.ImpF(6, 1, QStringLiteral("depois"), Comp17);
    e.engine.Fechar();
    QVERIFY(!other.engine.reportOpen());
    QCOMPARE(entryLines(*e.shown->reports.at(0)),
        QStringList({ "1\t10\t1\tcomp17\tL\tantes", "2\t6\t1\tcomp17\tL\tdepois" }));

    // The component that opened a report takes it along when it goes.
    {
        // Engine's destructor runs at the end of this block without a Fechar. The shared owner
        // must then be free again, or later Abrir calls would be refused for good.
        Engine gone(e.engine.owner());
        gone.engine.Abrir();
        QVERIFY(e.engine.reportOpen());
    }
    QVERIFY(!e.engine.reportOpen());
}

// Each owner holds a report of its own; within one owner the second Abrir
// is still refused.
void tst_ReportEngine::oneOpenReportPerOwner()
{
    Engine first;
    Engine second;
    first.engine.Abrir();
    second.engine.Abrir();
    QCOMPARE(second.engine.Novapagina(), 2);
    // Page counters belong to the owner: second is on page 2 while first is still on page 1.
    QCOMPARE(first.engine.currentPage(), 1);

    Engine sameOwner(first.engine.owner());
    // A refused Abrir leaves the open report as it was, so the page number checked next is still
    // 1.
    QCOMPARE(raised([&] { sameOwner.engine.Abrir(); }), TRDprint::erroJaAberto());
    QCOMPARE(sameOwner.engine.currentPage(), 1);
    first.engine.ImpF(6, 1, QStringLiteral("primeiro"), Comp17);
    second.engine.ImpF(6, 1, QStringLiteral("segundo"), Comp17);

    first.engine.Fechar();
    QVERIFY(!sameOwner.engine.reportOpen());
    // Closing the first report ends it for both engines of its owner and leaves the other owner's
    // report open.
    QVERIFY(second.engine.reportOpen());
    second.engine.Fechar();
    QCOMPARE(
        entryLines(*first.shown->reports.at(0)), QStringList { "1\t6\t1\tcomp17\tL\tprimeiro" });
    QCOMPARE(
        entryLines(*second.shown->reports.at(0)), QStringList { "2\t6\t1\tcomp17\tL\tsegundo" });
}

void tst_ReportEngine::newPageEvent()
{
    Engine e;
    QList<int> fired;
    // Set before Abrir because Abrir itself fires the event for page 1; set later, the first page
    // would have no heading. The handler may print, since the new page is already current when it
    // runs. A failed QCOMPARE in here leaves only the lambda, but the test still counts as failed.
    e.engine.OnNewPage = [&](TRDprint &sender, int Pagina) {
        QCOMPARE(&sender, &e.engine);
        QCOMPARE(sender.currentPage(), Pagina);
        fired << Pagina;
        sender.ImpF(1, 1, QStringLiteral("cabeçalho %1").arg(Pagina), Comp17);
    };
    e.engine.Abrir();
    e.engine.ImpF(6, 1, QStringLiteral("corpo"), Comp17);
    QCOMPARE(e.engine.Novapagina(), 2);
    QCOMPARE(e.engine.Novapagina(), 3);
    e.engine.Fechar();
    QCOMPARE(fired, QList<int>({ 1, 2, 3 }));
    const ReportPages &pages = *e.shown->reports.at(0);
    QCOMPARE(pages.lastPage(), 3);
    QCOMPARE(entryLines(pages).first(), QStringLiteral("1\t1\t1\tcomp17\tL\tcabeçalho 1"));
}

void tst_ReportEngine::pageLimit()
{
    Engine e;
    e.engine.Abrir();
    // Abrir has already made page 1, so the loop starts at 2 and ends on the last page allowed,
    // 9999.
    for (int page = 2; page <= ReportPages::MaxPage; ++page)
        QCOMPARE(e.engine.Novapagina(), page);
    e.engine.ImpF(1, 1, QStringLiteral("última"), Comp17);
    // Told once; the report then stays at its last page.
    QCOMPARE(raised([&] { e.engine.Novapagina(); }),
        QStringLiteral("Erro #05 - (NOVAPAGINA) O relatório chegou ao limite de 9999 páginas..."));
    // The first call past the limit throws; later ones return -1, so a printing loop that goes on
    // is not stopped by the same error again. Texts printed after the limit are discarded, which
    // is why only the text of page 9999 is expected below.
    QCOMPARE(e.engine.Novapagina(), -1);
    e.engine.ImpF(1, 1, QStringLiteral("além"), Comp17);
    e.engine.Fechar();
    QCOMPARE(entryLines(*e.shown->reports.at(0)), QStringList { "9999\t1\t1\tcomp17\tL\túltima" });
}

// A report cut at the page limit has no totals: the command-line companion
// writes none of its files and reports the failure.
void tst_ReportEngine::pageLimitWritesNoFile()
{
    QTemporaryDir dir;
    TRDprint engine(std::make_shared<ReportOwner>());
    auto owned = std::make_unique<ReportFileOutput>();
    // The reference is taken before the output moves into the engine, and serves for the settings
    // here and the checks at the end.
    ReportFileOutput &output = *owned;
    output.entriesFile = dir.filePath(QStringLiteral("lista.txt"));
    output.escpFile = dir.filePath(QStringLiteral("relatorio.prn"));
    engine.setPresenter(std::move(owned));
    engine.Abrir();
    for (int page = 2; page <= ReportPages::MaxPage; ++page)
        engine.Novapagina();
    engine.ImpF(1, 1, QStringLiteral("última"), Comp17);
    // The print operation tells the error to the output and goes on.
    const QString limit = raised([&] { engine.Novapagina(); });
    QVERIFY(!limit.isEmpty());
    // raised() has caught the error, so the output knows of it only through this call, which must
    // come before Fechar hands over the pages.
    output.showError(limit);
    engine.ImpF(1, 1, QStringLiteral("VENDA"), Comp17);
    engine.Fechar();
    QVERIFY(output.failed());
    QVERIFY(!QFile::exists(output.entriesFile));
    QVERIFY(!QFile::exists(output.escpFile));
}

void tst_ReportEngine::tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lastPage");
    QTest::addColumn<QString>("drawn");

    QTest::newRow("page 3 of 5") << "PÁGINA: 3 de &page&" << 5 << "PÁGINA: 3 de 5";
    // Only the token's number is grouped. The 1000 that was already in the text stays as it is, so
    // both forms appear on one line.
    QTest::newRow("page 1000 of 1000")
        << "PÁGINA: 1000 de &page&" << 1000 << "PÁGINA: 1000 de 1.000";
    QTest::newRow("grouped count") << "&page&" << 1234567 << "1.234.567";
    // Case is ignored, but a token is replaced once per text: the second &page& stays as typed.
    // Different tokens in one text are each replaced, as the next row shows.
    QTest::newRow("any case, first only") << "&PAGE&/&page&" << 12 << "12/&page&";
    QTest::newRow("date and time") << "&data& &Hora&" << 1 << "20/03/2026 14:05:09";
    QTest::newRow("title") << "[&TITULO&]" << 1 << "[Relatório]";
    QTest::newRow("no token") << "R&D & cia" << 1 << "R&D & cia";
}

void tst_ReportEngine::tokens()
{
    QFETCH(QString, text);
    QFETCH(int, lastPage);
    QFETCH(QString, drawn);
    // The moment is passed in, so the date and time expected do not depend on the clock.
    const PageTokens tokens(
        lastPage, QStringLiteral("Relatório"), QDateTime(QDate(2026, 3, 20), QTime(14, 5, 9)));
    QCOMPARE(tokens.apply(text), drawn);
}

void tst_ReportEngine::pageCountTokenKeepsItsColumn_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("line");

    // The start is computed from the text with its token still in it: 19 characters in comp20
    // begin at 85. The drawn text has only 14 and would begin at 88. The number of pages is not
    // known while printing, so the column cannot depend on it.
    QTest::newRow("page 3 of 5") << 5 << 3 << "3\t3\t85\tcomp20\tR\tPÁGINA: 3 de 5";
    QTest::newRow("page 1 of 1000") << 1000 << 1 << "1\t3\t85\tcomp20\tR\tPÁGINA: 1 de 1.000";
    // Here the page number itself is longer: 22 characters with the token, so the start moves to
    // 83.
    QTest::newRow("page 1000 of 1000")
        << 1000 << 1000 << "1000\t3\t83\tcomp20\tR\tPÁGINA: 1000 de 1.000";
}

void tst_ReportEngine::pageCountTokenKeepsItsColumn()
{
    QFETCH(int, pages);
    QFETCH(int, page);
    QFETCH(QString, line);

    Engine e;
    e.engine.OnNewPage = [](TRDprint &sender, int Pagina) {
        sender.ImpD(3, 96, QStringLiteral("PÁGINA: %1 de &page&").arg(Pagina), Comp20);
    };
    e.engine.Abrir();
    for (int p = 2; p <= pages; ++p)
        e.engine.Novapagina();
    e.engine.Fechar();
    // The handler prints one text a page and nothing else is printed, so page p is found at index
    // p - 1.
    QCOMPARE(entryLines(*e.shown->reports.at(0)).at(page - 1), line);
}

// Builds a three-page report with the cases that storage and PDF must carry: accents, quotes,
// tabs, a token, a colour, combined styles and an empty page.
ReportPages tst_ReportEngine::sampleReport()
{
    Engine e;
    e.engine.settings.TitulodoRelatorio = QStringLiteral("Vendas março");
    e.engine.Abrir();
    e.engine.ImpC(1, 48, QStringLiteral("RELAÇÃO DE \"SOBRELA\""), BoldComp12);
    e.engine.ImpD(3, 96, QStringLiteral("PÁGINA: 1 de &page&"), Comp20);
    e.engine.ImpF(
        10, 1, QStringLiteral("depois"), TTipoFonte { Fonte::italico, Fonte::sublinhado });
    e.engine.ImpF(
        2, 5, QStringLiteral("antes\tcom\ttabs"), TTipoFonte { Fonte::expandido }, 0x0000FF);
    // Two calls in a row leave page 2 without texts.
    e.engine.Novapagina();
    e.engine.Novapagina();
    e.engine.Imp(88, 1, QString(96, QLatin1Char('-')));
    e.engine.ImpD(6, 96, QStringLiteral("1.234,56"), TTipoFonte { Fonte::normal, Fonte::negrito });
    e.engine.Fechar();
    // Returns a copy, because the recorded pages go away with the local engine.
    return *e.shown->reports.at(0);
}

void tst_ReportEngine::saveThenOpenGivesTheSamePages()
{
    const ReportPages original = sampleReport();
    QCOMPARE(original.lastPage(), 3);
    // A page is the range of entries from pageBegin up to, but not including, pageEnd, so an empty
    // page has equal ends.
    QCOMPARE(original.pageEnd(2) - original.pageBegin(2), 0);
    // Placed out of order, held in order of line.
    QCOMPARE(original.text(original.entry(1)), QStringLiteral("antes\tcom\ttabs"));

    const QByteArray bytes = ReportFile::toBytes(original);
    const ReportPages loaded = ReportFile::fromBytes(bytes);
    QVERIFY(loaded == original);
    QCOMPARE(loaded.settings().TitulodoRelatorio, QStringLiteral("Vendas março"));
    QCOMPARE(entryLines(loaded), entryLines(original));
    // Writing the loaded report again must give the same bytes, so nothing is lost or reordered on
    // the way in.
    QCOMPARE(ReportFile::toBytes(loaded), bytes);
}

void tst_ReportEngine::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    const QByteArray good = ReportFile::toBytes(sampleReport());
    const QString foreign = QStringLiteral("O arquivo não é um relatório gravado pelo Sobrela.");
    const QString cut = QStringLiteral("O arquivo está incompleto.");
    const QString damaged = QStringLiteral("O arquivo está danificado.");

    QByteArray later = good;
    // The format number is a little-endian 32-bit value at offset 8. Raising it from 1 to 2 must
    // give the message about the format, not the one about damage.
    qToLittleEndian<quint32>(2, later.data() + 8);
    QByteArray flipped = good;
    // Flips one bit near the end and keeps the size, so only a check of the content can notice it.
    flipped[flipped.size() - 10] = static_cast<char>(flipped[flipped.size() - 10] ^ 0x20);

    QTest::newRow("empty") << QByteArray() << foreign;
    QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj") << foreign;
    QTest::newRow("later format") << later
                                  << "O arquivo foi gravado em outro formato (2), que esta versão "
                                     "do Sobrela não lê (lê o formato 1).";
    // Twenty bytes are enough to recognise the file as one of Sobrela's, so it counts as
    // incomplete; an empty file is not recognised and counts as foreign.
    QTest::newRow("cut in the header") << good.left(20) << cut;
    QTest::newRow("cut in the records") << good.left(good.size() / 2) << cut;
    QTest::newRow("last byte missing") << good.chopped(1) << cut;
    QTest::newRow("a text changed") << flipped << damaged;
    // Too many bytes count as damage, whereas too few count as an incomplete file.
    QTest::newRow("bytes after the end") << good + QByteArray("x") << damaged;
}

void tst_ReportEngine::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    try {
        ReportFile::fromBytes(bytes);
        QFAIL("read a damaged file");
    } catch (const Error &error) {
        QCOMPARE(error.message(), message);
    }
}

void tst_ReportEngine::memoryPerText()
{
    ReportPages pages;
    const QStringList texts = { "101725", "18/02/2026", "Instituto de Beleza", "1120",
        "LEAVE-IN BRILHO E MACIEZ 1L", "         1", "     51,17" };
    qsizetype count = 0;
    // Fills 40 pages of 83 lines with 7 texts each, 23240 in all, so that fixed costs hardly weigh
    // on the average.
    for (int page = 1; page <= 40; ++page) {
        for (int line = 6; line <= 88; ++line) {
            for (int i = 0; i < texts.size(); ++i) {
                pages.add(page, line, 1 + 10 * i, Comp17, TextPlacement::Alignment::Left, clNone,
                    texts[i]);
                ++count;
            }
        }
    }
    pages.finish();
    QCOMPARE(pages.entryCount(), count);
    // The characters themselves are subtracted; what is left is the cost of keeping a text. At 32
    // bytes each, the limit comes to 743680 bytes for this report.
    const double overhead = double(pages.bytesHeld() - pages.textBytes()) / double(count);
    QVERIFY2(overhead <= 32, qPrintable(QStringLiteral("%1 bytes a text beyond it").arg(overhead)));
}

void tst_ReportEngine::pdfPagesAndText()
{
    SKIP_UNLESS_LINUX_TOOLS("pdfinfo and pdftotext");
    const ReportPages pages = sampleReport();
    QTemporaryDir dir;
    // The suggested name comes from the report's title, accents included.
    const QString pdf = dir.filePath(PdfExport::suggestedFileName(pages));
    QCOMPARE(QFileInfo(pdf).fileName(), QStringLiteral("Vendas março.pdf"));
    QVERIFY_THROWS_NO_EXCEPTION(PdfExport::write(pages, pdf));

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    // Also false when the tool cannot be started or does not finish in time, so the output is read
    // only after a finished run.
    QVERIFY(info.waitForFinished());
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    // The line end in the pattern keeps 3 from also matching 30 or more pages.
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))),
        qPrintable(infoText));
    QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Title:\\s+Vendas março\\n"))),
        qPrintable(infoText));

    QProcess text;
    // The last argument sends the text to standard output, and -layout keeps the texts of a line
    // side by side.
    text.start(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    QVERIFY(text.waitForFinished());
    const QStringList pageTexts
        = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    QCOMPARE(pageTexts.size(), 4); // three pages, each ended by a form feed
    QVERIFY2(
        pageTexts[0].contains(QStringLiteral("RELAÇÃO DE \"SOBRELA\"")), qPrintable(pageTexts[0]));
    // The PDF shows the token replaced by the real count of pages, the empty one included.
    QVERIFY2(pageTexts[0].contains(QStringLiteral("PÁGINA: 1 de 3")), qPrintable(pageTexts[0]));
    QVERIFY2(pageTexts[0].contains(QStringLiteral("depois")), qPrintable(pageTexts[0]));
    QCOMPARE(pageTexts[1].trimmed(), QString());
    QVERIFY2(pageTexts[2].contains(QStringLiteral("1.234,56")), qPrintable(pageTexts[2]));
    // The 96 dashes must come out as one run, so a line of full width is neither cut nor wrapped.
    QVERIFY2(pageTexts[2].contains(QString(96, QLatin1Char('-'))), qPrintable(pageTexts[2]));
}

SOBRELA_TEST_MAIN(tst_ReportEngine)
#include "tst_reportengine.moc"
