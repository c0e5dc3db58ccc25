#pragma once

#include "ColumnFilter.h"
#include "RowArrangement.h"

#include <QAbstractProxyModel>

#include <map>
#include <vector>

namespace Sobrela {

class GridRows;
class GridSumRule;

// The rows of a table model as the grid shows them: filtered by the
// header filters, sorted by one column, grouped by the columns dragged into
// the group-by box, with some groups collapsed. A view-only proxy: the
// result set keeps its order and its rows, and every data row maps to one
// result row and back.
//
// A tree model: top-level items are the groups of the outermost level (or
// the data rows when not grouped); a group's children are its subgroups or,
// at the innermost level, its data rows. Every change of sorting, grouping
// or filtering, and every change of the result set, resets the model; the
// expansion of groups changes only the lines the view shows (linesChanged).
class GridRowModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    enum Role {
        GroupRowRole = Qt::UserRole + 100, // bool: a group row
        GroupColumnRole, // int: the column the group's level groups by
        GroupCountRole, // int: data rows in the group
        GroupLevelRole, // int: 0 for the outermost level
        GroupExpandedRole, // bool
        HeaderSortRole, // header: int Qt::SortOrder while sorted by the section
        HeaderFilterRole, // header: bool, a filter is set on the section
        HeaderHiddenByDefaultRole, // header, from the source: bool, shown only when chosen
    };
    static constexpr int MaxLevels = 15;

    struct GroupLevel
    {
        int column;
        Qt::SortOrder order;
    };
    // One entry of a column's filter list.
    struct FilterChoice
    {
        QString text;
        ColumnFilter::Value value;
        bool allowed;
    };

    // `rows` gives the typed values of `source`'s cells, row for row and
    // column for column, and lives as long as it.
    GridRowModel(QAbstractItemModel *source, const GridRows *rows, QObject *parent = nullptr);

    const GridRows &typedRows() const { return *m_rows; }
    const RowArrangement &arrangement() const { return m_arrangement; }

    // Sorting: one column at a time; -1 shows the result's order.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void clearSort();
    // A click on a header: ascending, then descending, then the result's order.
    void cycleSort(int column);

    // Grouping, outermost level first.
    const std::vector<GroupLevel> &groupLevels() const { return m_groups; }
    bool isGrouped(int column) const;
    // Groups by the column at the level given (moving it there when it is
    // already grouped), ascending.
    void groupBy(int column, int level);
    void ungroup(int column);
    void toggleGroupOrder(int column);

    // Filtering by the values of a column.
    bool isFiltered(int column) const { return m_filters.count(column) > 0; }
    void setFilter(int column, const ColumnFilter &filter);
    void clearFilter(int column);
    // The distinct values of the column among the rows the other columns'
    // filters let through, in sort order, each with its display text and
    // whether the column's own filter lets it through.
    std::vector<FilterChoice> filterChoices(int column) const;
    static QString blanksText();
    // The caption of the group of rows with no value in the grouping column.
    static QString emptyGroupText();

    // Sums, when the rows have a sum rule: group rows show theirs under the
    // summed columns (data() of a group's item in that column), and the
    // summary row the sums of every row shown, after the filters. Rows are
    // added in the result's order whatever the sort, so that the sums come
    // out the same as the owner's own totals of the same rows.
    bool hasSums() const;
    QVariant summaryData(int column, int role = Qt::DisplayRole) const;

    // Groups: expansion, and the lines the view shows.
    bool isGroupRow(const QModelIndex &index) const;
    bool isExpanded(const QModelIndex &group) const;
    void setExpanded(const QModelIndex &group, bool expanded);
    void setAllExpanded(bool expanded);
    int lineCount() const { return m_arrangement.lineCount(); }
    QModelIndex indexAtLine(int line, int column = 0) const;
    int lineOf(const QModelIndex &index) const; // -1 when a collapsed group hides it
    // The item of a group of the arrangement (collapsed parents or not).
    QModelIndex groupIndex(int level, int group) const { return indexOfGroup(level, group); }

    // Result rows and items: the data row of a result row (invalid when the
    // filter hides it), or the nearest shown item for it (its data row, else
    // the innermost shown group holding it).
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    QModelIndex shownIndexOfSourceRow(int sourceRow) const;
    // The result row an item stands for: a data row's own; for a group, the
    // first row it shows.
    int sourceRowOf(const QModelIndex &index) const;
    bool groupHolds(const QModelIndex &group, int sourceRow) const;

    // QAbstractItemModel
    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

Q_SIGNALS:
    // Groups were expanded or collapsed: the lines changed, the items did not.
    void linesChanged();
    // Sorting, grouping or filtering changed (after the reset).
    void arrangementChanged();

private:
    // An item of the tree: a group (level >= 0) or a data row (level -1,
    // group -1 for the root).
    struct Node
    {
        int level;
        int group;
        int position;
    };
    static quintptr encode(int level, int group);
    static Node decodeParent(quintptr id);
    Node nodeOf(const QModelIndex &index) const;
    QModelIndex indexOfGroup(int level, int group) const;
    QModelIndex indexOfPosition(int position, int column) const;
    int groupColumn(int level) const { return m_groups[static_cast<size_t>(level)].column; }
    RowArrangement::Rules rules() const;
    void rearrange(bool keepExpansion);
    void rebuild(bool keepExpansion);
    void sumRows() const; // when first asked for after a change
    void addRows(std::vector<qint64 *> &blocks, const std::vector<int> &innermostOf,
        const std::vector<std::vector<int>> &parentOf) const;
    const qint64 *sumsOf(int level, int group) const;

    QAbstractItemModel *m_source;
    const GridRows *m_rows;
    RowArrangement m_arrangement;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<GroupLevel> m_groups;
    std::map<int, ColumnFilter> m_filters;
    mutable bool m_sumsStale = true;
    mutable const GridSumRule *m_sumRule = nullptr;
    mutable int m_sumCount = 0;
    mutable std::vector<int> m_levelOffset; // first flat group number of each level
    mutable std::vector<qint64> m_sums; // per flat group, m_sumCount each
    mutable std::vector<qint64> m_totals; // the summary row's
};

} // namespace Sobrela
