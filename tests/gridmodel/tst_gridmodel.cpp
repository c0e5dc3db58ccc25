#include "core/data/DbConnection.h"
#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/search/GridCursorLink.h"
#include "core/search/ItemListModel.h"
#include "core/search/ItemRow.h"
#include "core/search/ItemSearch.h"
#include "FixtureItems.h"
#include "gridmodel/FilterValuesModel.h"
#include "gridmodel/GridRowModel.h"
#include "ModelTesters.h"
#include "TestMain.h"

#include <QItemSelectionModel>
#include <QSet>
#include <QTest>

#include <optional>

using namespace Sobrela;

// The grid's row model over rows built in memory: sorting, grouping and
// filtering by value, the lines shown, and the focus kept on the cursor's row.
class tst_GridModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void modelsPassTheTester();
    void sortsByTypedValue_data();
    void sortsByTypedValue();
    void headerClickCyclesThreeStates();
    void groupsNestAndExpand();
    void sortKeepsExpandedGroups();
    void filtersByCheckedValues();
    void filterChecklist();
    void resultSetKeepsItsOrder();
    void focusFollowsTheCursor_data();
    void focusFollowsTheCursor();
    void focusMovesTheCursor();
    void filterHidingTheCursorRowMovesIt();
    void indexesHashApart();
    void groupSumsUseTheMoneyAddition();
    void blankValuesFormOneGroup();
    void percentagesComeFromSummedAmounts();
    void computedColumnsPerRow();

private:
    // Grid columns.
    enum {
        PEDIDO = 0,
        DATA = 1,
        TABELA = 2,
        PRAZO = 3,
        CLIENTE = 6,
        QTDE = 9,
        PTABELA = 10,
        SOBRELA = 12,
        VENDA = 13,
        PCT_TABELA = 14,
        PCT_VENDA = 15,
    };
    QList<int> shownRows() const; // source rows of the data lines, in order
    QString cell(int line, int column) const;
    void open(int extraRows = 0);
    QString sum(const QModelIndex &group, int column) const;

    DbConnection connection;
    std::unique_ptr<SqlQuery> items;
    std::unique_ptr<ItemListModel> source;
    std::unique_ptr<GridRowModel> rows;
};

namespace {

using Item = FixtureItem;

// Six items as the search returns them (by order number), with the traps:
// numbers that sort differently as text, accents and case, nulls, ties, -0.
const QList<Item> fixture = {
    { 9, QDate(2026, 3, 12), "VAREJO", "PIX", "Bruno", 2, 10.0 },
    { 10, QDate(2026, 3, 10), std::nullopt, "À VISTA", "ana", 1, std::nullopt },
    { 10, QDate(2026, 3, 11), "ATACADO", "PIX", "Álvaro", 3, -1.5 },
    { 100, QDate(2026, 3, 10), "VAREJO", "À VISTA", "Ana", 1, 0.0 },
    { 100, QDate(2026, 3, 12), "ATACADO", "PIX", "bruno", 2, -0.0 },
    { 101, QDate(2026, 3, 11), "VAREJO", "PIX", "Carla", 10, 2.25 },
};

ResultSet itemRows(const QList<Item> &list)
{
    return fixtureItemRows(list);
}

} // namespace

void tst_GridModel::initTestCase()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

void tst_GridModel::init()
{
    items = std::make_unique<SqlQuery>(&connection, QStringLiteral("qryLista"));
    ItemRow::declareFields(*items);
    source = std::make_unique<ItemListModel>(items.get());
    rows = std::make_unique<GridRowModel>(source.get(), source.get());
    attachModelTesters(source.get());
    attachModelTesters(rows.get());
    open();
}

void tst_GridModel::cleanup()
{
    rows.reset();
    source.reset();
    items.reset();
}

void tst_GridModel::open(int extraRows)
{
    QList<Item> list = fixture;
    for (int i = 0; i < extraRows; ++i)
        list.append({ 200 + i, QDate(2026, 3, 13), "GERAL", QStringLiteral("P%1").arg(i % 100),
            QStringLiteral("C%1").arg(i), 1, 1.0 });
    items->openRows(itemRows(list));
}

QString tst_GridModel::sum(const QModelIndex &group, int column) const
{
    return group.siblingAtColumn(column).data().toString();
}

QList<int> tst_GridModel::shownRows() const
{
    QList<int> result;
    for (int line = 0; line < rows->lineCount(); ++line) {
        const QModelIndex index = rows->indexAtLine(line);
        if (!rows->isGroupRow(index))
            result << rows->sourceRowOf(index);
    }
    return result;
}

QString tst_GridModel::cell(int line, int column) const
{
    return rows->indexAtLine(line, column).data().toString();
}

void tst_GridModel::modelsPassTheTester()
{
    // Each change resets the model, and the testers init() attached check it again.
    rows->sort(QTDE, Qt::DescendingOrder);
    rows->groupBy(TABELA, 0);
    rows->groupBy(PRAZO, 1);
    rows->setAllExpanded(true);
    rows->groupBy(PRAZO, 0);
    rows->ungroup(TABELA);
    ColumnFilter varejo;
    varejo.allow(ColumnFilter::Value::ofText(QStringLiteral("VAREJO")));
    rows->setFilter(TABELA, varejo);
    open();
    items->close();
    open(20);

    FilterValuesModel checklist(rows->filterChoices(PRAZO));
    attachModelTesters(&checklist);
    checklist.toggle(0);
    checklist.toggle(2);
}

void tst_GridModel::sortsByTypedValue_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::addColumn<QList<int>>("expected");
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    QTest::newRow("numbers, not their text (10 after 2)")
        << int(QTDE) << up << QList<int> { 1, 3, 0, 4, 2, 5 };
    QTest::newRow("large integers, ties in result order")
        << int(PEDIDO) << down << QList<int> { 5, 3, 4, 1, 2, 0 };
    QTest::newRow("dates") << int(DATA) << up << QList<int> { 1, 3, 2, 5, 0, 4 };
    QTest::newRow("null first, -0 equals 0")
        << int(PTABELA) << up << QList<int> { 1, 2, 3, 4, 5, 0 };
    QTest::newRow("descending: null last")
        << int(PTABELA) << down << QList<int> { 0, 5, 3, 4, 2, 1 };
    QTest::newRow("texts collated, accents and case")
        << int(CLIENTE) << up << QList<int> { 2, 1, 3, 4, 0, 5 };
    QTest::newRow("text with nulls") << int(TABELA) << up << QList<int> { 1, 2, 4, 0, 3, 5 };
}

void tst_GridModel::sortsByTypedValue()
{
    QFETCH(int, column);
    QFETCH(Qt::SortOrder, order);
    QFETCH(QList<int>, expected);
    rows->sort(column, order);
    QCOMPARE(shownRows(), expected);
    QCOMPARE(
        rows->headerData(column, Qt::Horizontal, GridRowModel::HeaderSortRole).toInt(), int(order));
}

void tst_GridModel::headerClickCyclesThreeStates()
{
    rows->cycleSort(QTDE);
    QCOMPARE(shownRows(), (QList<int> { 1, 3, 0, 4, 2, 5 }));
    rows->cycleSort(QTDE);
    QCOMPARE(shownRows(), (QList<int> { 5, 2, 0, 4, 1, 3 }));
    rows->cycleSort(QTDE);
    QCOMPARE(shownRows(), (QList<int> { 0, 1, 2, 3, 4, 5 }));
    QVERIFY(!rows->headerData(QTDE, Qt::Horizontal, GridRowModel::HeaderSortRole).isValid());
    // Another column starts again from ascending.
    rows->cycleSort(QTDE);
    rows->cycleSort(DATA);
    QCOMPARE(rows->sortColumn(), int(DATA));
    QCOMPARE(rows->sortOrder(), Qt::AscendingOrder);
}

void tst_GridModel::groupsNestAndExpand()
{
    rows->groupBy(TABELA, 0);
    rows->groupBy(PRAZO, 1);
    rows->sort(QTDE, Qt::DescendingOrder);
    // Collapsed: the outer groups only, in value order, nulls first.
    QCOMPARE(rows->lineCount(), 3);
    QCOMPARE(cell(0, 0), QStringLiteral("TABELA : (vazio) (1)"));
    QCOMPARE(cell(1, 0), QStringLiteral("TABELA : ATACADO (2)"));
    QCOMPARE(cell(2, 0), QStringLiteral("TABELA : VAREJO (3)"));
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(rows->rowCount(rows->indexAtLine(2)), 2); // À VISTA, PIX

    rows->setExpanded(rows->indexAtLine(2), true);
    QCOMPARE(rows->lineCount(), 5);
    QCOMPARE(cell(3, 0), QStringLiteral("PRAZO : À VISTA (1)"));
    QCOMPARE(cell(4, 0), QStringLiteral("PRAZO : PIX (2)"));
    rows->setExpanded(rows->indexAtLine(4), true);
    QCOMPARE(rows->lineCount(), 7);
    QCOMPARE(shownRows(), (QList<int> { 5, 0 })); // QTDE 10, then 2
    QCOMPARE(cell(5, QTDE), QStringLiteral("10"));

    // Lines and items agree both ways.
    for (int line = 0; line < rows->lineCount(); ++line)
        QCOMPARE(rows->lineOf(rows->indexAtLine(line)), line);
    // A row inside a collapsed group shows as that group.
    QCOMPARE(rows->lineOf(rows->indexOfSourceRow(2)), -1);
    QCOMPARE(rows->shownIndexOfSourceRow(2), rows->indexAtLine(1));

    rows->ungroup(TABELA);
    QCOMPARE(cell(0, 0), QStringLiteral("PRAZO : À VISTA (2)"));
    rows->ungroup(PRAZO);
    QCOMPARE(shownRows(), (QList<int> { 5, 2, 0, 4, 1, 3 }));
}

void tst_GridModel::sortKeepsExpandedGroups()
{
    rows->groupBy(TABELA, 0);
    rows->setExpanded(rows->indexAtLine(2), true);
    rows->sort(QTDE, Qt::DescendingOrder);
    QCOMPARE(shownRows(), (QList<int> { 5, 0, 3 }));
    rows->toggleGroupOrder(TABELA);
    QCOMPARE(cell(0, 0), QStringLiteral("TABELA : VAREJO (3)"));
    QCOMPARE(rows->lineCount(), 3); // new groups start collapsed
}

void tst_GridModel::filtersByCheckedValues()
{
    ColumnFilter varejo;
    varejo.allow(ColumnFilter::Value::ofText(QStringLiteral("VAREJO")));
    rows->setFilter(TABELA, varejo);
    QCOMPARE(shownRows(), (QList<int> { 0, 3, 5 }));
    QVERIFY(rows->headerData(TABELA, Qt::Horizontal, GridRowModel::HeaderFilterRole).toBool());

    // The filter holds values, so it outlives a new search.
    open();
    QCOMPARE(shownRows(), (QList<int> { 0, 3, 5 }));

    ColumnFilter blanks;
    blanks.allow(ColumnFilter::Value::null());
    rows->setFilter(TABELA, blanks);
    QCOMPARE(shownRows(), (QList<int> { 1 }));
    rows->setFilter(TABELA, ColumnFilter());
    QCOMPARE(rows->lineCount(), 0);
    rows->clearFilter(TABELA);
    QCOMPARE(rows->lineCount(), 6);
    QVERIFY(!rows->headerData(TABELA, Qt::Horizontal, GridRowModel::HeaderFilterRole).toBool());
}

void tst_GridModel::filterChecklist()
{
    auto texts = [](const std::vector<GridRowModel::FilterChoice> &choices) {
        QStringList t;
        for (const GridRowModel::FilterChoice &c : choices)
            t << c.text + (c.allowed ? "" : " (off)");
        return t;
    };
    QCOMPARE(texts(rows->filterChoices(TABELA)), (QStringList { "(Blanks)", "ATACADO", "VAREJO" }));
    QCOMPARE(texts(rows->filterChoices(PTABELA)),
        (QStringList { "(Blanks)", "-1,50", "0,00", "2,25", "10,00" }));

    // Ticking through the checklist model: all, none, one.
    FilterValuesModel checklist(rows->filterChoices(TABELA));
    attachModelTesters(&checklist);
    QCOMPARE(checklist.data(checklist.index(0)).toString(), QStringLiteral("(Select All)"));
    QCOMPARE(checklist.data(checklist.index(0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    checklist.toggle(0);
    QCOMPARE(checklist.data(checklist.index(0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    checklist.toggle(3);
    QCOMPARE(
        checklist.data(checklist.index(0), Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    rows->setFilter(TABELA, checklist.filter());
    QCOMPARE(shownRows(), (QList<int> { 0, 3, 5 }));

    // Another column lists only what the first filter lets through; the
    // filtered column itself still lists every value, ticked as filtered.
    QCOMPARE(texts(rows->filterChoices(DATA)),
        (QStringList { "10/03/2026", "11/03/2026", "12/03/2026" }));
    QCOMPARE(texts(rows->filterChoices(CLIENTE)), (QStringList { "Ana", "Bruno", "Carla" }));
    QCOMPARE(texts(rows->filterChoices(TABELA)),
        (QStringList { "(Blanks) (off)", "ATACADO (off)", "VAREJO" }));
    FilterValuesModel again(rows->filterChoices(TABELA));
    attachModelTesters(&again);
    again.toggle(0);
    QVERIFY(again.allTicked());
}

void tst_GridModel::resultSetKeepsItsOrder()
{
    rows->sort(CLIENTE, Qt::DescendingOrder);
    rows->groupBy(DATA, 0);
    rows->setAllExpanded(true);
    ColumnFilter some;
    some.allow(ColumnFilter::Value::ofText(QStringLiteral("PIX")));
    rows->setFilter(PRAZO, some);
    // A walk of the result set, as the correction and the report make it.
    QList<qint64> walked;
    items->first();
    while (!items->eof()) {
        walked << items->fieldByName(QStringLiteral("numped")).asLargeInt();
        items->next();
    }
    QCOMPARE(walked, (QList<qint64> { 9, 10, 10, 100, 100, 101 }));
    QCOMPARE(items->recordCount(), 6);
}

void tst_GridModel::focusFollowsTheCursor_data()
{
    QTest::addColumn<QString>("arrangement");
    QTest::newRow("as it comes") << "plain";
    QTest::newRow("sorted") << "sorted";
    QTest::newRow("grouped, expanded") << "expanded";
    QTest::newRow("grouped, collapsed") << "collapsed";
    QTest::newRow("filtered") << "filtered";
}

void tst_GridModel::focusFollowsTheCursor()
{
    QFETCH(QString, arrangement);
    QItemSelectionModel focus(rows.get());
    GridCursorLink link(items.get(), rows.get(), &focus);
    if (arrangement == "sorted")
        rows->sort(CLIENTE, Qt::DescendingOrder);
    if (arrangement == "expanded" || arrangement == "collapsed") {
        rows->groupBy(DATA, 0);
        rows->groupBy(TABELA, 1);
        rows->setAllExpanded(arrangement == "expanded");
    }
    if (arrangement == "filtered") {
        ColumnFilter pix;
        pix.allow(ColumnFilter::Value::ofText(QStringLiteral("PIX")));
        rows->setFilter(PRAZO, pix);
    }
    // A walk with next(): the focus is on the cursor's row all along, on the
    // group that hides it, or nowhere while the filter hides it.
    items->first();
    int walked = 0;
    while (!items->eof()) {
        const int row = items->currentRow();
        const QModelIndex current = focus.currentIndex();
        if (rows->isGroupRow(current)) {
            // Collapsed groups hide the rows; expanding the groups left the
            // focus on the group it was on, until the cursor first moved.
            QVERIFY(arrangement == "collapsed" || walked == 0);
            QVERIFY(rows->groupHolds(current, row));
        } else if (arrangement == "filtered" && (row == 1 || row == 3)) {
            QVERIFY2(
                !current.isValid(), qPrintable(QString::number(row))); // rows 1 and 3 are À VISTA
        } else {
            QCOMPARE(rows->sourceRowOf(current), row);
            QVERIFY(rows->lineOf(current) >= 0);
        }
        QCOMPARE(items->currentRow(), row); // the view never moved it
        items->next();
        ++walked;
    }
    QCOMPARE(walked, 6);
}

void tst_GridModel::focusMovesTheCursor()
{
    QItemSelectionModel focus(rows.get());
    GridCursorLink link(items.get(), rows.get(), &focus);
    rows->sort(QTDE, Qt::AscendingOrder); // 1 3 0 4 2 5
    QCOMPARE(items->currentRow(), 0);
    QCOMPARE(rows->lineOf(focus.currentIndex()), 2);
    focus.setCurrentIndex(rows->indexAtLine(5, CLIENTE), QItemSelectionModel::NoUpdate);
    QCOMPARE(items->currentRow(), 5);
    // Sorting moves the focus with the row; the cursor stays.
    rows->sort(QTDE, Qt::DescendingOrder);
    QCOMPARE(items->currentRow(), 5);
    QCOMPARE(rows->lineOf(focus.currentIndex()), 0);

    // A group stands for the cursor's row when it holds it, else for its first row.
    rows->groupBy(TABELA, 0); // (null) 1 | ATACADO 2 4 | VAREJO 5 0 3
    QCOMPARE(focus.currentIndex(), rows->indexAtLine(2));
    focus.setCurrentIndex(rows->indexAtLine(1), QItemSelectionModel::NoUpdate);
    QCOMPARE(items->currentRow(), 2);
    items->moveTo(4);
    QCOMPARE(focus.currentIndex(), rows->indexAtLine(1));
    focus.setCurrentIndex(rows->indexAtLine(0), QItemSelectionModel::NoUpdate);
    focus.setCurrentIndex(rows->indexAtLine(1), QItemSelectionModel::NoUpdate);
    QCOMPARE(items->currentRow(), 2);

    // Expanding keeps the focus on the group; collapsing the focused row's
    // group moves the focus to the group and leaves the cursor.
    rows->setExpanded(rows->indexAtLine(1), true);
    QCOMPARE(focus.currentIndex(), rows->indexAtLine(1));
    focus.setCurrentIndex(rows->indexAtLine(3), QItemSelectionModel::NoUpdate);
    QCOMPARE(items->currentRow(), 4);
    rows->setExpanded(rows->indexAtLine(1), false);
    QCOMPARE(focus.currentIndex(), rows->indexAtLine(1));
    QCOMPARE(items->currentRow(), 4);
}

void tst_GridModel::filterHidingTheCursorRowMovesIt()
{
    QItemSelectionModel focus(rows.get());
    GridCursorLink link(items.get(), rows.get(), &focus);
    rows->sort(QTDE, Qt::DescendingOrder); // 5 2 0 4 1 3
    items->moveTo(1);
    ColumnFilter varejo;
    varejo.allow(ColumnFilter::Value::ofText(QStringLiteral("VAREJO")));
    rows->setFilter(TABELA, varejo); // 5 0 3
    QCOMPARE(items->currentRow(), 5);
    QCOMPARE(rows->lineOf(focus.currentIndex()), 0);
    // A new result on a hidden first row is left there: the search put it there.
    open();
    QCOMPARE(items->currentRow(), 0);
    QCOMPARE(rows->sourceRowOf(focus.currentIndex()), 0);
}

void tst_GridModel::indexesHashApart()
{
    // Many groups of few rows each, all expanded: the indexes of their rows
    // must not hash alike, or persistent indexes and views slow to a crawl.
    open(2000);
    rows->groupBy(PRAZO, 0);
    rows->setAllExpanded(true);
    QSet<size_t> hashes;
    int count = 0;
    for (int line = 0; line < rows->lineCount(); ++line) {
        const QModelIndex index = rows->indexAtLine(line);
        if (rows->isGroupRow(index))
            continue;
        hashes.insert(qHash(index));
        ++count;
    }
    QCOMPARE(count, 2006);
    QVERIFY2(hashes.size() > count * 99 / 100, qPrintable(QString::number(hashes.size())));

    // And the arrangement stays within 16 bytes a row, sorted and grouped.
    rows->sort(CLIENTE, Qt::AscendingOrder);
    QVERIFY(rows->arrangement().bytesHeld() <= 16u * 2006);
}

SOBRELA_TEST_GUILESS_MAIN(tst_GridModel)
#include "tst_gridmodel.moc"

void tst_GridModel::groupSumsUseTheMoneyAddition()
{
    // A sobrela of 1/32 is 312.5 ten-thousandths, a tie at every addition:
    // rounded each time to even the four make 0.1248 (0,12), where an exact
    // sum would make 0.125 (0,13).
    QList<Item> list;
    for (int i = 0; i < 4; ++i)
        list.append({ 300 + i, QDate(2026, 3, 10), "GERAL", i < 2 ? "PIX" : "BOLETO",
            QStringLiteral("C%1").arg(i), 1, 4.96875 });
    items->openRows(itemRows(list));
    const ItemSearch::Totals totals = ItemSearch::sum(*items);
    QCOMPARE(totals.sobrela.count(), 1248);

    rows->sort(CLIENTE, Qt::DescendingOrder); // the order shown does not change the sums
    rows->groupBy(TABELA, 0);
    rows->groupBy(PRAZO, 1);
    QCOMPARE(rows->lineCount(), 1);
    const QModelIndex geral = rows->indexAtLine(0);
    QCOMPARE(sum(geral, SOBRELA), DisplayFormat::amount(totals.sobrela));
    QCOMPARE(sum(geral, SOBRELA), QStringLiteral("0,12"));
    QCOMPARE(sum(geral, VENDA), DisplayFormat::amount(totals.sales));
    QCOMPARE(sum(geral, QTDE), QStringLiteral("4"));
    QCOMPARE(rows->summaryData(SOBRELA).toString(), QStringLiteral("0,12"));
    QCOMPARE(rows->summaryData(VENDA).toString(), QStringLiteral("20,00"));
    QVERIFY(sum(geral, CLIENTE).isEmpty());
    // Nested: each inner group sums its two ties on its own (0.0624 each).
    rows->setAllExpanded(true);
    QCOMPARE(rows->data(rows->index(0, SOBRELA, geral), Qt::EditRole).toDouble(), 0.0624);

    // The summary row follows the filters; the groups' sums go with them.
    ColumnFilter pix;
    pix.allow(ColumnFilter::Value::ofText(QStringLiteral("PIX")));
    rows->setFilter(PRAZO, pix);
    QCOMPARE(rows->summaryData(SOBRELA, Qt::EditRole).toDouble(), 0.0624);
    QCOMPARE(rows->summaryData(QTDE).toString(), QStringLiteral("2"));
}

void tst_GridModel::blankValuesFormOneGroup()
{
    // A null and an empty TABELA, one at each end of the result.
    QList<Item> list = fixture;
    list.append({ 102, QDate(2026, 3, 12), QString(), "PIX", "Dora", 1, 2.0 });
    items->openRows(itemRows(list));
    for (const Qt::SortOrder order : { Qt::AscendingOrder, Qt::DescendingOrder }) {
        rows->ungroup(TABELA);
        rows->groupBy(TABELA, 0);
        if (order == Qt::DescendingOrder)
            rows->toggleGroupOrder(TABELA);
        QStringList captions;
        int counted = 0;
        for (int line = 0; line < rows->lineCount(); ++line) {
            const QModelIndex group = rows->indexAtLine(line);
            captions << group.data().toString();
            counted += group.data(GridRowModel::GroupCountRole).toInt();
        }
        QCOMPARE(counted, list.size()); // no row dropped
        QVERIFY2(captions.contains(QStringLiteral("TABELA : (vazio) (2)")),
            qPrintable(captions.join(QLatin1Char('|'))));
        QCOMPARE(captions.size(), 3);
    }
}

void tst_GridModel::percentagesComeFromSummedAmounts()
{
    // 25 % and 100 % of the table: their sums give 26 / 29, not the mean 62.5 %.
    // A row with no table price and one with a zero table price stay out of
    // the table's percentage, but not out of the sale's.
    const QList<Item> list = {
        { 1, QDate(2026, 3, 10), "GERAL", "PIX", "Ana", 1, 4.0 },
        { 2, QDate(2026, 3, 10), "GERAL", "PIX", "Ana", 10, 2.5 },
        { 3, QDate(2026, 3, 10), "GERAL", "PIX", "Ana", 2, std::nullopt },
        { 4, QDate(2026, 3, 10), "GERAL", "PIX", "Ana", 1, 0.0 },
    };
    items->openRows(itemRows(list));
    rows->groupBy(CLIENTE, 0);
    const QModelIndex ana = rows->indexAtLine(0);
    QCOMPARE(sum(ana, PCT_TABELA), QStringLiteral("89,66 %"));
    QCOMPARE(sum(ana, VENDA), QStringLiteral("70,00"));
    // Sobrela 1 + 25 + (none) + 5 over a sale of 70.
    QCOMPARE(sum(ana, SOBRELA), QStringLiteral("31,00"));
    QCOMPARE(sum(ana, PCT_VENDA), QStringLiteral("44,29 %"));
    QCOMPARE(rows->summaryData(PCT_TABELA).toString(), QStringLiteral("89,66 %"));
}

void tst_GridModel::computedColumnsPerRow()
{
    // Fixture rows: qt 2 at 5.00 with table 10 (sobrela -10), no table
    // price, a table price of 0, of -0.
    QCOMPARE(source->index(0, VENDA).data().toString(), QStringLiteral("10,00"));
    QCOMPARE(source->index(0, PCT_TABELA).data().toString(), QStringLiteral("-50,00 %"));
    QCOMPARE(source->index(0, PCT_VENDA).data().toString(), QStringLiteral("-100,00 %"));
    for (int row : { 1, 3, 4 })
        QVERIFY2(source->index(row, PCT_TABELA).data().toString().isEmpty(),
            qPrintable(QString::number(row)));
    QVERIFY(source->isNull(1, PCT_VENDA)); // null sobrela
    QCOMPARE(source->index(3, PCT_VENDA).data().toString(), QStringLiteral("100,00 %"));
    QVERIFY(source->headerData(VENDA, Qt::Horizontal, GridRowModel::HeaderHiddenByDefaultRole)
                .toBool());
    QVERIFY(!source->headerData(SOBRELA, Qt::Horizontal, GridRowModel::HeaderHiddenByDefaultRole)
                 .toBool());
    QVERIFY(source->headerData(PCT_TABELA, Qt::Horizontal, Qt::ToolTipRole)
                .toString()
                .contains(QStringLiteral("tabela")));
    // Sorting by a computed column is by value; the empty ones first.
    rows->sort(PCT_VENDA);
    QCOMPARE(shownRows().first(), 1);
}
