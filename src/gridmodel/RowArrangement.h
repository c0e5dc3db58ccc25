#pragma once

#include <QLocale>

#include <cstddef>
#include <utility>
#include <vector>

namespace Sobrela {

class ColumnFilter;
class GridRows;

// Which rows of a result the grid shows and how: the rows that pass the
// filters, stable-sorted by the group columns and then the sort column (rows
// that tie keep the result's order), cut into nested groups, and the lines
// the view shows with some groups collapsed. The result itself is never
// reordered: positions here map to result rows and back.
//
// Held per row: nothing while the rows are shown as they come; otherwise the
// order and its inverse (8 bytes), and one line entry per shown line while
// grouped. Per group: its first position, first child and line (12 bytes).
class RowArrangement
{
public:
    struct Level
    {
        int column;
        bool descending;
    };
    struct Rules
    {
        std::vector<Level> groups; // outermost first
        int sortColumn = -1; // -1 for the rows' own order
        bool sortDescending = false;
        std::vector<std::pair<int, const ColumnFilter *>> filters; // column, filter
    };

    // Rebuilds for the rows under the rules, every group collapsed; with
    // keepExpansion, groups keep their state when the groups came out the same
    // in number (the caller knows when they are the same groups).
    void arrange(const GridRows &rows, const Rules &rules, const QLocale &locale = QLocale(),
        bool keepExpansion = false);
    void clear();

    int sourceRowCount() const { return m_sourceRows; }
    int rowCount() const { return m_identity ? m_sourceRows : static_cast<int>(m_order.size()); }
    int sourceRow(int position) const
    {
        return m_identity ? position : m_order[static_cast<size_t>(position)];
    }
    // -1 when the filter hides the row.
    int position(int sourceRow) const
    {
        return m_identity ? sourceRow : m_position[static_cast<size_t>(sourceRow)];
    }

    // Groups: levels from the outermost (0); groups numbered within their level
    // in the order shown. A group covers the positions [begin, end).
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    int groupCount(int level) const;
    int groupBegin(int level, int group) const { return lv(level).begin[ix(group)]; }
    int groupEnd(int level, int group) const { return lv(level).begin[ix(group) + 1]; }
    // Subgroups of a group that is not of the innermost level: [firstChild, childEnd).
    int firstChild(int level, int group) const { return lv(level).child[ix(group)]; }
    int childEnd(int level, int group) const { return lv(level).child[ix(group) + 1]; }
    int parentGroup(int level, int group) const; // -1 at level 0
    int innermostGroupOf(int position) const; // the innermost group holding a position

    bool isExpanded(int level, int group) const { return lv(level).expanded[ix(group)]; }
    void setExpanded(int level, int group, bool expanded);
    void setAllExpanded(bool expanded);

    // The lines the view shows: group rows of expanded parents and data rows
    // of expanded innermost groups; without groups one line per position.
    struct Line
    {
        int level; // group rows; -1 for a data row
        int group;
        int position; // data rows; -1 for a group row
    };
    int lineCount() const;
    Line line(int index) const;
    int lineOfGroup(int level, int group) const; // -1 when a collapsed parent hides it
    int lineOfPosition(int position) const; // -1 when hidden

    // Bytes held by the arrangement (capacity of its buffers).
    size_t bytesHeld() const;

private:
    struct GroupLevel
    {
        std::vector<int> begin; // per group, and the end after the last
        std::vector<int> child; // per group and the end; not for the innermost level
        std::vector<int> line; // per group; -1 when hidden
        std::vector<bool> expanded;
    };
    const GroupLevel &lv(int level) const { return m_levels[static_cast<size_t>(level)]; }
    static size_t ix(int i) { return static_cast<size_t>(i); }
    void layOutLines();
    void layOutGroups(int level, int first, int end);

    int m_sourceRows = 0;
    bool m_identity = true;
    std::vector<int> m_order; // position -> source row
    std::vector<int> m_position; // source row -> position, -1 hidden
    std::vector<GroupLevel> m_levels;
    std::vector<int> m_levelOffset; // first flat group number of each level
    std::vector<int> m_lines; // grouped: >= 0 a position, < 0 -(flat group + 1)
};

} // namespace Sobrela
