/*
 * Orders the summary's rows for a view by their typed values while pinning the total to the
 * bottom. lessThan settles the total first, then empty cells, then compares by the type found in
 * the cell, and lineOrder reads the resulting order back as source rows.
 */
#include "SalesSummarySortModel.h"

#include "SalesSummaryModel.h"

#include <QCollator>

namespace Sobrela {

SalesSummarySortModel::SalesSummarySortModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    setSortRole(SalesSummaryModel::SortRole);
    // Rows are sorted again only on an explicit sort, not whenever the source's data changes.
    setDynamicSortFilter(false);
}

std::vector<int> SalesSummarySortModel::lineOrder() const
{
    std::vector<int> order;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex i = index(row, 0);
        // With source rows shown as 2, 0, 1 and then the total, the result is 2, 0, 1.
        if (!i.data(SalesSummaryModel::TotalRole).toBool())
            order.push_back(mapToSource(i).row());
    }
    return order;
}

bool SalesSummarySortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // The view asks for "right before left" when descending: the total is
    // the greatest ascending and the least descending, so it stays last.
    const bool descending = sortOrder() == Qt::DescendingOrder;
    if (left.data(SalesSummaryModel::TotalRole).toBool())
        return descending;
    if (right.data(SalesSummaryModel::TotalRole).toBool())
        return !descending;
    const QVariant a = left.data(sortRole());
    const QVariant b = right.data(sortRole());
    // Two empty cells compare as equal, with neither less than the other, as a consistent sort
    // requires.
    if (!a.isValid() || !b.isValid())
        return !a.isValid() && b.isValid();
    if (a.typeId() == QMetaType::QString) {
        QCollator byName;
        byName.setCaseSensitivity(Qt::CaseInsensitive);
        return byName.compare(a.toString(), b.toString()) < 0;
    }
    if (a.typeId() == QMetaType::LongLong)
        return a.toLongLong() < b.toLongLong();
    return a.toDouble() < b.toDouble();
}

} // namespace Sobrela
