#pragma once

#include <QSortFilterProxyModel>

namespace Sobrela {

// Sorts a summary's lines by the typed value of a column (numbers as
// numbers, names in the locale's alphabetical order, empty cells first),
// keeping the total line last in either direction; equal values keep the
// salesperson list's order. Unsorted (column -1) it shows the list's order.
class SalesSummarySortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SalesSummarySortModel(QObject *parent = nullptr);

    // The source rows of the lines in the order shown, the total left out.
    std::vector<int> lineOrder() const;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};

} // namespace Sobrela
