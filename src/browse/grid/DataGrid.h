#pragma once

#include <QWidget>

class GridCursorLink;
class GridRowModel;
class GridTableView;
class GroupByBox;
class ItemListModel;

// The item grid (cxGrid1): the group-by box above its one table view, both
// showing the item result set through a GridRowModel, with the view's focus
// tied to the result set's cursor. The result set is only read: sorting,
// grouping and filtering change what the grid shows, never the rows or
// their order in the result set.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(ItemListModel *items, QWidget *parent = nullptr);

    GridTableView *view() const { return m_view; }
    GridRowModel *rows() const { return m_rows; }
    GroupByBox *groupByBox() const { return m_groupBox; }

    // Opens the filter drop-down of a column under its header.
    void showFilter(int column);

private:
    GridRowModel *m_rows;
    GroupByBox *m_groupBox;
    GridTableView *m_view;
    GridCursorLink *m_link;
};
