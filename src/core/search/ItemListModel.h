#pragma once

#include "core/data/SqlField.h"
#include "grid/model/GridRows.h"

#include <QAbstractTableModel>

#include <vector>

namespace Sobrela {

class ResultSet;
class SqlQuery;

// The item result set as a table model with the grid's thirteen columns, in
// the result set's own order. Display texts come from the fields' display
// patterns; the typed values behind them are the grid's rows. SortRole gives the typed value
// (numbers as numbers, dates as dates) so that views sort by value rather than by text. Nulls show
// as empty cells and sort first.
class ItemListModel : public QAbstractTableModel, public GridRows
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
    // The result column of a grid column, -1 while the query is closed.
    const ResultSet &result() const;
    int resultColumn(int column) const { return m_resultColumns[static_cast<size_t>(column)]; }

    // GridRows: the typed values behind the cells, for sorting, grouping and
    // filtering by value.
    int typedRowCount() const override;
    Kind kind(int column) const override;
    bool isNull(int row, int column) const override;
    qint64 integerAt(int row, int column) const override;
    double doubleAt(int row, int column) const override;
    QByteArray textBytesAt(int row, int column) const override;
    QString textAt(int row, int column) const override;

private:
    void findResultColumns();

    SqlQuery *m_items;
    std::vector<SqlField> m_fields;
    std::vector<int> m_fieldIndexes; // the query's field behind each column
    std::vector<int> m_resultColumns; // the result's column behind each column, or -1
};

} // namespace Sobrela
