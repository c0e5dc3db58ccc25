#pragma once

#include "SalesSummary.h"

#include <QAbstractTableModel>

namespace Sobrela {

// A summary as a table model: one row per line in the salesperson list's
// order, then the total line. SortRole gives the typed value (numbers as
// numbers) so that views sort by value rather than by text; TotalRole marks
// the total line, and CodeRole gives a line's salesperson code.
class SalesSummaryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;
    static constexpr int TotalRole = Qt::UserRole + 2;
    static constexpr int CodeRole = Qt::UserRole + 3;

    explicit SalesSummaryModel(QObject *parent = nullptr);

    const SalesSummary &summary() const { return m_summary; }
    void setSummary(SalesSummary summary);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    bool isTotal(int row) const { return row == static_cast<int>(m_summary.lines().size()); }

    SalesSummary m_summary;
};

} // namespace Sobrela
