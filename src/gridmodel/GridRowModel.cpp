/*
 * Lays a flat source model out as a tree of groups and data rows. Changes of sorting, grouping and
 * filtering go through rearrange(), which resets the model around rebuild(), where RowArrangement
 * turns the rules into groups, positions and lines. nodeOf() decodes an index into a group or a
 * position, and a position leads to a source row; the data and mapping methods build on that. A
 * rebuild only marks the sums stale, and the first request that needs them computes them.
 */
#include "GridRowModel.h"

#include "ColumnKeys.h"
#include "GridRows.h"
#include "GridSumRule.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace Sobrela {

namespace {

// Internal ids name the parent of an item. Qt hashes an index from its row,
// column and internal id added together, so ids that are small numbers
// collide with the rows of their neighbours; multiplying by a large odd
// constant spreads them, and its inverse modulo 2^n gives them back.
constexpr quintptr spread
    = sizeof(quintptr) == 8 ? quintptr(0x9E3779B97F4A7C15ull) : quintptr(0x9E3779B9u);

// The factor must be odd, as an even number has no inverse modulo a power of two.
constexpr quintptr inverseOf(quintptr odd)
{
    quintptr x = odd; // right in the lowest 3 bits; each step doubles that
    // The right bits grow from 3 to 6, 12, 24, 48 and 96, so five steps cover a 64-bit quintptr
    // where four would not.
    for (int i = 0; i < 5; ++i)
        x *= 2 - odd * x;
    return x;
}
constexpr quintptr spreadInverse = inverseOf(spread);
static_assert(spread * spreadInverse == 1, "the spreading factor must be invertible");

} // namespace

GridRowModel::GridRowModel(QAbstractItemModel *source, const GridRows *rows, QObject *parent)
    : QAbstractProxyModel(parent)
    , m_source(source)
    , m_rows(rows)
{
    QAbstractProxyModel::setSourceModel(source);
    // The reset opens before the source changes its rows and closes only after the rebuild, so
    // that views do not read the old arrangement against new rows. Sorting, grouping and filters
    // carry over to the new rows, while the expansion is not asked to be kept.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GridRowModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        rebuild(false);
        endResetModel();
    });
    rebuild(false);
}

QString GridRowModel::blanksText()
{
    return QStringLiteral("(Blanks)");
}

QString GridRowModel::emptyGroupText()
{
    return tr("(vazio)");
}

// --- state -----------------------------------------------------------------

void GridRowModel::sort(int column, Qt::SortOrder order)
{
    if (column == m_sortColumn && order == m_sortOrder)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    rearrange(true); // rows move within their groups; the groups stay
}

void GridRowModel::clearSort()
{
    // rules() takes a negative column as no sorting. Going back to ascending as well lets a
    // repeated call end at the early return in sort().
    sort(-1, Qt::AscendingOrder);
}

void GridRowModel::cycleSort(int column)
{
    if (column != m_sortColumn)
        sort(column, Qt::AscendingOrder);
    else if (m_sortOrder == Qt::AscendingOrder)
        sort(column, Qt::DescendingOrder);
    else
        clearSort();
}

bool GridRowModel::isGrouped(int column) const
{
    return std::any_of(m_groups.begin(), m_groups.end(),
        [column](const GroupLevel &g) { return g.column == column; });
}

// A column holds at most one level, so its old entry comes out before the new one goes in, and a
// moved column keeps its direction. MaxLevels turns away only columns that are new to the list;
// with 15 levels a move still works.
void GridRowModel::groupBy(int column, int level)
{
    Qt::SortOrder order = Qt::AscendingOrder;
    const auto found = std::find_if(m_groups.begin(), m_groups.end(),
        [column](const GroupLevel &g) { return g.column == column; });
    if (found != m_groups.end()) {
        order = found->order;
        m_groups.erase(found);
    } else if (static_cast<int>(m_groups.size()) >= MaxLevels) {
        return;
    }
    // The level counts in the list without the moved column. With A, B and C grouped, moving A to
    // level 5 clamps to 2 and gives B, C, A.
    level = std::clamp(level, 0, static_cast<int>(m_groups.size()));
    m_groups.insert(m_groups.begin() + level, GroupLevel { column, order });
    rearrange(false);
}

void GridRowModel::ungroup(int column)
{
    const auto found = std::find_if(m_groups.begin(), m_groups.end(),
        [column](const GroupLevel &g) { return g.column == column; });
    if (found == m_groups.end())
        return;
    m_groups.erase(found);
    rearrange(false);
}

void GridRowModel::toggleGroupOrder(int column)
{
    for (GroupLevel &g : m_groups) {
        if (g.column == column) {
            g.order = g.order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
            rearrange(false);
            return;
        }
    }
}

void GridRowModel::setFilter(int column, const ColumnFilter &filter)
{
    // An entry here marks the column as filtered whatever the filter allows, so showing all values
    // again is the work of clearFilter().
    m_filters[column] = filter;
    rearrange(false);
}

void GridRowModel::clearFilter(int column)
{
    if (m_filters.erase(column) > 0)
        rearrange(false);
}

// The filters go in as pointers into m_filters, so the rules must not outlive a change to that
// map. They are made afresh for each arrangement.
RowArrangement::Rules GridRowModel::rules() const
{
    RowArrangement::Rules r;
    for (const GroupLevel &g : m_groups)
        r.groups.push_back({ g.column, g.order == Qt::DescendingOrder });
    if (m_sortColumn >= 0) {
        r.sortColumn = m_sortColumn;
        r.sortDescending = m_sortOrder == Qt::DescendingOrder;
    }
    for (const auto &[column, filter] : m_filters)
        r.filters.emplace_back(column, &filter);
    return r;
}

// Sends no signals itself. Callers wrap it in beginResetModel() and endResetModel(), except the
// constructor, where no view is attached yet.
void GridRowModel::rebuild(bool keepExpansion)
{
    if (m_rows->typedRowCount() == 0)
        m_arrangement.clear();
    else
        m_arrangement.arrange(*m_rows, rules(), QLocale(), keepExpansion);
    // The sums are stored by group number and cover only the rows shown, so a new arrangement
    // invalidates them. Setting a flag costs nothing when no sum is ever asked for.
    m_sumsStale = true;
}

bool GridRowModel::hasSums() const
{
    return m_rows->sumRule() != nullptr;
}

// Sizes the sums for the present arrangement and lets addRows() fill them. It is const because
// data() asks for sums while painting, hence the mutable members. The stale flag drops first, so a
// summation that fails in addRows() is not tried again before the next rebuild.
void GridRowModel::sumRows() const
{
    m_sumsStale = false;
    m_sumRule = m_rows->sumRule();
    const GridSumRule *rule = m_sumRule;
    m_sumCount = rule ? rule->sumCount() : 0;
    m_levelOffset.clear();
    m_sums = std::vector<qint64>();
    m_totals.assign(static_cast<size_t>(m_sumCount), 0);
    if (!rule || m_sumCount == 0)
        return;
    const RowArrangement &a = m_arrangement;
    const int levels = a.levelCount();
    const size_t count = static_cast<size_t>(m_sumCount);
    int groups = 0;
    // The groups of all levels share one flat numbering. With 3 outer and 5 inner groups the
    // offsets are 0 and 3, so inner group 1 has flat number 4; at 2 sums a group, its block starts
    // at element 8 of m_sums.
    for (int level = 0; level < levels; ++level) {
        m_levelOffset.push_back(groups);
        groups += a.groupCount(level);
    }
    m_sums.assign(static_cast<size_t>(groups) * count, 0);

    // Every shown position's group at each level, from the innermost out.
    std::vector<std::vector<int>> parentOf(static_cast<size_t>(levels));
    // Inverts the child ranges into a parent for each group. parentOf[0] stays empty, because
    // outermost groups have no parent.
    for (int level = 0; level + 1 < levels; ++level) {
        std::vector<int> &parents = parentOf[static_cast<size_t>(level + 1)];
        parents.resize(static_cast<size_t>(a.groupCount(level + 1)));
        for (int group = 0; group < a.groupCount(level); ++group) {
            for (int child = a.firstChild(level, group); child < a.childEnd(level, group); ++child)
                parents[static_cast<size_t>(child)] = group;
        }
    }
    // Gives each position its innermost group, so that addRows() can look it up instead of
    // searching for it row by row.
    std::vector<int> innermostOf;
    if (levels > 0) {
        innermostOf.resize(static_cast<size_t>(a.rowCount()));
        for (int group = 0; group < a.groupCount(levels - 1); ++group) {
            for (int p = a.groupBegin(levels - 1, group); p < a.groupEnd(levels - 1, group); ++p)
                innermostOf[static_cast<size_t>(p)] = group;
        }
    }

    // Slot 0 holds the totals throughout; slot level + 1 is pointed anew for each row at the block
    // of the group holding it.
    std::vector<qint64 *> blocks(static_cast<size_t>(levels) + 1);
    blocks[0] = m_totals.data();
    try {
        addRows(blocks, innermostOf, parentOf);
    } catch (...) {
        // A sum out of the rule's range: the rows show no sums rather than
        // wrong ones, and the painting that asked goes on.
        m_sumCount = 0;
        m_sums = std::vector<qint64>();
        m_totals.clear();
    }
}

// For each shown row, climbs from its innermost group outwards and points one block at the group
// of each level. The rule then gets all blocks in a single call, which feeds the totals and every
// level together.
void GridRowModel::addRows(std::vector<qint64 *> &blocks, const std::vector<int> &innermostOf,
    const std::vector<std::vector<int>> &parentOf) const
{
    const RowArrangement &a = m_arrangement;
    const int levels = a.levelCount();
    const size_t count = static_cast<size_t>(m_sumCount);
    for (int row = 0; row < a.sourceRowCount(); ++row) {
        const int position = a.position(row);
        // A negative position marks a row the filters hide; it counts in no group and not in the
        // totals.
        if (position < 0)
            continue;
        if (levels > 0) {
            int group = innermostOf[static_cast<size_t>(position)];
            for (int level = levels - 1; level >= 0; --level) {
                const size_t flat
                    = static_cast<size_t>(m_levelOffset[static_cast<size_t>(level)] + group);
                blocks[static_cast<size_t>(level) + 1] = m_sums.data() + flat * count;
                if (level > 0)
                    group = parentOf[static_cast<size_t>(level)][static_cast<size_t>(group)];
            }
        }
        m_sumRule->addRow(row, blocks.data(), levels + 1);
    }
}

// The caller must have found m_sumCount above 0, since without a sum rule there are no level
// offsets to read. The pointer is good only until the sums are next computed.
const qint64 *GridRowModel::sumsOf(int level, int group) const
{
    if (m_sumsStale)
        sumRows();
    const size_t flat = static_cast<size_t>(m_levelOffset[static_cast<size_t>(level)] + group);
    return m_sums.data() + flat * static_cast<size_t>(m_sumCount);
}

QVariant GridRowModel::summaryData(int column, int role) const
{
    if (m_sumsStale)
        sumRows();
    if (!m_sumRule || m_sumCount == 0)
        return QVariant();
    return m_sumRule->sumData(column, m_totals.data(), role);
}

void GridRowModel::rearrange(bool keepExpansion)
{
    beginResetModel();
    rebuild(keepExpansion);
    endResetModel();
    // Sent after the reset has ended, so that listeners can query the new arrangement at once.
    Q_EMIT arrangementChanged();
}

// The column's own filter is left out when the rows are gathered, so values it hides stay in the
// list and can be ticked again. It decides only which choices are marked as allowed.
std::vector<GridRowModel::FilterChoice> GridRowModel::filterChoices(int column) const
{
    std::vector<FilterChoice> choices;
    if (m_rows->typedRowCount() == 0)
        return choices;
    const GridRows &rows = *m_rows;
    const ColumnKeys keys(rows, column);

    // The rows the other filters let through; then each distinct key counted
    // once, with the first row that holds it.
    RowArrangement others;
    RowArrangement::Rules otherFilters;
    for (const auto &[c, filter] : m_filters) {
        if (c != column)
            otherFilters.filters.emplace_back(c, &filter);
    }
    others.arrange(rows, otherFilters);
    std::vector<std::pair<quint64, int>> distinct;
    int nullRow = -1;
    if (keys.isText()) {
        // Text keys are dense ranks: a table by rank needs no hashing.
        std::vector<int> firstRowOfRank(keys.rankCount(), -1);
        for (int position = 0; position < others.rowCount(); ++position) {
            const int row = others.sourceRow(position);
            if (keys.isNull(row)) {
                if (nullRow < 0)
                    nullRow = row;
            } else if (firstRowOfRank[keys.key(row)] < 0) {
                firstRowOfRank[keys.key(row)] = row;
            }
        }
        // Ranks cover all rows, including those the other filters hide, so an entry still at -1
        // has nothing to offer. Walking the ranks upwards yields collation order.
        for (size_t rank = 0; rank < firstRowOfRank.size(); ++rank) {
            if (firstRowOfRank[rank] >= 0)
                distinct.emplace_back(rank, firstRowOfRank[rank]);
        }
    } else {
        std::unordered_map<quint64, int> firstRowOf;
        // A run of equal keys skips the hash lookup after its first row. hasPrevious is needed
        // because 0 may itself be a key.
        quint64 previous = 0;
        bool hasPrevious = false;
        for (int position = 0; position < others.rowCount(); ++position) {
            const int row = others.sourceRow(position);
            if (keys.isNull(row)) {
                if (nullRow < 0)
                    nullRow = row;
                continue;
            }
            const quint64 key = keys.key(row);
            if (!hasPrevious || key != previous)
                firstRowOf.try_emplace(key, row);
            previous = key;
            hasPrevious = true;
        }
        distinct.assign(firstRowOf.begin(), firstRowOf.end());
        // The hash map gives no useful order; the keys sort as their values do.
        std::sort(distinct.begin(), distinct.end());
    }

    const auto found = m_filters.find(column);
    const ColumnFilter *own = found == m_filters.end() ? nullptr : &found->second;
    // Nulls have no key, so they get an entry of their own ahead of the values. Without a filter
    // on this column every choice is allowed.
    if (nullRow >= 0) {
        const ColumnFilter::Value value = ColumnFilter::Value::null();
        choices.push_back({ blanksText(), value, !own || own->allows(value) });
    }
    choices.reserve(choices.size() + distinct.size());
    for (const auto &[key, row] : distinct) {
        const ColumnFilter::Value value = keys.isText()
            ? ColumnFilter::Value::ofText(keys.textOfRank(static_cast<quint32>(key)))
            : ColumnFilter::Value::ofNumber(key);
        // The text comes from the source model so that it reads as in the cells, while the filter
        // value above comes from the key.
        const QString text = m_source->data(m_source->index(row, column)).toString();
        choices.push_back({ text, value, !own || own->allows(value) });
    }
    return choices;
}

// --- groups and lines ------------------------------------------------------

bool GridRowModel::isGroupRow(const QModelIndex &index) const
{
    return index.isValid() && nodeOf(index).level >= 0;
}

// False for a data row, which has no level. The index must be valid, because nodeOf() does not
// check it.
bool GridRowModel::isExpanded(const QModelIndex &group) const
{
    const Node n = nodeOf(group);
    return n.level >= 0 && m_arrangement.isExpanded(n.level, n.group);
}

void GridRowModel::setExpanded(const QModelIndex &group, bool expanded)
{
    const Node n = nodeOf(group);
    if (n.level < 0 || m_arrangement.isExpanded(n.level, n.group) == expanded)
        return;
    m_arrangement.setExpanded(n.level, n.group, expanded);
    // No reset is needed: levels and group numbers stay as they are, so existing indexes keep
    // their meaning and only the lines move.
    Q_EMIT linesChanged();
}

void GridRowModel::setAllExpanded(bool expanded)
{
    if (m_arrangement.levelCount() == 0)
        return;
    m_arrangement.setAllExpanded(expanded);
    Q_EMIT linesChanged();
}

// A group line gives the group's item in column 0, whatever column was asked for.
QModelIndex GridRowModel::indexAtLine(int line, int column) const
{
    if (line < 0 || line >= m_arrangement.lineCount())
        return QModelIndex();
    const RowArrangement::Line l = m_arrangement.line(line);
    return l.level >= 0 ? indexOfGroup(l.level, l.group) : indexOfPosition(l.position, column);
}

int GridRowModel::lineOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const Node n = nodeOf(index);
    return n.level >= 0 ? m_arrangement.lineOfGroup(n.level, n.group)
                        : m_arrangement.lineOfPosition(n.position);
}

// Groups are numbered across their whole level, but rows count within the parent. If the parent's
// first child is group 5, group 7 is row 2. At level 0 number and row are the same, and id 0 names
// the root as parent.
QModelIndex GridRowModel::indexOfGroup(int level, int group) const
{
    const int parentGroup = m_arrangement.parentGroup(level, group);
    const int row = level == 0 ? group : group - m_arrangement.firstChild(level - 1, parentGroup);
    return createIndex(row, 0, level == 0 ? quintptr(0) : encode(level - 1, parentGroup));
}

QModelIndex GridRowModel::indexOfPosition(int position, int column) const
{
    if (m_arrangement.levelCount() == 0)
        return createIndex(position, column, quintptr(0));
    const int level = m_arrangement.levelCount() - 1;
    const int group = m_arrangement.innermostGroupOf(position);
    // Positions run across all groups too: in a group that begins at position 10, position 12 is
    // row 2.
    return createIndex(
        position - m_arrangement.groupBegin(level, group), column, encode(level, group));
}

QModelIndex GridRowModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= m_arrangement.sourceRowCount())
        return QModelIndex();
    const int position = m_arrangement.position(sourceRow);
    return position < 0 ? QModelIndex() : indexOfPosition(position, column);
}

QModelIndex GridRowModel::shownIndexOfSourceRow(int sourceRow) const
{
    const QModelIndex row = indexOfSourceRow(sourceRow);
    if (!row.isValid() || lineOf(row) >= 0)
        return row;
    // Inside a collapsed group: the innermost group that shows.
    const int position = m_arrangement.position(sourceRow);
    int level = m_arrangement.levelCount() - 1;
    int group = m_arrangement.innermostGroupOf(position);
    // The row is filtered in but has no line, so at least one level exists. The climb may stop at
    // level 0 without a test, as an outermost group has no parent that could hide it.
    while (level > 0 && m_arrangement.lineOfGroup(level, group) < 0) {
        group = m_arrangement.parentGroup(level, group);
        --level;
    }
    return indexOfGroup(level, group);
}

int GridRowModel::sourceRowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const Node n = nodeOf(index);
    const int position = n.level >= 0 ? m_arrangement.groupBegin(n.level, n.group) : n.position;
    return m_arrangement.sourceRow(position);
}

bool GridRowModel::groupHolds(const QModelIndex &group, int sourceRow) const
{
    if (!isGroupRow(group) || sourceRow < 0 || sourceRow >= m_arrangement.sourceRowCount())
        return false;
    const Node n = nodeOf(group);
    const int position = m_arrangement.position(sourceRow);
    // A row hidden by a filter has a negative position, which lies below the start of every group,
    // so the answer is false.
    return position >= m_arrangement.groupBegin(n.level, n.group)
        && position < m_arrangement.groupEnd(n.level, n.group);
}

// --- tree ------------------------------------------------------------------

quintptr GridRowModel::encode(int level, int group)
{
    // The low 4 bits hold level + 1, which is why MaxLevels is 15 and why 0 stays free for the
    // root. Group 3 of level 1 gives 3 * 16 + 2 = 50 before the spreading; decodeParent() gets
    // level 1 from 50 & 15 less one, and group 3 from 50 >> 4.
    return ((quintptr(group) << 4) | quintptr(level + 1)) * spread;
}

GridRowModel::Node GridRowModel::decodeParent(quintptr id)
{
    const quintptr code = id * spreadInverse;
    if (code == 0)
        return { -1, -1, -1 };
    return { static_cast<int>(code & 15) - 1, static_cast<int>(code >> 4), -1 };
}

// The id names only the parent, so the item's own number is the parent's first child or first
// position plus the row. The index must be valid and belong to the present arrangement, since
// group numbers change with it.
GridRowModel::Node GridRowModel::nodeOf(const QModelIndex &index) const
{
    const Node parent = decodeParent(index.internalId());
    const int row = index.row();
    const int levels = m_arrangement.levelCount();
    if (parent.level < 0)
        return levels > 0 ? Node { 0, row, -1 } : Node { -1, -1, row };
    // Above the innermost level the children are groups; at the innermost level they are data
    // rows.
    if (parent.level + 1 < levels)
        return { parent.level + 1, m_arrangement.firstChild(parent.level, parent.group) + row, -1 };
    return { -1, -1, m_arrangement.groupBegin(parent.level, parent.group) + row };
}

QModelIndex GridRowModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() asks rowCount(), which is 0 for a data row, so a parent that gets past this line
    // is a group with a level to encode.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, quintptr(0));
    const Node p = nodeOf(parent);
    return createIndex(row, column, encode(p.level, p.group));
}

QModelIndex GridRowModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    const Node p = decodeParent(child.internalId());
    return p.level < 0 ? QModelIndex() : indexOfGroup(p.level, p.group);
}

QModelIndex GridRowModel::sibling(int row, int column, const QModelIndex &index) const
{
    return QAbstractItemModel::sibling(row, column, index);
}

int GridRowModel::rowCount(const QModelIndex &parent) const
{
    const int levels = m_arrangement.levelCount();
    if (!parent.isValid())
        return levels > 0 ? m_arrangement.groupCount(0) : m_arrangement.rowCount();
    // By Qt's convention only the first column has children, so the other cells of a group row
    // report none.
    if (parent.column() > 0)
        return 0;
    const Node n = nodeOf(parent);
    if (n.level < 0)
        return 0;
    if (n.level + 1 < levels)
        return m_arrangement.childEnd(n.level, n.group)
            - m_arrangement.firstChild(n.level, n.group);
    return m_arrangement.groupEnd(n.level, n.group) - m_arrangement.groupBegin(n.level, n.group);
}

// A group is as wide as the source, both for the data rows below it and for the sums in its own
// row; a data row has no children and so no columns.
int GridRowModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid() && !isGroupRow(parent))
        return 0;
    return m_source->columnCount();
}

bool GridRowModel::hasChildren(const QModelIndex &parent) const
{
    // Answered from this model's own counts, because a group has no source index to ask with.
    return rowCount(parent) > 0 && columnCount(parent) > 0;
}

// Data rows pass each role on to the source except GroupRowRole, while group rows answer from the
// arrangement and the sums.
QVariant GridRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node n = nodeOf(index);
    if (n.level < 0) {
        if (role == GroupRowRole)
            return false;
        const int row = m_arrangement.sourceRow(n.position);
        return m_source->data(m_source->index(row, index.column()), role);
    }
    const int column = groupColumn(n.level);
    const int count
        = m_arrangement.groupEnd(n.level, n.group) - m_arrangement.groupBegin(n.level, n.group);
    switch (role) {
    case GroupRowRole:
        return true;
    case GroupColumnRole:
        return column;
    case GroupCountRole:
        return count;
    case GroupLevelRole:
        return n.level;
    case GroupExpandedRole:
        return m_arrangement.isExpanded(n.level, n.group);
    case Qt::DisplayRole:
        if (index.column() == 0) {
            // The rows of a group share its value, so the first one can supply the caption. For a
            // column headed City, the value Lisboa and 3 rows, it reads "City : Lisboa (3)".
            const int row = m_arrangement.sourceRow(m_arrangement.groupBegin(n.level, n.group));
            const QString caption = m_source->headerData(column, Qt::Horizontal).toString();
            const QString value = m_source->data(m_source->index(row, column)).toString();
            return QStringLiteral("%1 : %2 (%3)")
                .arg(caption, value.isEmpty() ? emptyGroupText() : value)
                .arg(count);
        }
        // Outside column 0 the display text of a group row is its sum. The edit and alignment
        // roles go to the sum rule in every column, the first included.
        [[fallthrough]];
    case Qt::EditRole:
    case Qt::TextAlignmentRole:
        if (m_sumsStale)
            sumRows();
        // This test must come before sumsOf(), which needs a rule and at least one sum.
        if (!m_sumRule || m_sumCount == 0)
            return QVariant();
        return m_sumRule->sumData(index.column(), sumsOf(n.level, n.group), role);
    default:
        return QVariant();
    }
}

QMap<int, QVariant> GridRowModel::itemData(const QModelIndex &index) const
{
    // Collects the standard roles through data(), so group rows answer for themselves; Qt stops
    // below Qt::UserRole, so the group roles are not among them.
    return QAbstractItemModel::itemData(index);
}

QVariant GridRowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        // Qt's ascending order has the value 0, so an unsorted section answers with an invalid
        // variant rather than a number that would read as sorted.
        if (role == HeaderSortRole)
            return section == m_sortColumn ? QVariant(int(m_sortOrder)) : QVariant();
        if (role == HeaderFilterRole)
            return isFiltered(section);
    }
    return m_source->headerData(section, orientation, role);
}

Qt::ItemFlags GridRowModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (isGroupRow(index))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The last flag tells views that they need not ask a data row for children.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndex GridRowModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid())
        return QModelIndex();
    const Node n = nodeOf(proxyIndex);
    // A group stands for many source rows, so it maps to none; sourceRowOf() gives its first row
    // where one is wanted.
    if (n.level >= 0)
        return QModelIndex();
    return m_source->index(m_arrangement.sourceRow(n.position), proxyIndex.column());
}

QModelIndex GridRowModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return QModelIndex();
    // A source row that the filters hide comes back as an invalid index.
    return indexOfSourceRow(sourceIndex.row(), sourceIndex.column());
}

} // namespace Sobrela
