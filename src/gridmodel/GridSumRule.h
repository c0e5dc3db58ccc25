#pragma once

#include <QtGlobal>
#include <QVariant>

namespace Sobrela {

// How a grid sums its rows for the group rows and the summary row: the
// amounts a row adds, the addition itself (the owner's rounding) and what a
// set of sums shows under each column. The grid only keeps the sums, as
// whole counts of the owner's unit, and asks the rule what to show.
class GridSumRule
{
public:
    virtual ~GridSumRule() = default;

    // Sums kept per group.
    virtual int sumCount() const = 0;
    // Adds the row's amounts to every one of `blockCount` blocks of sums
    // (sumCount() each): one read of the row serves every level it is in.
    virtual void addRow(int row, qint64 *const *blocks, int blockCount) const = 0;
    // What a group or summary row shows under a column: DisplayRole its
    // text, EditRole its number, TextAlignmentRole its alignment; null for a
    // column that shows no sum or where the sums give no value.
    virtual QVariant sumData(int column, const qint64 *sums, int role) const = 0;

protected:
    GridSumRule() = default;
    GridSumRule(const GridSumRule &) = default;
    GridSumRule &operator=(const GridSumRule &) = default;
};

} // namespace Sobrela
