/*
 * Keeps the ticks of one column's filter list and turns them into a ColumnFilter. Row 0 stands for
 * all choices together, and choice i sits at row i + 1. Reading, ticking and building the filter
 * share one list, while m_ticked counts its allowed entries, so that the state of row 0 needs no
 * scan.
 */
#include "FilterValuesModel.h"

namespace Sobrela {

FilterValuesModel::FilterValuesModel(
    std::vector<GridRowModel::FilterChoice> choices, QObject *parent)
    : QAbstractListModel(parent)
    , m_choices(std::move(choices))
{
    for (const GridRowModel::FilterChoice &c : m_choices)
        m_ticked += c.allowed ? 1 : 0;
}

QString FilterValuesModel::selectAllText()
{
    return QStringLiteral("(Select All)");
}

int FilterValuesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_choices.size()) + 1;
}

QVariant FilterValuesModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int row = index.row();
    if (row == 0) {
        if (role == Qt::DisplayRole)
            return selectAllText();
        if (role == Qt::CheckStateRole) {
            if (allTicked())
                return Qt::Checked;
            // With 3 choices, a count of 0 is unchecked and 1 or 2 is partial. A count of 3 has
            // returned above, and so has an empty list, where 0 equals 0.
            return m_ticked == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
        }
        return QVariant();
    }
    const GridRowModel::FilterChoice &c = m_choices[static_cast<size_t>(row - 1)];
    if (role == Qt::DisplayRole)
        return c.text;
    if (role == Qt::CheckStateRole)
        return c.allowed ? Qt::Checked : Qt::Unchecked;
    return QVariant();
}

bool FilterValuesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const bool ticked = value.toInt() != Qt::Unchecked;
    if (index.row() == 0) {
        for (size_t i = 0; i < m_choices.size(); ++i)
            setTicked(i, ticked);
        Q_EMIT dataChanged(this->index(0), this->index(rowCount() - 1), { Qt::CheckStateRole });
    } else {
        setTicked(static_cast<size_t>(index.row() - 1), ticked);
        // Row 0 is announced too, since a single tick can change the state of the whole.
        Q_EMIT dataChanged(this->index(0), this->index(0), { Qt::CheckStateRole });
        Q_EMIT dataChanged(index, index, { Qt::CheckStateRole });
    }
    return true;
}

// A partially checked row 0 does not count as ticked, so toggling it ticks every choice and
// toggling it again clears them.
void FilterValuesModel::toggle(int row)
{
    const QModelIndex i = index(row);
    const bool ticked = data(i, Qt::CheckStateRole).toInt() == Qt::Checked;
    setData(i, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void FilterValuesModel::setTicked(size_t choice, bool ticked)
{
    GridRowModel::FilterChoice &c = m_choices[choice];
    if (c.allowed == ticked)
        return;
    c.allowed = ticked;
    // Adding size_t(-1) wraps round and subtracts one. The early return above keeps the count
    // exact when a tick is set to what it already was.
    m_ticked += ticked ? 1 : size_t(-1);
}

Qt::ItemFlags FilterValuesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Ticks change by toggle(), on a click anywhere on the line; a view left
    // to tick the box itself would tick it twice.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

ColumnFilter FilterValuesModel::filter() const
{
    ColumnFilter f;
    for (const GridRowModel::FilterChoice &c : m_choices) {
        if (c.allowed)
            f.allow(c.value);
    }
    return f;
}

} // namespace Sobrela
