/*
 * Adapts a summary to the export interface, so that the writers see columns, lines and cells
 * without knowing the summary. The constructor fixes the line order and describes the columns;
 * cell and text then translate an export line through m_order into a summary line, with the total
 * as the line after the last entry.
 */
#include "SalesSummaryTable.h"

#include "SalesSummary.h"

#include <numeric>

namespace Sobrela {

SalesSummaryTable::SalesSummaryTable(const SalesSummary &summary, std::vector<int> order)
    : m_summary(summary)
    , m_order(std::move(order))
{
    // No order given means 0, 1, 2 and so on. With an empty summary m_order stays empty and the
    // table has only the total line.
    if (m_order.empty()) {
        m_order.resize(summary.lines().size());
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    for (int c = 0; c < SalesSummary::ColumnCount; ++c) {
        Column column;
        column.caption = SalesSummary::caption(c);
        column.key = SalesSummary::key(c);
        // The name column keeps the default type; the others are numbers, and whole tells codes
        // and counts from amounts and percentages.
        if (c != SalesSummary::Name) {
            column.type = Type::Number;
            column.whole = SalesSummary::isCount(c);
        }
        if (c == SalesSummary::Sales || c == SalesSummary::Sobrela)
            column.pattern = DisplayFormat::Pattern::Amount;
        else if (c == SalesSummary::SobrelaOfSales || c == SalesSummary::SobrelaOfTable)
            column.pattern = DisplayFormat::Pattern::Percent;
        m_columns.push_back(column);
    }
}

ExportTable::LineKind SalesSummaryTable::lineKind(int line) const
{
    return isTotal(line) ? LineKind::Total : LineKind::Data;
}

int SalesSummaryTable::level(int) const
{
    return 0;
}

QString SalesSummaryTable::caption(int line) const
{
    return isTotal(line) ? SalesSummary::text(m_summary.total(), SalesSummary::Name, true)
                         : QString();
}

ExportTable::Cell SalesSummaryTable::cell(int line, int column) const
{
    const bool total = isTotal(line);
    const SalesSummary::Line &l = total
        ? m_summary.total()
        : m_summary.lines()[static_cast<size_t>(m_order[static_cast<size_t>(line)])];
    const QVariant value = SalesSummary::value(l, column, total);
    Cell cell;
    // The total's code and a percentage without a divisor leave the cell in its default state.
    if (!value.isValid())
        return cell;
    if (column == SalesSummary::Name) {
        cell.kind = Cell::Text;
        cell.text = value.toString();
    } else {
        cell.kind = Cell::Number;
        cell.number = value.toDouble();
    }
    return cell;
}

QString SalesSummaryTable::text(int line, int column) const
{
    const bool total = isTotal(line);
    const SalesSummary::Line &l = total
        ? m_summary.total()
        : m_summary.lines()[static_cast<size_t>(m_order[static_cast<size_t>(line)])];
    return SalesSummary::text(l, column, total);
}

} // namespace Sobrela
