#pragma once

#include "ExportTable.h"

#include <vector>

namespace Sobrela {

class GridRowModel;
class ItemListModel;

// The item grid's rows as the grid arranges them (filters, sort, groups with
// their sums, whatever groups are collapsed), under the columns given in the
// order given, as a table to export. The grid must not change meanwhile.
class GridExportTable : public ExportTable
{
public:
    // `columns`: the items' columns to write, in order. Their keys are the
    // field names, else (computed columns) the captions.
    GridExportTable(
        const GridRowModel &rows, const ItemListModel &items, const std::vector<int> &columns);

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const Column &column(int column) const override
    {
        return m_columns[static_cast<size_t>(column)];
    }
    int lineCount() const override { return static_cast<int>(m_lines.size()); }
    LineKind lineKind(int line) const override;
    int level(int line) const override;
    int levelCount() const override;
    QString caption(int line) const override;
    QString groupKey(int line) const override;
    QString groupValue(int line) const override;
    int groupRowCount(int line) const override;
    Cell cell(int line, int column) const override;
    QString text(int line, int column) const override;

private:
    struct Line
    {
        int level; // groups; -1 data; -2 total
        int group;
        int position;
    };
    void addGroups(int level, int first, int end);
    const Line &at(int line) const { return m_lines[static_cast<size_t>(line)]; }

    const GridRowModel &m_rows;
    const ItemListModel &m_items;
    std::vector<int> m_sourceColumns;
    std::vector<Column> m_columns;
    std::vector<Line> m_lines;
    int m_captionColumn = 0;
};

} // namespace Sobrela
