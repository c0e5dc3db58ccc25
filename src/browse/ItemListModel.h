#pragma once

#include "data/SqlField.h"

#include <QAbstractTableModel>

#include <vector>

class ResultSet;
class SqlQuery;

// The item result set as a table model with the grid's thirteen columns, in
// the result set's own order. Display texts come from the fields' display
// patterns; SortRole gives the typed value (numbers as numbers, dates as
// dates) so that views sort by value rather than by text. Nulls show as
// empty cells and sort first.
class ItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;

    struct Column
    {
        const char *caption;
        const char *field;
        int width; // pixels at 96 dpi; 0 for the default width
    };
    static const std::vector<Column> &gridColumns();

    explicit ItemListModel(SqlQuery *items, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    SqlQuery *items() const { return m_items; }
    SqlField fieldOf(int column) const;
    // The typed rows behind the cells, for sorting, grouping and filtering
    // by value: the result column of a grid column, -1 while the query is closed.
    const ResultSet &result() const;
    int resultColumn(int column) const;

private:
    SqlQuery *m_items;
    std::vector<SqlField> m_fields;
    std::vector<int> m_fieldIndexes; // the query's field behind each column
};
