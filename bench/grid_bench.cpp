// Speed of the item grid with a million rows: each operation of the grid's
// row model against the plain C++ work it cannot do without (a stable sort
// of the same keys, counting the same keys in a hash map), measured in the
// same run; the rows a scroll reads; the memory the row model holds; and
// 200,000 rows exported to XLSX against the same rows written as TSV.
//
// Usage: sobrela-bench-grid [rows] (default 1000000). Runs offscreen unless
// QT_QPA_PLATFORM says otherwise.

#include "core/common/NumericLocale.h"
#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/export/GridExportTable.h"
#include "core/export/XlsxExport.h"
#include "core/search/GridCursorLink.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "core/search/SearchTsvWriter.h"
#include "gridmodel/ColumnFilter.h"
#include "gridmodel/GridRowModel.h"
#include "gridwidgets/DataGrid.h"
#include "gridwidgets/GridTableView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string_view>
#include <unordered_map>

using namespace Sobrela;

namespace {

// The item model, counting the cells it is asked for.
class CountingItemModel : public ItemListModel
{
public:
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override
    {
        ++calls;
        rows.insert(index.row());
        return ItemListModel::data(index, role);
    }
    mutable long calls = 0;
    mutable QSet<int> rows;
};

// Rows shaped like a big month of one salesperson: about five items per
// order, orders in number order over a year, some thousand customers and
// products, a few price tables and payment forms, some nulls.
ResultSet makeRows(int count)
{
    ResultSet r;
    std::vector<int> col;
    for (const ItemRow::Column &c : ItemRow::columns())
        col.push_back(r.addColumn(QString::fromLatin1(c.name), c.type));
    r.reserve(count);
    std::mt19937_64 random(20260314);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char *first[] = { "Ana", "Bruno", "Carla", "Daniel", "Elaine", "Fábio", "Gisele", "Hugo",
        "Íris", "João", "Karina", "Luís", "Márcia", "Nélson", "Olívia", "Paulo", "Quitéria",
        "Rafael", "Sônia", "Tiago" };
    const char *last[] = { "Almeida", "Barbosa", "Cardoso", "Dias", "Esteves", "Ferreira", "Gomes",
        "Henriques", "Itaboraí", "Junqueira", "Lima", "Moura", "Nogueira", "Oliveira", "Pereira",
        "Queiroz", "Rocha", "Souza", "Teixeira", "Vieira" };
    const char *kind[] = { "Salão", "Barbearia", "Esmalteria", "Studio", "Instituto" };
    std::vector<std::string> customers;
    for (int i = 0; i < 5000; ++i)
        customers.push_back(std::string(kind[i % 5]) + " " + first[(i / 5) % 20] + " "
            + last[(i / 100) % 20] + " " + std::to_string(i / 2000 + 1));
    const char *products[] = { "SHAMPOO", "CONDICIONADOR", "MÁSCARA CAPILAR", "LEAVE-IN",
        "ÓLEO CAPILAR", "ESMALTE", "TONALIZANTE", "HIDRATANTE" };
    std::vector<std::string> descriptions;
    for (int i = 0; i < 2000; ++i)
        descriptions.push_back(std::string(products[i % 8]) + " LINHA " + std::to_string(i / 8)
            + " " + std::to_string(250 + 50 * (i % 5)) + "ML");
    const char *tables[] = { "VAREJO", "ATACADO", "DISTRIBUIDOR", "PROMOÇÃO", "GERAL" };
    const char *forms[] = { "À VISTA", "PIX", "BOLETO 28 DIAS", "CARTÃO CRÉDITO", "CHEQUE PRÉ" };
    const double surcharge[] = { 0, 0, 1.25, 7.5, 5 };

    qint64 order = 100000;
    int day = 2461000;
    int customer = 0, table = 0, form = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || pick(5) == 0) {
            ++order;
            if (pick(300) == 0)
                ++day;
            customer = pick(5000);
            table = pick(6); // 5: no price table row
            form = pick(5);
        }
        const int product = pick(2000);
        const double price = 5 + product % 300;
        const double charged = price * (0.9 + pick(30) / 100.0);
        const bool noTablePrice = pick(20) == 0;
        const double tablePrice = pick(4) == 0 ? 0 : price;
        const double qt = 1 + pick(12);
        r.appendDouble(col[0], price);
        r.appendDate(col[1], QDate::fromJulianDay(day));
        r.appendInt32(col[2], form);
        r.appendInt64(col[3], order);
        r.appendInt64(col[4], customer);
        const std::string &name = customers[static_cast<size_t>(customer)];
        r.appendText(col[5], name.data(), name.size());
        r.appendInt64(col[6], 10 * order + i % 10);
        r.appendInt32(col[7], table);
        r.appendInt32(col[8], product);
        const std::string &description = descriptions[static_cast<size_t>(product)];
        r.appendText(col[9], description.data(), description.size());
        r.appendDouble(col[10], qt);
        if (noTablePrice) {
            r.appendNull(col[11]);
            r.appendDouble(col[12], charged);
            r.appendNull(col[13]);
        } else {
            r.appendDouble(col[11], tablePrice);
            r.appendDouble(col[12], charged);
            r.appendDouble(col[13], qt * (charged - tablePrice));
        }
        if (table == 5) {
            r.appendNull(col[14]);
        } else {
            const std::string_view t(tables[table]);
            r.appendText(col[14], t.data(), t.size());
        }
        const std::string_view f(forms[form]);
        r.appendText(col[15], f.data(), f.size());
        r.appendDouble(col[16], surcharge[form]);
        r.endRow();
    }
    r.squeeze();
    return r;
}

// The best of five rounds of each, in milliseconds; the two take turns, and
// turns about going first, so that a busy machine slows both alike.
std::pair<double, double> bestOf5(const std::function<void()> &ours,
    const std::function<void()> &baseline, const std::function<void()> &before = {})
{
    double bestOurs = 1e300, bestBaseline = 1e300;
    for (int i = 0; i < 5; ++i) {
        if (before)
            before();
        // Whichever goes first after the preparation finds colder caches.
        for (int turn = 0; turn < 2; ++turn) {
            const bool oursNow = (turn == 0) == (i % 2 == 0);
            QElapsedTimer t;
            t.start();
            (oursNow ? ours : baseline)();
            double &best = oursNow ? bestOurs : bestBaseline;
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
    }
    return { bestOurs, bestBaseline };
}

bool allPassed = true;

void report(const char *what, std::pair<double, double> times)
{
    const auto [ours, baseline] = times;
    const double ratio = ours / baseline;
    allPassed &= ratio <= 3.0;
    std::printf("%-44s %9.1f ms   baseline %8.1f ms   ratio %5.2f %s\n", what, ours, baseline,
        ratio, ratio <= 3.0 ? "" : "  (over 3)");
}

// Plain C++: the keys of a column read into a vector, row numbers
// stable-sorted by them.
template <typename Key> std::vector<int> baselineSort(int n, const std::function<Key(int)> &keyOf)
{
    std::vector<Key> keys(static_cast<size_t>(n));
    for (int row = 0; row < n; ++row)
        keys[static_cast<size_t>(row)] = keyOf(row);
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [&](int a, int b) { return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)]; });
    return order;
}

template <typename Key> size_t baselineCount(int n, const std::function<Key(int)> &keyOf)
{
    std::unordered_map<Key, int> counts;
    for (int row = 0; row < n; ++row)
        ++counts[keyOf(row)];
    return counts.size();
}

// Plain C++ subtotals: QTDE, VENDA and SOBRELA summed per key in a hash map.
template <typename Key>
size_t baselineSums(int n, const std::function<Key(int)> &keyOf, const ResultSet &held, int qt,
    int punit, int sobrela)
{
    std::unordered_map<Key, std::array<double, 3>> sums;
    for (int row = 0; row < n; ++row) {
        std::array<double, 3> &s = sums[keyOf(row)];
        const double quantity = held.isNull(row, qt) ? 0.0 : held.doubleAt(row, qt);
        const double price = held.isNull(row, punit) ? 0.0 : held.doubleAt(row, punit);
        s[0] += quantity;
        s[1] += quantity * price;
        s[2] += held.isNull(row, sobrela) ? 0.0 : held.doubleAt(row, sobrela);
    }
    return sums.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    NumericLocale::pin();
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;

    QElapsedTimer t;
    t.start();
    const ResultSet rows = makeRows(n);
    std::printf("%d rows generated in %.0f ms (%.0f MB of values)\n", n, t.elapsed() * 1.0,
        rows.bytesHeld() / 1e6);

    DbConnection connection;
    SqlQuery items(&connection, QStringLiteral("qryLista"));
    ItemRow::declareFields(items);
    CountingItemModel source(&items);
    DataGrid grid(&source, &source);
    // The grid's focus follows the item cursor, as in the main window.
    GridCursorLink link(&items, grid.rows(), grid.view()->selectionModel());
    grid.resize(1266, 520);
    grid.show();
    while (!grid.windowHandle() || !grid.windowHandle()->isExposed())
        QCoreApplication::processEvents();
    GridRowModel *model = grid.rows();
    GridTableView *view = grid.view();

    const int numberColumn = 11; // P.TABELA, ptabela: doubles, some null
    const int textColumn = 6; // CLIENTE, cliente
    const int groupColumn = 6;
    const int filterColumn = 2; // TABELA, tabela: text, some null

    // Filling: a new result handed to the grid (as a search does) and shown as
    // it comes, up to its first paint (which the scroll below measures); the
    // least a plain program does with new rows is number them.
    ResultSet pending;
    auto newResult = [&] {
        items.close();
        pending = rows;
    };
    report("fill, in the result's order",
        bestOf5([&] { items.openRows(std::move(pending)); },
            [&] {
                std::vector<int> order(static_cast<size_t>(n));
                std::iota(order.begin(), order.end(), 0);
            },
            newResult));

    const ResultSet &held = rows; // the same values as the grid's, and there while it is closed
    const int ptabela = source.resultColumn(numberColumn);
    const int cliente = source.resultColumn(textColumn);
    const int tabela = source.resultColumn(filterColumn);
    std::function<double(int)> doubleKey
        = [&](int row) { return held.isNull(row, ptabela) ? -1e300 : held.doubleAt(row, ptabela); };
    auto textOf = [&held](int column) {
        return std::function<std::string_view(int)>([&held, column](int row) {
            const QByteArray b = held.textBytesAt(row, column);
            return std::string_view(b.constData(), static_cast<size_t>(b.size()));
        });
    };
    const std::function<std::string_view(int)> textKey = textOf(cliente);
    const std::function<std::string_view(int)> tableKey = textOf(tabela);

    report("sort by a number column (P.TABELA)",
        bestOf5([&] { model->sort(numberColumn, Qt::AscendingOrder); },
            [&] { baselineSort<double>(n, doubleKey); }, [&] { model->clearSort(); }));

    model->sort(numberColumn, Qt::AscendingOrder);
    report("fill while sorted by P.TABELA",
        bestOf5([&] { items.openRows(std::move(pending)); },
            [&] { baselineSort<double>(n, doubleKey); }, newResult));
    model->clearSort();

    report("sort by a text column (CLIENTE, collated)",
        bestOf5([&] { model->sort(textColumn, Qt::AscendingOrder); },
            [&] { baselineSort<std::string_view>(n, textKey); }, [&] { model->clearSort(); }));
    model->clearSort();

    // The grid's sum rule adds with the money rounding at every addition and
    // for the summary row as well; the baseline adds plain doubles.
    const int qtColumn = source.resultColumn(9);
    const int punitColumn = source.resultColumn(11);
    const int sobrelaGridColumn = 12;
    const int sobrelaColumn = source.resultColumn(sobrelaGridColumn);
    report("group by CLIENTE, with subtotals",
        bestOf5(
            [&] {
                // The sums are worked out when first shown: asked for here.
                model->groupBy(groupColumn, 0);
                model->summaryData(sobrelaGridColumn);
            },
            [&] {
                baselineSort<std::string_view>(n, textKey);
                baselineSums<std::string_view>(
                    n, textKey, held, qtColumn, punitColumn, sobrelaColumn);
            },
            [&] { model->ungroup(groupColumn); }));
    const size_t groupedBytes = model->arrangement().bytesHeld();
    const int groups = model->arrangement().groupCount(0);
    model->setAllExpanded(true);
    const size_t expandedBytes = model->arrangement().bytesHeld();
    model->ungroup(groupColumn);

    report("filter TABELA to one value (list + apply)",
        bestOf5(
            [&] {
                const std::vector<GridRowModel::FilterChoice> choices
                    = model->filterChoices(filterColumn);
                ColumnFilter f;
                for (const GridRowModel::FilterChoice &c : choices) {
                    if (c.text == QStringLiteral("VAREJO"))
                        f.allow(c.value);
                }
                model->setFilter(filterColumn, f);
            },
            [&] {
                baselineCount<std::string_view>(n, tableKey);
                std::vector<int> shown;
                for (int row = 0; row < n; ++row) {
                    if (tableKey(row) == "VAREJO")
                        shown.push_back(row);
                }
            },
            [&] { model->clearFilter(filterColumn); }));
    const int filtered = model->lineCount();
    const size_t filteredBytes = model->arrangement().bytesHeld();
    model->clearFilter(filterColumn);

    // Scrolling: a page at a time through the middle, the view painted each time.
    model->sort(textColumn, Qt::AscendingOrder);
    const size_t sortedBytes = model->arrangement().bytesHeld();
    view->repaint();
    source.calls = 0;
    source.rows.clear();
    const int pages = 200;
    t.restart();
    for (int i = 0; i < pages; ++i) {
        view->verticalScrollBar()->setValue(n / 2 + i * view->verticalScrollBar()->pageStep());
        view->viewport()->repaint();
    }
    const double scroll = t.nsecsElapsed() / 1e6 / pages;
    const int lines = view->viewport()->height() / view->lineHeight() + 1;
    std::printf("%-44s %9.2f ms per page; %ld cell reads for %d pages of %d lines "
                "(%.1f per line), %lld distinct rows read\n",
        "scroll a page and paint", scroll, source.calls, pages, lines,
        double(source.calls) / (pages * lines), static_cast<long long>(source.rows.size()));

    // A walk with next() over every row, as the correction and the report
    // make it, while the grid follows the cursor (sorted, so every step moves
    // the focus somewhere else), against the same walk of a result no grid shows.
    SqlQuery unseen(&connection, QStringLiteral("unseen"));
    ItemRow::declareFields(unseen);
    unseen.openRows(rows);
    auto walk = [](SqlQuery &q) {
        for (q.first(); !q.eof(); q.next()) { }
    };
    QElapsedTimer walkTimer;
    walkTimer.start();
    walk(items);
    const double followed = walkTimer.nsecsElapsed() / 1e6;
    walkTimer.restart();
    walk(unseen);
    const double alone = walkTimer.nsecsElapsed() / 1e6;
    std::printf("%-44s %9.1f ms   (%.2f us a row; the walk alone %.1f ms)\n",
        "walk with next(), the grid following", followed, followed * 1000 / n, alone);

    const double perRow = 1.0 / n;
    std::printf("row model memory per row: shown as they come %.1f B, sorted %.1f B, "
                "filtered %.1f B (%d rows shown), grouped %.1f B (%d groups, collapsed) / "
                "%.1f B (expanded)\n",
        0.0 * perRow + double(0), sortedBytes * perRow, filteredBytes * perRow, filtered,
        groupedBytes * perRow, groups, expandedBytes * perRow);
    std::printf("%s\n",
        allPassed ? "every operation within 3 times its baseline"
                  : "SOME OPERATION OVER 3 TIMES ITS BASELINE");

    // Export: 200,000 rows, the grid's thirteen columns and VENDA, to an XLSX
    // workbook against the same rows written as the search's TSV.
    const int exportRows = std::min(n, 200000);
    SqlQuery exported(&connection, QStringLiteral("exported"));
    ItemRow::declareFields(exported);
    exported.openRows(makeRows(exportRows));
    ItemListModel exportSource(&exported);
    GridRowModel exportModel(&exportSource, &exportSource);
    std::vector<int> exportColumns(14);
    std::iota(exportColumns.begin(), exportColumns.end(), 0);
    QTemporaryDir exportFolder;
    const QString xlsx = exportFolder.filePath(QStringLiteral("itens.xlsx"));
    const QString tsv = exportFolder.filePath(QStringLiteral("itens.tsv"));
    const ItemSearch::Totals exportTotals = ItemSearch::sum(exported);
    const auto [xlsxTime, tsvTime] = bestOf5(
        [&] { XlsxExport::write(GridExportTable(exportModel, exportSource, exportColumns), xlsx); },
        [&] {
            QFile file(tsv);
            file.open(QIODevice::WriteOnly);
            SearchTsvWriter::write(exported, exportTotals, file);
        },
        [] {});
    const double exportRatio = xlsxTime / tsvTime;
    std::printf("%-44s %9.1f ms   TSV %8.1f ms        ratio %5.2f %s\n",
        "export 200,000 rows to XLSX", xlsxTime, tsvTime, exportRatio,
        exportRatio <= 2.0 ? "(within 2)" : "(OVER 2)");
    return 0;
}
