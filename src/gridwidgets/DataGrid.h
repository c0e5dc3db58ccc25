#pragma once

#include <QList>
#include <QWidget>

#include <vector>

class QAbstractItemModel;
class QAction;
class QMenu;

namespace Sobrela {

class GridRowModel;
class GridTableView;
class GroupByBox;
class GridRows;
class GridSummaryRow;

// A grid: the group-by box above its one table view, both showing a table
// model through a GridRowModel, and the summary row under them. The model is
// only read: sorting, grouping and filtering change what the grid shows,
// never the rows or their order in the model.
//
// A right click on the rows opens the grid's menu, whose commands also answer
// their shortcuts while the grid has the focus: copying the focused rows
// (Ctrl+C), choosing the columns (Ctrl+Shift+C; also a right click on the
// headers) and going back to the default layout (Ctrl+Shift+R). Whoever
// owns the grid adds its own commands with addContextAction().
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

    // The grid's menu: its own commands, then those added, in order. An
    // added action keeps its shortcut where its owner put it; addGridAction()
    // makes it answer while the focus is in the grid.
    void addContextAction(QAction *action);
    void addGridAction(QAction *action);
    QList<QAction *> contextActions() const { return m_contextActions; }
    QMenu *createContextMenu(QWidget *parent);
    // A checkable entry per column, shown or hidden by it.
    QMenu *createColumnMenu(QWidget *parent);

    // What the user arranged: the columns in the order shown with their
    // widths and whether they show, the group columns and the sort.
    struct Layout
    {
        std::vector<int> order; // logical columns, in visual order
        std::vector<int> widths; // by logical column
        std::vector<bool> shown; // by logical column
        std::vector<std::pair<int, bool>> groups; // column, descending; outermost first
        int sortColumn = -1;
        bool sortDescending = false;
    };
    Layout layout() const;
    void setLayout(const Layout &layout);
    // The layout taken as the default (the reference's), to which
    // restoreDefaultLayout() returns.
    void markDefaultLayout() { m_defaultLayout = layout(); }
    void restoreDefaultLayout();

    // The focused rows as tab-separated text under the shown columns' captions:
    // a data row, or every row of a focused group.
    QString selectedRowsText() const;
    void copySelectedRows() const;

Q_SIGNALS:
    // The user changed the layout (columns, groups or sort).
    void layoutChanged();

private:
    QAction *addCommand(const QString &text, const QKeySequence &shortcut);
    void showContextMenu(QWidget *over, const QPoint &position, bool columnsOnly);

    GridRowModel *m_rows;
    GroupByBox *m_groupBox;
    GridTableView *m_view;
    GridSummaryRow *m_summary;
    QList<QAction *> m_contextActions;
    QAction *m_restoreAction = nullptr;
    Layout m_defaultLayout;
    bool m_applyingLayout = false;
};

} // namespace Sobrela
