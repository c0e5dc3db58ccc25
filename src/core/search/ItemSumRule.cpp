/*
 * Adds each item row into blocks of running sums and turns a finished block into the cells of a
 * sum row. The sums are kept as whole counts of the money type, so amounts and quantities round
 * alike. Percentages are formed only when a cell is asked for, from the sums in the block.
 */
#include "ItemSumRule.h"

#include "core/money/DisplayFormat.h"
#include "core/money/Money.h"
#include "core/search/ItemListModel.h"

#include <cstring>
#include <optional>

namespace Sobrela {

namespace {

// The sum passes through Money on each addition to take its rounding. In ten-thousandths, a sum of
// 15000 (1.5) plus 0.25 becomes 17500.
void add(qint64 &sum, long double amount)
{
    Money money = Money::fromCount(sum);
    money.addAmount(amount);
    sum = money.count();
}

// Both arguments carry the same scale, which cancels out: 25000 of 200000 (2.5 of 20) gives 12.5.
// The product is formed in floating point because part * 100 could overflow a qint64. A whole of
// zero has no percentage.
std::optional<double> percentOf(qint64 part, qint64 whole)
{
    if (whole == 0)
        return std::nullopt;
    return static_cast<double>(static_cast<long double>(part) * 100 / whole);
}

} // namespace

void ItemSumRule::addRow(int row, qint64 *const *blocks, int blockCount) const
{
    // The row is read and multiplied once, then added to each block given.
    const ItemListModel::Amounts a = m_items.amountsAt(row);
    const long double sales = a.quantity * a.price;
    const long double table = a.quantity * a.tablePrice;
    for (int b = 0; b < blockCount; ++b) {
        qint64 *sums = blocks[b];
        add(sums[Quantity], a.quantity);
        add(sums[Sales], sales);
        add(sums[Sobrela], a.sobrela);
        // A row without a table price stays out of both sides of the percentage. Take one row with
        // qt 2, table price 10 and sobrela 4, and another with sobrela 5 and no table price: the
        // result is 4 of 20, 20%, not 9 of 20.
        if (a.hasTablePrice) {
            add(sums[TableAmount], table);
            add(sums[PricedSobrela], a.sobrela);
        }
    }
}

QVariant ItemSumRule::sumData(int column, const qint64 *sums, int role) const
{
    const ItemListModel::Column &c = m_items.column(column);
    enum class Shown { Nothing, Number, Amount, Percent } shown = Shown::Nothing;
    std::optional<double> value;
    // Computed columns are told apart first. The others go by field name, which may be null, hence
    // the test before each strcmp.
    if (c.computed == ItemListModel::Computed::Sales) {
        shown = Shown::Amount;
        value = static_cast<double>(Money::fromCount(sums[Sales]).toLongDouble());
    } else if (c.computed == ItemListModel::Computed::SobrelaOfTable) {
        shown = Shown::Percent;
        value = percentOf(sums[PricedSobrela], sums[TableAmount]);
    } else if (c.computed == ItemListModel::Computed::SobrelaOfSales) {
        shown = Shown::Percent;
        value = percentOf(sums[Sobrela], sums[Sales]);
    } else if (c.field && std::strcmp(c.field, "qt") == 0) {
        shown = Shown::Number;
        value = static_cast<double>(Money::fromCount(sums[Quantity]).toLongDouble());
    } else if (c.field && std::strcmp(c.field, "SOBRELA") == 0) {
        shown = Shown::Amount;
        value = static_cast<double>(Money::fromCount(sums[Sobrela]).toLongDouble());
    }
    if (shown == Shown::Nothing)
        return QVariant();
    switch (role) {
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::EditRole:
        return value ? QVariant(*value) : QVariant();
    case Qt::DisplayRole:
        if (!value)
            return QString();
        // The amount is formatted from its exact count, not from the double made for editing. Only
        // the sales and sobrela columns get here as amounts.
        if (shown == Shown::Amount) {
            const qint64 count
                = sums[c.computed == ItemListModel::Computed::Sales ? Sales : Sobrela];
            return DisplayFormat::amount(Money::fromCount(count));
        }
        if (shown == Shown::Percent)
            return DisplayFormat::percent(*value);
        return DisplayFormat::general(*value);
    default:
        return QVariant();
    }
}

} // namespace Sobrela
