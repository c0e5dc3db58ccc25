/*
 * Turns a result's typed rows into positions, nested groups and shown lines without moving the
 * rows themselves. arrange() does the costly work in a fixed order: filter, sort, invert the
 * order, then cut it into groups in one pass. Expanding or collapsing a group reuses all that and
 * rebuilds just the line table. The group tables end with one extra entry, so a range's end is
 * read as the next begin and parents are found by binary search. Nothing here watches the rows, so
 * a change in them needs a new arrange().
 */
#include "RowArrangement.h"

#include "ColumnFilter.h"
#include "ColumnKeys.h"
#include "GridRows.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace Sobrela {

namespace {

// Stable-sorts the rows by one column: nulls before every value (after, when
// descending), rows of equal value in the order they had.
void stableSortBy(std::vector<int> &order, const ColumnKeys &keys, bool descending)
{
    // Ascending puts the nulls in front of the split and descending puts them behind it; either
    // way they keep their order and are left out of the key sort below.
    const auto split = std::stable_partition(
        order.begin(), order.end(), [&](int row) { return keys.isNull(row) != descending; });
    const auto first = descending ? order.begin() : split;
    const auto last = descending ? split : order.end();

    // Sorting (key, row) pairs keeps the keys next to the rows they order.
    std::vector<std::pair<quint64, int>> keyed;
    keyed.reserve(static_cast<size_t>(last - first));
    for (auto it = first; it != last; ++it)
        keyed.emplace_back(keys.key(*it), *it);
    // Descending has its own comparison because reversing an ascending sort would also reverse the
    // ties, and with them the order set by earlier passes.
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
            [](const auto &a, const auto &b) { return a.first < b.first; });
    auto out = first;
    for (const auto &k : keyed)
        *out++ = k.second;
}

// Blanks (null or empty text) are one group: the empty text sorts first
// among the texts, so it lies next to the nulls either way.
bool sameGroup(const ColumnKeys &keys, int a, int b)
{
    const bool blankA = keys.isBlank(a);
    if (blankA != keys.isBlank(b))
        return false;
    // Two blanks match without comparing keys, so a null and an empty text need not have the same
    // key.
    return blankA || keys.key(a) == keys.key(b);
}

} // namespace

void RowArrangement::clear()
{
    m_sourceRows = 0;
    m_identity = true;
    // Assigning new vectors gives the buffers back; clear() would keep them.
    m_order = std::vector<int>();
    m_position = std::vector<int>();
    m_levels = std::vector<GroupLevel>();
    m_levelOffset = std::vector<int>();
    m_lines = std::vector<int>();
}

void RowArrangement::arrange(
    const GridRows &rows, const Rules &rules, const QLocale &locale, bool keepExpansion)
{
    // The flags are moved out before clear() drops the levels, and are matched to the new levels
    // by depth further down.
    std::vector<std::vector<bool>> oldExpansion;
    for (GroupLevel &level : m_levels)
        oldExpansion.push_back(std::move(level.expanded));
    clear();
    m_sourceRows = rows.typedRowCount();
    // With no rules the cleared state is already the answer: positions are source rows, and no
    // per-row table is built.
    if (rules.groups.empty() && rules.sortColumn < 0 && rules.filters.empty())
        return;
    m_identity = false;

    // The rows that pass every filter, in the result's order.
    const size_t rowCount = static_cast<size_t>(m_sourceRows);
    if (rules.filters.empty()) {
        m_order.resize(rowCount);
        std::iota(m_order.begin(), m_order.end(), 0);
    } else {
        // A deque leaves its elements in place as it grows, so a reference to the keys of an
        // earlier filter stays valid while later ones are added.
        std::deque<ColumnKeys> filterKeys;
        std::vector<ColumnFilter::Test> tests;
        tests.reserve(rules.filters.size());
        for (const auto &[column, filter] : rules.filters) {
            filterKeys.emplace_back(rows, column, locale);
            tests.emplace_back(*filter, filterKeys.back());
        }
        for (int row = 0; row < m_sourceRows; ++row) {
            if (std::all_of(tests.begin(), tests.end(),
                    [row](const ColumnFilter::Test &t) { return t.passes(row); }))
                m_order.push_back(row);
        }
        m_order.shrink_to_fit();
    }

    // Sorted from the least significant key to the most: the sort column,
    // then the group columns from the innermost out. Each pass is stable, so
    // the passes before it break its ties.
    std::deque<ColumnKeys> groupKeys;
    // These keys serve twice, for the sort passes and for finding the group borders, so both agree
    // on which values are equal.
    for (const Level &level : rules.groups)
        groupKeys.emplace_back(rows, level.column, locale);
    if (rules.sortColumn >= 0)
        stableSortBy(m_order, ColumnKeys(rows, rules.sortColumn, locale), rules.sortDescending);
    for (size_t i = rules.groups.size(); i-- > 0;)
        stableSortBy(m_order, groupKeys[i], rules.groups[i].descending);

    // Rows that no position claims keep -1, which is how position() reports a filtered row.
    m_position.assign(rowCount, -1);
    for (size_t i = 0; i < m_order.size(); ++i)
        m_position[static_cast<size_t>(m_order[i])] = static_cast<int>(i);

    // The groups, in one pass: a row opens a new group at the outermost level
    // where its value differs from the row before, and at every level inside it.
    const size_t levels = rules.groups.size();
    if (levels == 0)
        return;
    m_levels.resize(levels);
    const int shown = static_cast<int>(m_order.size());
    for (int position = 0; position < shown; ++position) {
        const int row = m_order[static_cast<size_t>(position)];
        // The first row leaves this at 0 and so opens a group at every level. With rows (A,x),
        // (A,y), (B,y), the second row opens an inner group alone, while the third opens both
        // levels although y repeats.
        size_t changed = 0;
        if (position > 0) {
            const int before = m_order[static_cast<size_t>(position) - 1];
            while (changed < levels && sameGroup(groupKeys[changed], row, before))
                ++changed;
        }
        for (size_t level = changed; level < levels; ++level) {
            GroupLevel &g = m_levels[level];
            // Runs before the inner level gets its new group, so the inner count is the number of
            // the first subgroup. The three rows above give outer begins 0, 2 with children 0, 2,
            // and inner begins 0, 1, 2.
            if (level + 1 < levels)
                g.child.push_back(static_cast<int>(m_levels[level + 1].begin.size()));
            g.begin.push_back(position);
        }
    }
    // Closes each level with its end entry, outermost first: the child end must be read from the
    // inner level before that level gets its own end entry, or it would be one too high. Offsets
    // number the groups of all levels in one run; with 2 outer and 3 inner groups, the inner ones
    // are 2 to 4.
    int offset = 0;
    for (size_t level = 0; level < levels; ++level) {
        GroupLevel &g = m_levels[level];
        const size_t groups = g.begin.size();
        g.begin.push_back(shown);
        g.begin.shrink_to_fit();
        if (level + 1 < levels) {
            g.child.push_back(static_cast<int>(m_levels[level + 1].begin.size()));
            g.child.shrink_to_fit();
        }
        g.line.assign(groups, -1);
        if (keepExpansion && level < oldExpansion.size() && oldExpansion[level].size() == groups)
            g.expanded = std::move(oldExpansion[level]);
        else
            g.expanded.assign(groups, false);
        m_levelOffset.push_back(offset);
        offset += static_cast<int>(groups);
    }
    layOutLines();
}

int RowArrangement::groupCount(int level) const
{
    return static_cast<int>(lv(level).begin.size()) - 1;
}

int RowArrangement::parentGroup(int level, int group) const
{
    if (level == 0)
        return -1;
    // The end entry is left out of the search. With children 0, 2 and end 3, subgroup 1 belongs to
    // group 0 and subgroup 2 to group 1.
    const std::vector<int> &child = lv(level - 1).child;
    return static_cast<int>(std::upper_bound(child.begin(), child.end() - 1, group) - child.begin())
        - 1;
}

int RowArrangement::innermostGroupOf(int position) const
{
    // Needs at least one group level and a shown position; the last group beginning at or before
    // the position holds it.
    const std::vector<int> &begin = m_levels.back().begin;
    return static_cast<int>(
               std::upper_bound(begin.begin(), begin.end() - 1, position) - begin.begin())
        - 1;
}

// A real change lays out all lines again, so line numbers obtained before it may no longer hold.
void RowArrangement::setExpanded(int level, int group, bool expanded)
{
    GroupLevel &g = m_levels[static_cast<size_t>(level)];
    if (g.expanded[ix(group)] == expanded)
        return;
    g.expanded[ix(group)] = expanded;
    layOutLines();
}

void RowArrangement::setAllExpanded(bool expanded)
{
    for (GroupLevel &g : m_levels)
        g.expanded.assign(g.expanded.size(), expanded);
    layOutLines();
}

void RowArrangement::layOutLines()
{
    m_lines.clear();
    if (m_levels.empty())
        return;
    // Groups under a collapsed parent are not visited below, so this reset is what marks them
    // hidden.
    for (GroupLevel &g : m_levels)
        std::fill(g.line.begin(), g.line.end(), -1);
    layOutGroups(0, 0, groupCount(0));
    m_lines.shrink_to_fit();
}

// Appends the groups [first, end) of a level in shown order, descending into expanded ones. A
// collapsed group still gets its own line, and its subgroups keep their flags for when it is
// opened again.
void RowArrangement::layOutGroups(int level, int first, int end)
{
    GroupLevel &g = m_levels[static_cast<size_t>(level)];
    const bool innermost = level + 1 == levelCount();
    for (int group = first; group < end; ++group) {
        g.line[ix(group)] = static_cast<int>(m_lines.size());
        // The extra 1 keeps flat group 0 apart from position 0. With the example above and outer
        // group 0 and its second subgroup expanded, the lines are -1, -3, -4, 1, -2.
        m_lines.push_back(-(m_levelOffset[static_cast<size_t>(level)] + group + 1));
        if (!g.expanded[ix(group)])
            continue;
        if (innermost) {
            for (int position = g.begin[ix(group)]; position < g.begin[ix(group) + 1]; ++position)
                m_lines.push_back(position);
        } else {
            layOutGroups(level + 1, g.child[ix(group)], g.child[ix(group) + 1]);
        }
    }
}

int RowArrangement::lineCount() const
{
    return m_levels.empty() ? rowCount() : static_cast<int>(m_lines.size());
}

RowArrangement::Line RowArrangement::line(int index) const
{
    if (m_levels.empty())
        return { -1, -1, index };
    const int entry = m_lines[ix(index)];
    if (entry >= 0)
        return { -1, -1, entry };
    // Undoes the encoding: -4 gives flat group 3, and offsets 0, 2 place it at level 1 as group 1.
    const int flat = -entry - 1;
    const int level
        = static_cast<int>(std::upper_bound(m_levelOffset.begin(), m_levelOffset.end(), flat)
            - m_levelOffset.begin() - 1);
    return { level, flat - m_levelOffset[ix(level)], -1 };
}

int RowArrangement::lineOfGroup(int level, int group) const
{
    return lv(level).line[ix(group)];
}

int RowArrangement::lineOfPosition(int position) const
{
    if (m_levels.empty())
        return position;
    const int group = innermostGroupOf(position);
    const GroupLevel &g = m_levels.back();
    // A negative line means some outer group is collapsed; the flag covers the innermost group
    // itself.
    if (g.line[ix(group)] < 0 || !g.expanded[ix(group)])
        return -1;
    // An expanded innermost group's rows follow its own line without gaps, so the line is computed
    // rather than searched for.
    return g.line[ix(group)] + 1 + position - g.begin[ix(group)];
}

size_t RowArrangement::bytesHeld() const
{
    // Counts capacity rather than size, since that is what stays allocated; the flags are counted
    // as one bit each.
    size_t bytes = (m_order.capacity() + m_position.capacity() + m_lines.capacity()
                       + m_levelOffset.capacity())
        * sizeof(int);
    for (const GroupLevel &g : m_levels)
        bytes += (g.begin.capacity() + g.child.capacity() + g.line.capacity()) * sizeof(int)
            + g.expanded.capacity() / 8;
    return bytes;
}

} // namespace Sobrela
