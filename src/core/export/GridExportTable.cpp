/*
 * Flattens the grid's arrangement of groups and rows into a plain list of lines, built once in the
 * constructor. A line holds only indexes: a level of 0 or more with a group number, -1 with a row
 * position, or -2 for the total. The queries turn those indexes back into values by asking the two
 * models at each call. The models are held by reference, so they must outlive this object, and a
 * new sort or filter would leave the stored indexes pointing at other rows.
 */
#include "GridExportTable.h"

#include "core/search/ItemListModel.h"
#include "gridmodel/GridRowModel.h"

#include <QCoreApplication>

namespace Sobrela {

GridExportTable::GridExportTable(
    const GridRowModel &rows, const ItemListModel &items, const std::vector<int> &columns)
    : m_rows(rows)
    , m_items(items)
    , m_sourceColumns(columns)
{
    for (int c : columns) {
        Column column;
        column.caption = items.headerData(c, Qt::Horizontal).toString();
        const ItemListModel::Column &def = items.column(c);
        // A null or an empty field name both fall back to the caption, so the column still has a
        // key.
        column.key = def.field && *def.field ? QString::fromLatin1(def.field) : column.caption;
        column.pattern = items.patternOf(c);
        // These cases must agree with those in cell(): a column declared Number or Date here gives
        // cells of that kind there.
        switch (items.kind(c)) {
        case GridRows::Kind::Integer:
        case GridRows::Kind::LargeInt:
            column.type = Type::Number;
            column.whole = true;
            break;
        case GridRows::Kind::Float:
            column.type = Type::Number;
            break;
        case GridRows::Kind::Date:
            column.type = Type::Date;
            break;
        // The default type, Text, stands: a date with a time is exported as the text the grid
        // shows.
        case GridRows::Kind::DateTime:
        case GridRows::Kind::Text:
        case GridRows::Kind::Empty:
            break;
        }
        m_columns.push_back(column);
    }
    // Every group open: an export holds all the rows the filters let through.
    const RowArrangement &a = rows.arrangement();
    // Group ranges leave out their end, so this covers the outermost groups 0 to groupCount(0) -
    // 1, and the recursion adds what is inside them.
    if (a.levelCount() > 0) {
        addGroups(0, 0, a.groupCount(0));
    } else {
        m_lines.reserve(static_cast<size_t>(a.rowCount()));
        for (int position = 0; position < a.rowCount(); ++position)
            m_lines.push_back({ -1, -1, position });
    }
    if (rows.hasSums())
        m_lines.push_back({ -2, -1, -1 });
    // Group and total lines carry their caption in the first column that
    // shows no sum, so that no sum gives way to it.
    for (size_t i = 0; i < m_sourceColumns.size(); ++i) {
        // A valid alignment is the sign that the column shows a sum. If no column passes the test,
        // the index keeps its default of 0.
        if (!rows.summaryData(m_sourceColumns[i], Qt::TextAlignmentRole).isValid()) {
            m_captionColumn = static_cast<int>(i);
            break;
        }
    }
}

// Adds the groups from first up to, not including, end, depth first, so that a group's line comes
// before what it holds. With two levels, where outer group 0 has children 0 and 1, the lines are
// {0, 0}, {1, 0}, its rows, {1, 1}, its rows.
void GridExportTable::addGroups(int level, int first, int end)
{
    const RowArrangement &a = m_rows.arrangement();
    const bool innermost = level + 1 == a.levelCount();
    for (int group = first; group < end; ++group) {
        m_lines.push_back({ level, group, -1 });
        if (innermost) {
            for (int p = a.groupBegin(level, group); p < a.groupEnd(level, group); ++p)
                m_lines.push_back({ -1, -1, p });
        } else {
            // Children are numbered across their whole level, not from 0 within the parent, hence
            // the range asked of the arrangement.
            addGroups(level + 1, a.firstChild(level, group), a.childEnd(level, group));
        }
    }
}

ExportTable::LineKind GridExportTable::lineKind(int line) const
{
    const int level = at(line).level;
    return level >= 0 ? LineKind::Group : level == -1 ? LineKind::Data : LineKind::Total;
}

int GridExportTable::levelCount() const
{
    return m_rows.arrangement().levelCount();
}

int GridExportTable::level(int line) const
{
    const Line &l = at(line);
    if (l.level >= 0)
        return l.level;
    // With two grouping levels the groups are at 0 and 1 and the data rows at 2; without grouping
    // the data rows are at 0, like the total.
    return l.level == -1 ? levelCount() : 0;
}

QString GridExportTable::caption(int line) const
{
    const Line &l = at(line);
    if (l.level >= 0)
        return m_rows.groupIndex(l.level, l.group).data().toString();
    if (l.level == -2)
        return QCoreApplication::translate("GridExportTable", "Total");
    return QString();
}

QString GridExportTable::groupKey(int line) const
{
    const Line &l = at(line);
    if (l.level < 0)
        return QString();
    // This is a column of the items, not a place among the exported columns, so the key is found
    // even when the grouping column is not exported.
    const int column = m_rows.groupLevels()[static_cast<size_t>(l.level)].column;
    const ItemListModel::Column &def = m_items.column(column);
    return def.field && *def.field ? QString::fromLatin1(def.field)
                                   : QString::fromUtf8(def.caption);
}

QString GridExportTable::groupValue(int line) const
{
    const Line &l = at(line);
    if (l.level < 0)
        return QString();
    const int column = m_rows.groupLevels()[static_cast<size_t>(l.level)].column;
    // A group line has no row of its own; the value is read from the source row that the model
    // gives for the group's index.
    const int row = m_rows.sourceRowOf(m_rows.groupIndex(l.level, l.group));
    return m_items.index(row, column).data().toString();
}

int GridExportTable::groupRowCount(int line) const
{
    const Line &l = at(line);
    if (l.level < 0)
        return 0;
    const RowArrangement &a = m_rows.arrangement();
    // Counts row positions, so the lines of nested groups do not add to it: positions 5 up to 8
    // make 3 rows.
    return a.groupEnd(l.level, l.group) - a.groupBegin(l.level, l.group);
}

ExportTable::Cell GridExportTable::cell(int line, int column) const
{
    const Line &l = at(line);
    const int c = m_sourceColumns[static_cast<size_t>(column)];
    Cell result;
    // Tested before anything else, so the caption wins over whatever the model holds in that
    // column. text() checks in the same order, which keeps typed and textual exports alike.
    if (l.level != -1 && column == m_captionColumn) {
        result.kind = Cell::Text;
        result.text = caption(line);
        return result;
    }
    if (l.level != -1) {
        if (c == 0)
            return result; // the caption's place in the grid
        // The edit role gives the sum as a value, where text() takes the formatted display text. A
        // column without a sum stays Empty.
        const QVariant sum = l.level >= 0
            ? m_rows.groupIndex(l.level, l.group).siblingAtColumn(c).data(Qt::EditRole)
            : m_rows.summaryData(c, Qt::EditRole);
        if (sum.isValid()) {
            result.kind = Cell::Number;
            result.number = sum.toDouble();
        }
        return result;
    }
    // A position is a place in the sorted and filtered order; the items are read by source row, so
    // it is translated first.
    const int row = m_rows.arrangement().sourceRow(l.position);
    // Nulls leave here as Empty whatever the column's kind, so a null number is not exported as 0.
    if (m_items.isNull(row, c))
        return result;
    switch (m_items.kind(c)) {
    case GridRows::Kind::Integer:
    case GridRows::Kind::LargeInt:
        result.kind = Cell::Number;
        result.number = static_cast<double>(m_items.integerAt(row, c));
        break;
    case GridRows::Kind::Float:
        result.kind = Cell::Number;
        result.number = m_items.doubleAt(row, c);
        break;
    case GridRows::Kind::Date:
        result.kind = Cell::Date;
        result.julianDay = m_items.integerAt(row, c);
        break;
    case GridRows::Kind::DateTime:
    case GridRows::Kind::Text:
        result.kind = Cell::Text;
        result.text = m_items.index(row, c).data().toString();
        break;
    case GridRows::Kind::Empty:
        break;
    }
    return result;
}

QString GridExportTable::text(int line, int column) const
{
    const Line &l = at(line);
    const int c = m_sourceColumns[static_cast<size_t>(column)];
    if (l.level != -1 && column == m_captionColumn)
        return caption(line);
    if (l.level != -1 && c == 0)
        return QString();
    if (l.level >= 0)
        return m_rows.groupIndex(l.level, l.group).siblingAtColumn(c).data().toString();
    if (l.level == -2)
        return m_rows.summaryData(c).toString();
    return m_items.index(m_rows.arrangement().sourceRow(l.position), c).data().toString();
}

} // namespace Sobrela
