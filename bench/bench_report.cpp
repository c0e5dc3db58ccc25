// bench_report: the margin report over 100,000 item rows (1,205 pages), each
// step against the plainest code doing the same work:
//   - laying out the report against formatting the same values into strings;
//   - exporting the PDF against a plain QPdfWriter loop drawing the same texts
//     at the same places;
//   - showing the first page of the preview against drawing one page;
// and the memory the report holds per placed text beyond the text itself.
// Times are CPU time of the thread, the best of a few runs taken in turns.
// Prints figures; it asserts nothing. Runs on a private MariaDB server (the
// test server of SOBRELA_TEST_SERVER_DIR, else one of its own).
#include "TestDatabase.h"
#include "TestServer.h"

#include "core/common/NumericLocale.h"
#include "core/data/SqlQuery.h"
#include "core/marginreport/MarginReport.h"
#include "core/money/DisplayFormat.h"
#include "core/report/PageRenderer.h"
#include "core/report/PageTokens.h"
#include "core/report/PdfExport.h"
#include "core/report/ReportOwner.h"
#include "core/report/ReportPages.h"
#include "core/report/ReportPresenter.h"
#include "core/report/TRDprint.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "gui/report/ReportPreview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <functional>

using namespace Sobrela;

namespace {

// fill() spreads the items five to an order over 20,000 orders, so a larger value would make items
// whose order does not exist.
constexpr int Rows = 100000;
// The ruled line, handed both to the page header and to the print, so the two match in width.
const QString Traco(96, QLatin1Char('-'));

// Catches the finished pages instead of showing them, so that main can measure the very report the
// engine laid out. Each print replaces the pages of the one before, and messages go to stderr,
// apart from the figures.
class Keeper : public ReportPresenter
{
public:
    void showError(const QString &message) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
    void showReport(TRDprint &, std::shared_ptr<ReportPages> pages) override
    {
        last = std::move(pages);
    }
    // Null until the first report is shown.
    std::shared_ptr<ReportPages> last;
};

// CPU time of this thread, in milliseconds: the machine may be busy with
// other work, which stretches wall-clock times but not this.
double threadMilliseconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2000 + 500 =
    // 2500.
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The best of `runs` timings, in milliseconds of CPU time.
double best(int runs, const std::function<void()> &work)
{
    // Larger than any real timing, so the first run replaces it; with runs at 0 it would be
    // returned as it is.
    double fastest = 1e300;
    for (int i = 0; i < runs; ++i) {
        const double start = threadMilliseconds();
        work();
        fastest = std::min(fastest, threadMilliseconds() - start);
    }
    return fastest;
}

// Fills the tables by statements that run on the server over its seq_1_to_N sequence tables, so
// the data is the same on every run and no rows are sent from here. Order dates fall on 1 to 28
// March 2026, inside the period main searches.
void fill(TestDatabase &db)
{
    // Items find their order by (seq + 4) div 5: items 1 to 5 get order 100001, item 6 gets
    // 100002, and item 100,000 gets 120000, the last one made. Every fiftieth item has null as its
    // last value, so the report also meets rows without it. The closing analyze gives the
    // optimizer fresh statistics after the bulk inserts.
    db.exec(
        "insert into cadfunc values (1, 'Ana', 'S');"
        "insert into cadtabprecos values (1, 'VAREJO', 1);"
        "insert into cadcliente select seq, concat(elt(1 + seq % 5, 'Salão ', 'Instituto de Beleza "
        "',"
        " 'Barbearia ', 'Studio ', 'Esmalteria '), elt(1 + seq % 4, 'Sol Nascente', 'Maria Bonita',"
        " 'Jardim', 'Conceição Ltda ME'), ' ', seq) from seq_1_to_500;"
        "insert into cadprod select seq, concat(elt(1 + seq % 6, 'SHAMPOO ', 'MÁSCARA CAPILAR ',"
        " 'ESMALTE CINTILANTE ', 'ÓLEO DE MASSAGEM ', 'CONDICIONADOR ', 'LEAVE-IN '),"
        " elt(1 + seq % 3, 'ARGAN', 'BABOSA NUTRIÇÃO PROFUNDA', 'COCO'), ' ', seq % 20 * 50, 'ML'),"
        " 10 + seq % 90 from seq_1_to_300;"
        "insert into tabprecositens (codtab, codprod, preco) select 1, seq, 10 + seq % 90 from "
        "seq_1_to_300;"
        "insert into pedido select 100000 + seq, date '2026-03-01' + interval seq % 28 day,"
        " 1 + seq % 500, 1, null, 1, 'S', 'P', null from seq_1_to_20000;"
        "insert into pedidoitens select seq, 100000 + (seq + 4) div 5, 1 + seq % 300, 1,"
        " (seq % 7) + (seq % 2) * 0.5, 10 + (seq % 1000) / 10,"
        " if(seq % 50 = 0, null, (10 + (seq % 1000) / 10) * if(seq % 3 = 0, 1.07, 0.95))"
        " from seq_1_to_"
        + QByteArray::number(Rows)
        + ";"
          "analyze table pedido, pedidoitens, cadprod, cadcliente, tabprecositens");
}

// The same values as the detail lines, formatted as the report formats them.
qint64 formatValues(SqlQuery &items)
{
    // The fields are looked up by name once, before the loop, so that the timing covers reading
    // and formatting the values and not the lookups.
    const SqlField numped = items.fieldByName(QStringLiteral("numped"));
    const SqlField dtpedido = items.fieldByName(QStringLiteral("dtpedido"));
    const SqlField cliente = items.fieldByName(QStringLiteral("cliente"));
    const SqlField codprod = items.fieldByName(QStringLiteral("codprod"));
    const SqlField descricao = items.fieldByName(QStringLiteral("descricao"));
    const SqlField qt = items.fieldByName(QStringLiteral("qt"));
    const SqlField ptabela = items.fieldByName(QStringLiteral("ptabela"));
    const SqlField punit = items.fieldByName(QStringLiteral("punit"));
    const SqlField sobrela = items.fieldByName(QStringLiteral("SOBRELA"));
    qint64 characters = 0;
    // Starts from the first row again, since the layout timed before it has moved the same query.
    for (items.first(); !items.eof(); items.next()) {
        const QString texts[] = { QString::number(numped.asLargeInt()),
            DisplayFormat::shortDate(dtpedido.asDate()), cliente.asString().left(20),
            QString::number(codprod.asInteger()), descricao.asString().left(30),
            DisplayFormat::general(qt.asFloat()), DisplayFormat::amount(ptabela.asFloat()),
            DisplayFormat::amount(punit.asFloat()), DisplayFormat::amount(sobrela.asFloat()) };
        // Adding up the lengths uses every string made, and main prints the sum.
        for (const QString &t : texts)
            characters += t.size();
    }
    return characters;
}

// One text ready to draw: its page counted from 1, its baseline point in the renderer's units, its
// style bits, and the text with the page tokens already replaced.
struct Draw
{
    int page;
    QPointF at;
    quint16 style;
    QString text;
};

// The texts at their places, as the export draws them, prepared beforehand so
// that the plain loop does nothing but draw.
std::vector<Draw> placedTexts(const ReportPages &pages)
{
    PageRenderer renderer(pages);
    // The tokens need the number of the last page, so this works only on a report whose layout is
    // finished.
    const PageTokens tokens(pages.lastPage(), pages.settings().TitulodoRelatorio);
    const QRectF area = renderer.textArea();
    std::vector<Draw> draws;
    draws.reserve(static_cast<size_t>(pages.entryCount()));
    for (qsizetype i = 0; i < pages.entryCount(); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        draws.push_back({ e.page,
            QPointF(area.left() + (e.column - 1) * renderer.columnWidth(),
                area.top() + (e.line - 1 + 7.0 / 9.0) * renderer.lineHeight()),
            e.style, tokens.apply(pages.text(e)) });
    }
    return draws;
}

// Draws the texts in the order given, changing font or stretch only when a text needs another one.
// The texts must come grouped by page and begin with page 1, because a new page starts whenever
// the number changes.
void plainPdf(const ReportPages &pages, const std::vector<Draw> &draws, const QString &file)
{
    PageRenderer renderer(pages);
    // From the renderer's units to points, 72 to the inch.
    const QSizeF paper = renderer.paperSize() * (72.0 / PageRenderer::UnitsPerInch);
    QPdfWriter writer(file);
    // At 720 dots per inch, the 100-pixel fonts below come out as 10-point type.
    writer.setResolution(720);
    // The margins are zero because the positions already start from the text area's edge; margins
    // here would shift them a second time.
    writer.setPageLayout(
        QPageLayout(QPageSize(paper, QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
    // The same type as the export draws with.
    QFont fonts[2];
    // Index 0 is the regular font and 1 the bold one, so the style's bold flag serves as the
    // index.
    for (int bold = 0; bold < 2; ++bold) {
        fonts[bold] = QFont(PageRenderer::fontFamily(QStringLiteral("Courier New")));
        fonts[bold].setStyleHint(QFont::TypeWriter);
        fonts[bold].setFixedPitch(true);
        fonts[bold].setPixelSize(100);
        fonts[bold].setHintingPreference(QFont::PreferNoHinting);
        fonts[bold].setKerning(false);
        fonts[bold].setBold(bold != 0);
    }
    // Measured on the regular font and used for the bold one too, which relies on both having the
    // same pitch.
    const double advance = QFontMetricsF(fonts[0]).horizontalAdvance(QLatin1Char('0'));
    QPainter painter(&writer);
    int page = 1;
    // Matches neither index, so the first text sets its font.
    int current = -1;
    double scale = 1;
    for (const Draw &d : draws) {
        if (d.page != page) {
            writer.newPage();
            page = d.page;
        }
        const TTipoFonte style = TTipoFonte::fromBits(d.style);
        const int bold = style.contains(Fonte::negrito) ? 1 : 0;
        if (bold != current) {
            painter.setFont(fonts[bold]);
            current = bold;
        }
        // The horizontal stretch that makes one character fill the width its style asks for. With
        // an advance of 60, columns of 50 and a drawn width of 2, it is 100 / 60, about 1.67.
        const double wanted = style.drawnWidth() * renderer.columnWidth() / advance;
        if (wanted != scale) {
            scale = wanted;
            // Replaces the transform before it instead of multiplying with it, so stretches do not
            // add up from text to text.
            painter.setWorldTransform(QTransform::fromScale(scale, 1));
        }
        // The transform also stretches the position, so x is divided first: at x 300 and scale 1.5
        // the text is placed at 200, which lands on 300 again. The y stays as it is, since only
        // the width is stretched.
        painter.drawText(QPointF(d.at.x() / scale, d.at.y()), d.text);
    }
}

// The best timings of two pieces of work, taken in turns, so that a busy
// machine weighs on both alike.
std::pair<double, double> bestInTurns(
    int rounds, const std::function<void()> &a, const std::function<void()> &b)
{
    double first = 1e300;
    double second = 1e300;
    for (int round = 0; round < rounds; ++round) {
        first = std::min(first, best(1, a));
        second = std::min(second, best(1, b));
    }
    return { first, second };
}

} // namespace

// Builds the data and runs the search once, then lays out the report; the pages of the last layout
// serve every later comparison. So the layout section has to come before the memory, PDF and
// preview sections.
int main(int argc, char *argv[])
{
    // Qt picks its platform while QApplication is constructed, so this must come first. A platform
    // set by the caller is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Comes after QApplication, whose constructor applies the environment's locale to the C
    // library on Unix.
    NumericLocale::pin();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    TestDatabase db(QStringLiteral("bench_report"));
    QElapsedTimer clock;
    clock.start();
    fill(db);
    auto connection = TestServer::instance().connect(db.name());
    SqlQuery items(connection.get(), QStringLiteral("qryLista"));
    ItemRow::declareFields(items);
    const ItemSearch::Totals totals
        = ItemSearch::run(items, 1, QDate(2026, 3, 1), QDate(2026, 3, 31), ItemSearch::AllOrders);
    // This figure is wall-clock time, unlike the others, and takes in filling the tables,
    // connecting and searching.
    std::printf(
        "item rows: %d (data and search %.0f ms)\n", items.recordCount(), clock.elapsed() * 1.0);

    // Layout against formatting.
    qint64 characters = 0;
    TRDprint engine(std::make_shared<ReportOwner>());
    auto keeper = std::make_unique<Keeper>();
    // The engine takes over the presenter, so this plain pointer is the way back to the pages; it
    // owns nothing and must not be used once the engine lets the presenter go.
    Keeper *kept = keeper.get();
    engine.setPresenter(std::move(keeper));
    // Has to be set before the first print, or the pages would be laid out without this header.
    engine.OnNewPage = [](TRDprint &sender, int Pagina) {
        MarginReport::placeHeader(sender, Pagina, QDate(2026, 3, 1), QDate(2026, 3, 31),
            QDateTime::currentDateTime(), Traco);
    };
    const MarginReport::Totals captions { QStringLiteral("VENDA"),
        DisplayFormat::amount(totals.sales), QStringLiteral("SOBRELA"),
        DisplayFormat::amount(totals.sobrela) };
    // Both pieces of work walk the same query, so each goes back to the first row before it reads.
    const auto [layout, formatting] = bestInTurns(
        5,
        [&] {
            items.first();
            MarginReport(engine, items).print(Traco, captions);
        },
        [&] { characters = formatValues(items); });
    // Refers to the pages of the last print. Printing again would replace kept->last and could
    // leave this reference dangling.
    const ReportPages &pages = *kept->last;
    std::printf("pages: %d, placed texts: %lld (%lld characters formatted)\n", pages.lastPage(),
        static_cast<long long>(pages.entryCount()), static_cast<long long>(characters));
    std::printf("layout %.1f ms, formatting the same values %.1f ms: %.2fx (target <= 2)\n", layout,
        formatting, layout / formatting);

    // What is held apart from the texts, shared out over the entries: 40 MB held with 10 MB of
    // texts and 1,000,000 entries would give 30 bytes.
    const double perText
        = double(pages.bytesHeld() - pages.textBytes()) / double(pages.entryCount());
    std::printf("memory: %.1f MB held, %.1f MB of it texts; %.1f bytes per text beyond the text "
                "(target <= 32)\n",
        pages.bytesHeld() / 1e6, pages.textBytes() / 1e6, perText);

    // PDF against a plain drawing loop.
    QTemporaryDir dir;
    // Made once, outside the timed work.
    const std::vector<Draw> draws = placedTexts(pages);
    const auto [exported, plain] = bestInTurns(
        3, [&] { PdfExport::write(pages, dir.filePath(QStringLiteral("r.pdf"))); },
        [&] { plainPdf(pages, draws, dir.filePath(QStringLiteral("plain.pdf"))); });
    std::printf("PDF export %.0f ms (%.1f MB), plain QPdfWriter loop %.0f ms (%.1f MB): %.2fx "
                "(target <= 1.5)\n",
        exported, QFile(dir.filePath(QStringLiteral("r.pdf"))).size() / 1e6, plain,
        QFile(dir.filePath(QStringLiteral("plain.pdf"))).size() / 1e6, exported / plain);

    // The preview's first page against drawing one page.
    auto showFirstPage = [](std::shared_ptr<const ReportPages> report) {
        // Each run builds a new preview and handles events until its page view has drawn a page,
        // so the time includes constructing and destroying the window.
        return best(3, [&] {
            ReportPreview preview(report);
            preview.show();
            while (preview.pageView()->pagesDrawn() == 0)
                QApplication::processEvents();
        });
    };
    const double onePage = best(3, [&] {
        PageRenderer renderer(pages);
        // 100 % is taken as 96 pixels to the inch; the painter below is scaled by the same factor,
        // so the renderer's units fall on the right pixels.
        const QSizeF paper = renderer.paperSize() * (96 / PageRenderer::UnitsPerInch);
        QImage image(paper.toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(96 / PageRenderer::UnitsPerInch, 96 / PageRenderer::UnitsPerInch);
        renderer.drawPage(painter, 1, PageTokens(pages.lastPage(), QString()));
    });
    // A copy of page 1 alone, with the same settings, to show whether the preview's time for the
    // first page grows with the length of the report.
    auto firstPageOnly = std::make_shared<ReportPages>(pages.settings());
    for (qsizetype i = pages.pageBegin(1); i < pages.pageEnd(1); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        firstPageOnly->addUtf8(
            e.page, e.line, e.column, e.fonte(), e.alignment, e.color, pages.utf8(e));
    }
    const double previewWhole = showFirstPage(kept->last);
    const double previewOne = showFirstPage(firstPageOnly);
    std::printf(
        "preview shows page 1 of %d pages in %.1f ms (of a 1-page report: %.1f ms); drawing "
        "one whole page at 100 %%: %.1f ms\n",
        pages.lastPage(), previewWhole, previewOne, onePage);
    return 0;
}
