/*
 * Builds a sales summary per salesperson by rewriting the item search's SQL, running it once for
 * everybody and adding up its rows in memory. run takes codes and names from an open list, binds
 * the period, opens the query and passes the rows to sum, which finds each row's line by its code
 * and adds to that line and to the total side by side. value, text, caption and key then turn a
 * finished line into cells and headings. sum relies on the column names and the row order that
 * statement sets, so those two must change together.
 */
#include "SalesSummary.h"

#include "core/data/SqlQuery.h"
#include "core/money/DisplayFormat.h"
#include "core/search/ItemSearch.h"

#include <QHash>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace Sobrela {

namespace {

// Casting before the multiplication makes the whole calculation floating point, so neither the
// factor 100 nor the division is done in integers. Counts of 25 and 200 give 12.5; a whole of 0
// gives no value instead of a division by zero.
std::optional<double> percentOf(Money part, Money whole)
{
    // As the grid's summary row: from the exact counts, in extended precision.
    if (whole.count() == 0)
        return std::nullopt;
    return static_cast<double>(static_cast<long double>(part.count()) * 100 / whole.count());
}

// The item search's statement with its salesperson condition, and, when
// given, its select list and its order replaced. Taken from the search's own
// lines, so that both always list the same rows.
QStringList fromItemSearch(
    int filterPosition, const QStringList &selectList, const QString &orderBy)
{
    // Looked up as a complete list entry, so it must match the search's line character for
    // character.
    static const QString oneSalesperson = QStringLiteral("where pedidoitens.codfunc=:cod");
    QStringList lines = ItemSearch::statement(filterPosition);
    const auto fromLine = std::find_if(lines.cbegin(), lines.cend(),
        [](const QString &line) { return line.startsWith(QLatin1String("from ")); });
    const int from = fromLine == lines.cend() ? -1 : int(fromLine - lines.cbegin());
    const int where = lines.indexOf(oneSalesperson);
    // A line that can't be found would leave the wrong rows or columns in the statement, so this
    // stops before any SQL is built from it.
    if (from < 0 || where < 0 || !lines.last().startsWith(QLatin1String("order by ")))
        throw std::logic_error("the item search's statement has changed");
    // One line replaces one line, so the index in from stays valid below. The :cod parameter goes
    // away with the old condition.
    lines[where] = QStringLiteral(
        "where pedidoitens.codfunc in (select codfunc from cadfunc where recebecomissao='S')");
    if (!orderBy.isEmpty())
        lines.last() = orderBy;
    // mid(from) keeps everything from the "from" line to the end, including the condition and
    // order already replaced above. An empty list leaves the search's own select in place.
    if (!selectList.isEmpty())
        lines = selectList + lines.mid(from);
    return lines;
}

} // namespace

std::optional<double> SalesSummary::Line::sobrelaOfSales() const
{
    return percentOf(sobrela, sales);
}

// Both amounts cover only the items with a table price, so items without one can't distort the
// ratio. With a pricedSobrela of 10 and a tableAmount of 200 the result is 5.
std::optional<double> SalesSummary::Line::sobrelaOfTable() const
{
    return percentOf(pricedSobrela, tableAmount);
}

QString SalesSummary::caption(int column)
{
    switch (column) {
    case Code:
        return tr("CÓDIGO");
    case Name:
        return tr("VENDEDOR");
    case Orders:
        return tr("PEDIDOS");
    case Items:
        return tr("ITENS");
    case Sales:
        return tr("VENDA");
    case Sobrela:
        return tr("SOBRELA");
    case SobrelaOfSales:
        return tr("SOBRELA % DA VENDA");
    case SobrelaOfTable:
        return tr("SOBRELA % DA TABELA");
    case WithoutTablePrice:
        return tr("SEM P.TABELA");
    default:
        return QString();
    }
}

QString SalesSummary::key(int column)
{
    switch (column) {
    case Code:
        return QStringLiteral("codfunc");
    case Name:
        return QStringLiteral("nome");
    case Orders:
        return QStringLiteral("pedidos");
    case Items:
        return QStringLiteral("itens");
    case WithoutTablePrice:
        return QStringLiteral("itens_sem_ptabela");
    default:
        // The amounts and percentages by their captions, as the grid's computed columns.
        return caption(column);
    }
}

bool SalesSummary::isCount(int column)
{
    return column == Code || column == Orders || column == Items || column == WithoutTablePrice;
}

QVariant SalesSummary::value(const Line &line, int column, bool total)
{
    // A missing percentage becomes an invalid QVariant, which text shows as an empty string and
    // the sort model treats as an empty cell.
    const auto percent
        = [](std::optional<double> value) { return value ? QVariant(*value) : QVariant(); };
    switch (column) {
    case Code:
        // The qint64 type matters: text and the sort model recognise whole numbers by the
        // variant's LongLong type, and a plain int would miss both branches.
        return total ? QVariant() : QVariant(qint64(line.code));
    case Name:
        return total ? tr("Total") : line.name;
    case Orders:
        return qint64(line.orders);
    case Items:
        return qint64(line.items);
    case Sales:
        return static_cast<double>(line.sales.toLongDouble());
    case Sobrela:
        return static_cast<double>(line.sobrela.toLongDouble());
    case SobrelaOfSales:
        return percent(line.sobrelaOfSales());
    case SobrelaOfTable:
        return percent(line.sobrelaOfTable());
    case WithoutTablePrice:
        return qint64(line.withoutTablePrice);
    default:
        return QVariant();
    }
}

QString SalesSummary::text(const Line &line, int column, bool total)
{
    switch (column) {
    // Amounts are formatted straight from Money, without passing through the double that value
    // returns.
    case Sales:
        return DisplayFormat::amount(line.sales);
    case Sobrela:
        return DisplayFormat::amount(line.sobrela);
    case SobrelaOfSales:
    case SobrelaOfTable: {
        const QVariant v = value(line, column, total);
        return v.isValid() ? DisplayFormat::percent(v.toDouble()) : QString();
    }
    default: {
        // What is left is the code, the counts and the name. The total line's code is an invalid
        // variant, whose toString gives an empty cell.
        const QVariant v = value(line, column, total);
        if (v.typeId() == QMetaType::LongLong)
            return DisplayFormat::integer(v.toLongLong());
        return v.toString();
    }
    }
}

QStringList SalesSummary::statement(int filterPosition)
{
    // The select list has to supply each field that sum looks up by name. The order puts a
    // salesperson's rows together, and within them the rows of one order, which is what lets sum
    // count orders by comparing neighbours.
    return fromItemSearch(filterPosition,
        { QStringLiteral("select pedidoitens.codfunc, pedido.numped, pedidoitens.qt, "
                         "pedidoitens.punit, pedidoitens.ptabela,"),
            QStringLiteral(" pedidoitens.qt*(pedidoitens.punit-pedidoitens.ptabela) SOBRELA") },
        QStringLiteral("order by pedidoitens.codfunc, pedido.numped, pedidoitens.coditem;"));
}

QStringList SalesSummary::salespeopleStatement(int filterPosition)
{
    // A select distinct can be ordered only by what it selects, so the search's own order can't
    // stay here.
    return fromItemSearch(filterPosition, { QStringLiteral("select distinct pedidoitens.codfunc") },
        QStringLiteral("order by pedidoitens.codfunc;"));
}

QStringList SalesSummary::itemStatement(int filterPosition)
{
    // With no list and no order given, only the salesperson condition differs from the search.
    return fromItemSearch(filterPosition, {}, QString());
}

SalesSummary SalesSummary::run(
    SqlQuery &rows, const SqlQuery &salespeople, QDate firstDay, QDate lastDay, int filterPosition)
{
    // The list first: a closed one fails before anything is sent.
    const SqlField codfunc = salespeople.fieldByName(QStringLiteral("codfunc"));
    const SqlField nome = salespeople.fieldByName(QStringLiteral("nome"));
    // Each line starts with zero sums, so a salesperson without any rows still appears in the
    // summary, in the list's position.
    std::vector<Line> lines(static_cast<size_t>(salespeople.recordCount()));
    for (int row = 0; row < salespeople.recordCount(); ++row) {
        lines[static_cast<size_t>(row)].code = static_cast<qint32>(codfunc.largeIntAt(row));
        lines[static_cast<size_t>(row)].name = nome.stringAt(row);
    }
    // The earlier result is closed before its statement and parameters are replaced.
    rows.close();
    rows.setSql(statement(filterPosition));
    rows.paramByName(QStringLiteral("d1")).setDate(firstDay);
    rows.paramByName(QStringLiteral("d2")).setDate(lastDay);
    rows.open();
    // The sums are all the summary keeps: the rows' memory goes back, whatever happens.
    const auto release = qScopeGuard([&rows] { rows.close(); });
    // If sum throws, the guard above still closes the rows; otherwise they are closed on return,
    // once the sums are complete.
    SalesSummary summary = sum(rows, std::move(lines));
    // sum knows nothing of the period or filter, so they are recorded here. A summary taken
    // directly from sum keeps invalid dates and filter 0.
    summary.m_firstDay = firstDay;
    summary.m_lastDay = lastDay;
    summary.m_filter = filterPosition;
    return summary;
}

// Makes a single pass over the rows, remembering the previous code and order to notice where a new
// group begins. The total is added up row by row like the lines, not from the lines' finished
// sums.
SalesSummary SalesSummary::sum(const SqlQuery &rows, std::vector<Line> salespeople)
{
    const SqlField codfunc = rows.fieldByName(QStringLiteral("codfunc"));
    const SqlField numped = rows.fieldByName(QStringLiteral("numped"));
    const SqlField qt = rows.fieldByName(QStringLiteral("qt"));
    const SqlField punit = rows.fieldByName(QStringLiteral("punit"));
    const SqlField ptabela = rows.fieldByName(QStringLiteral("ptabela"));
    const SqlField sobrela = rows.fieldByName(QStringLiteral("SOBRELA"));

    SalesSummary summary;
    summary.m_lines = std::move(salespeople);
    // Maps a code to its index in m_lines. If a code occurs twice in the list, the later line
    // replaces the earlier one here and receives the rows.
    QHash<qint64, size_t> lineOf;
    for (size_t i = 0; i < summary.m_lines.size(); ++i)
        lineOf.insert(summary.m_lines[i].code, i);

    QSet<qint64> allOrders;
    Line &total = summary.m_total;
    // Points into m_lines, which must not grow or shrink during the loop, or the pointer would
    // dangle.
    Line *line = nullptr;
    qint64 lastCode = 0;
    qint64 lastOrder = 0;
    bool first = true;
    const int count = rows.recordCount();
    for (int row = 0; row < count; ++row) {
        const qint64 code = codfunc.largeIntAt(row);
        const qint64 order = numped.largeIntAt(row);
        // The hash is consulted only when the code changes, once per run of equal codes.
        const bool newCode = first || code != lastCode;
        if (newCode) {
            const auto found = lineOf.constFind(code);
            line = found == lineOf.constEnd() ? nullptr : &summary.m_lines[*found];
        }
        // Nobody in the list has this code. Remembering it lets the following rows with the same
        // code reuse the null pointer without a new look-up. lastOrder can stay as it is, because
        // the next code counts as new anyway.
        if (!line) {
            first = false;
            lastCode = code;
            continue;
        }
        // The rows come by salesperson and order: an order's items are together.
        if (newCode || order != lastOrder) {
            ++line->orders;
            // One order can hold items of several salespeople. Rows with code and order (1, 10),
            // (1, 10), (2, 10) give one order to each of the two lines but only one to the total.
            if (!allOrders.contains(order)) {
                allOrders.insert(order);
                ++total.orders;
            }
        }
        first = false;
        lastCode = code;
        lastOrder = order;

        // As the search and the grid add them: each amount formed in
        // extended precision from the values read, then added and rounded.
        const long double quantity = qt.floatAt(row);
        const long double price = punit.floatAt(row);
        const long double tablePrice = ptabela.floatAt(row);
        const long double itemSobrela = sobrela.floatAt(row);
        const long double sale = quantity * price;
        const bool priced = tablePrice != 0;
        // An item with qt 3, punit 10, ptabela 8 and SOBRELA 6 adds 30 to sales, 24 to tableAmount
        // and 6 to both sobrela sums: 20% of sales, 25% of table. Without a table price it still
        // counts in items, sales and sobrela.
        for (Line *sums : { line, &total }) {
            ++sums->items;
            sums->sales.addAmount(sale);
            sums->sobrela.addAmount(itemSobrela);
            if (priced) {
                sums->tableAmount.addAmount(quantity * tablePrice);
                sums->pricedSobrela.addAmount(itemSobrela);
            } else {
                ++sums->withoutTablePrice;
            }
        }
    }
    return summary;
}

} // namespace Sobrela
