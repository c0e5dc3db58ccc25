#pragma once

#include "core/data/SqlField.h"
#include "core/money/DisplayFormat.h"
#include "core/search/ItemSumRule.h"
#include "gridmodel/GridRows.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

namespace Sobrela {

class ResultSet;
class SqlQuery;

// The item result set as a table model with the grid's thirteen columns and
// three computed ones (hidden until chosen), in the result set's own order.
// Display texts come from the fields' display patterns; the typed values
// behind them are the grid's rows. SortRole gives the typed value (numbers as
// numbers, dates as dates) so that views sort by value rather than by text.
// Nulls show as empty cells and sort first.
class ItemListModel : public QAbstractTableModel, public GridRows
{
    Q_OBJECT
public:
    static constexpr int SortRole = Qt::UserRole + 1;

    // Columns worked out from the row's amounts rather than read.
    enum class Computed {
        None,
        Sales, // qt x punit
        SobrelaOfTable, // sobrela / (qt x ptabela), in percent
        SobrelaOfSales, // sobrela / (qt x punit), in percent
    };
    struct Column
    {
        const char *caption;
        const char *field; // empty for a computed column
        int width; // pixels at 96 dpi; 0 for the default width
        Computed computed = Computed::None;
    };
    // The grid's columns: the thirteen read ones, then the computed ones.
    static const std::vector<Column> &gridColumns();
    // Every field of the result under its own name, then the computed columns.
    static std::vector<Column> resultColumns();

    explicit ItemListModel(SqlQuery *items, QObject *parent = nullptr);
    ItemListModel(SqlQuery *items, const std::vector<Column> &columns, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    SqlQuery *items() const { return m_items; }
    const Column &column(int column) const { return m_columns[static_cast<size_t>(column)]; }
    SqlField fieldOf(int column) const;
    // How a column's numbers show.
    DisplayFormat::Pattern patternOf(int column) const;
    const ResultSet &result() const;
    // The result column of a grid column, -1 while the query is closed or
    // for a computed column.
    int resultColumn(int column) const { return m_resultColumns[static_cast<size_t>(column)]; }

    // The amounts of a row, as the sums take them (null as 0), and the
    // computed columns' values (none where the divisor is 0 or null).
    struct Amounts
    {
        long double quantity = 0;
        long double price = 0;
        long double tablePrice = 0;
        long double sobrela = 0;
        bool hasTablePrice = false; // not null, not 0
    };
    Amounts amountsAt(int row) const;
    std::optional<double> computedAt(int row, Computed computed) const;

    // GridRows: the typed values behind the cells, for sorting, grouping and
    // filtering by value.
    int typedRowCount() const override;
    Kind kind(int column) const override;
    bool isNull(int row, int column) const override;
    qint64 integerAt(int row, int column) const override;
    double doubleAt(int row, int column) const override;
    QByteArray textBytesAt(int row, int column) const override;
    QString textAt(int row, int column) const override;
    void textViews(int column, int firstRow, int count, std::string_view *out) const override;
    const GridSumRule *sumRule() const override { return &m_sumRule; }

private:
    void findResultColumns();
    int amountColumn(const char *field) const;

    SqlQuery *m_items;
    std::vector<Column> m_columns;
    std::vector<SqlField> m_fields; // null fields for computed columns
    std::vector<int> m_fieldIndexes; // the query's field behind each column, or -1
    std::vector<int> m_resultColumns; // the result's column behind each column, or -1
    int m_qt = -1; // result columns of the amounts, -1 while closed
    int m_punit = -1;
    int m_ptabela = -1;
    int m_sobrela = -1;
    ItemSumRule m_sumRule;
};

} // namespace Sobrela
