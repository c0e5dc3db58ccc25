/*
 * Builds the item statement, runs it on a query handed in by the caller, and adds up sales and
 * sobrela over the rows. The caller owns the query and keeps its rows afterwards; nothing is held
 * between calls. The totalling also works alone on a query that is already open, optionally with
 * other table prices put in for some items.
 */
#include "ItemSearch.h"

#include "core/data/SqlQuery.h"

namespace Sobrela {

QStringList ItemSearch::statement(int filterPosition)
{
    // In standard SQL a join binds tighter than a comma, so pedido has to stay last in the from
    // list for both on clauses to see it. The left joins keep an order with no price table
    // description or payment form, with nulls in those columns. The conditions on tabprecositens
    // do drop an item whose product has no row in the order's price table.
    QStringList lines = {
        QStringLiteral(
            "select tabprecositens.preco, pedido.dtpedido, pedido.CodForma, pedido.numped, "
            "cadcliente.codcli,cadcliente.cliente, pedidoitens.coditem, pedido.codtab, "
            "pedidoitens.codprod, cadprod.descricao, pedidoitens.qt, pedidoitens.ptabela,"),
        QStringLiteral(
            " pedidoitens.punit , pedidoitens.qt*(pedidoitens.punit-pedidoitens.ptabela) "
            "SOBRELA,cadtabprecos.descricao tabela,"),
        QStringLiteral("cadformapagamento.descricao prazo, cadformapagamento.acrescimo"),
        QStringLiteral("from tabprecositens,pedidoitens, cadprod , cadcliente,pedido"),
        QStringLiteral("left join cadtabprecos on cadtabprecos.codtab=pedido.codtab"),
        QStringLiteral("left join cadformapagamento on cadformapagamento.codforma=pedido.codforma"),
        QStringLiteral("where pedidoitens.codfunc=:cod"),
        QStringLiteral("and pedidoitens.codprod = cadprod.codprod"),
        QStringLiteral("and pedido.codcli=cadcliente.codcli"),
        QStringLiteral("and pedidoitens.numped = pedido.numped"),
        QStringLiteral("and tabprecositens.CodTab = pedido.CodTab"),
    };
    if (filterPosition == Invoiced)
        lines << QStringLiteral("and pedido.dtfatura is not null");
    else if (filterPosition == NotInvoiced)
        lines << QStringLiteral("and pedido.dtfatura is null");
    // The period takes in both of its end days.
    lines << QStringLiteral("and tabprecositens.codprod = cadprod.codprod")
          << QStringLiteral("and pedido.estatistica='S'")
          << QStringLiteral("and pedido.dtpedido between :d1 and :d2")
          << QStringLiteral("and pedido.tipopedido not in ('T','B','O','X')")
          // The item code as well, so that the items of one order always come in the same
          // order, whatever join plan the server picks.
          << QStringLiteral("order by pedido.numped, pedidoitens.coditem;");
    return lines;
}

ItemSearch::Totals ItemSearch::run(
    SqlQuery &items, qint32 salespersonCode, QDate firstDay, QDate lastDay, int filterPosition)
{
    items.close();
    // The parameters come from the statement's text, so the text is set before they are bound, and
    // all three are bound before opening.
    items.setSql(statement(filterPosition));
    items.paramByName(QStringLiteral("d1")).setDate(firstDay);
    items.paramByName(QStringLiteral("d2")).setDate(lastDay);
    items.paramByName(QStringLiteral("cod")).setInt32(salespersonCode);
    items.open();
    // Summing reads by row number and leaves the cursor alone unless it fails. A failure skips the
    // first() below, so the cursor stays on the row at fault.
    const Totals totals = sum(items);
    items.first();
    return totals;
}

ItemSearch::Totals ItemSearch::sum(
    SqlQuery &items, const QHash<qint64, std::optional<double>> &tablePrices)
{
    const SqlField punit = items.fieldByName(QStringLiteral("punit"));
    const SqlField qt = items.fieldByName(QStringLiteral("qt"));
    const SqlField sobrela = items.fieldByName(QStringLiteral("SOBRELA"));
    const SqlField coditem
        = tablePrices.isEmpty() ? SqlField() : items.fieldByName(QStringLiteral("coditem"));
    Totals totals;
    const int rows = items.recordCount();
    int row = 0;
    try {
        for (; row < rows; ++row) {
            const long double price = punit.floatAt(row);
            const long double quantity = qt.floatAt(row);
            totals.sales.addAmount(quantity * price);
            // Three cases follow. An item not in the hash counts with its listed SOBRELA; one
            // present without a price adds nothing; one present with a price is worked out anew.
            // With qt 3, punit 10.00 and a new table price of 8.50 it adds 3 x 1.50 = 4.50. Sales
            // do not depend on the table price.
            const auto replaced = tablePrices.isEmpty()
                ? tablePrices.cend()
                : tablePrices.constFind(coditem.largeIntAt(row));
            if (replaced == tablePrices.cend())
                totals.sobrela.addAmount(sobrela.floatAt(row));
            // SOBRELA as the search forms it, qt x (punit - ptabela), null with no price.
            else if (*replaced && !qt.isNullAt(row) && !punit.isNullAt(row))
                totals.sobrela.addAmount(quantity * (price - static_cast<long double>(**replaced)));
        }
    } catch (...) {
        items.moveTo(row);
        throw;
    }
    return totals;
}

} // namespace Sobrela
