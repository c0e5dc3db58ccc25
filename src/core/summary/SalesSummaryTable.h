#pragma once

#include "core/export/ExportTable.h"

#include <vector>

namespace Sobrela {

class SalesSummary;

// A summary as a table to export (CSV, TSV, JSON, XLSX): its lines in the
// order given, then the total line, under the summary's columns. Numbers go
// out as numbers, amounts exact to the cent as shown. The summary must
// outlive the table.
class SalesSummaryTable : public ExportTable
{
public:
    // `order`: the lines' indexes in the order to write; empty for the
    // summary's own (the salesperson list's) order.
    explicit SalesSummaryTable(const SalesSummary &summary, std::vector<int> order = {});

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const Column &column(int column) const override
    {
        return m_columns[static_cast<size_t>(column)];
    }
    int lineCount() const override { return static_cast<int>(m_order.size()) + 1; }
    LineKind lineKind(int line) const override;
    int level(int line) const override;
    int levelCount() const override { return 0; }
    QString caption(int line) const override;
    QString groupKey(int) const override { return QString(); }
    QString groupValue(int) const override { return QString(); }
    int groupRowCount(int) const override { return 0; }
    Cell cell(int line, int column) const override;
    QString text(int line, int column) const override;

private:
    bool isTotal(int line) const { return line == static_cast<int>(m_order.size()); }

    const SalesSummary &m_summary;
    std::vector<int> m_order;
    std::vector<Column> m_columns;
};

} // namespace Sobrela
