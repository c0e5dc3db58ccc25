#pragma once

#include <QWidget>

class QAbstractItemModel;

namespace Sobrela {

class GridRowModel;
class GridTableView;
class GroupByBox;
class GridSummaryRow;
class GridRows;

// A grid: the group-by box above its one table view, both showing a table
// model through a GridRowModel. The model is only read: sorting, grouping
// and filtering change what the grid shows, never the rows or their order
// in the model.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    // `rows` holds the typed values of `source`'s cells (see GridRowModel).
    DataGrid(QAbstractItemModel *source, const GridRows *rows, QWidget *parent = nullptr);

    GridTableView *view() const { return m_view; }
    GridRowModel *rows() const { return m_rows; }
    GroupByBox *groupByBox() const { return m_groupBox; }
    GridSummaryRow *summaryRow() const { return m_summary; }

    // Opens the filter drop-down of a column under its header.
    void showFilter(int column);

private:
    GridRowModel *m_rows;
    GroupByBox *m_groupBox;
    GridTableView *m_view;
    GridSummaryRow *m_summary;
};

} // namespace Sobrela
