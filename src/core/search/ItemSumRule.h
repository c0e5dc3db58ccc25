#pragma once

#include "gridmodel/GridSumRule.h"

namespace Sobrela {

class ItemListModel;

// The item grid's sums: QTDE, VENDA (qt x punit) and SOBRELA added with the
// program's money addition (ten-thousandths, ties to even at each addition,
// as the search's own totals), and both percentages worked out from the
// summed amounts, never averaged.
class ItemSumRule : public GridSumRule
{
public:
    enum Sum {
        Quantity,
        Sales,
        Sobrela,
        TableAmount, // qt x ptabela, over the rows with a table price
        PricedSobrela, // sobrela over the same rows
        SumCount
    };

    explicit ItemSumRule(const ItemListModel &items)
        : m_items(items)
    { }

    int sumCount() const override { return SumCount; }
    void addRow(int row, qint64 *const *blocks, int blockCount) const override;
    QVariant sumData(int column, const qint64 *sums, int role) const override;

private:
    const ItemListModel &m_items;
};

} // namespace Sobrela
