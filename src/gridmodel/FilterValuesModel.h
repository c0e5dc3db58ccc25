#pragma once

#include "GridRowModel.h"

#include <QAbstractListModel>

#include <vector>

namespace Sobrela {

// The checklist of a column's filter drop-down: "(Select All)" first, whose
// check state is that of all values together (ticking it ticks all, clearing
// it clears all), then the column's distinct values with their ticks.
class FilterValuesModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit FilterValuesModel(
        std::vector<GridRowModel::FilterChoice> choices, QObject *parent = nullptr);

    static QString selectAllText();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Flips the tick of a row, as a click on it does.
    void toggle(int row);
    bool allTicked() const { return m_ticked == m_choices.size(); }
    // The filter the ticks make; call only when not allTicked().
    ColumnFilter filter() const;

private:
    void setTicked(size_t choice, bool ticked);

    std::vector<GridRowModel::FilterChoice> m_choices;
    size_t m_ticked = 0;
};

} // namespace Sobrela
