/*
 * Presents the rows of a query as a flat table, some columns read from fields and others computed
 * from the row's amounts. The constructor ties each column to a field; each time the query opens
 * or closes, findResultColumns looks up where those fields lie in the new result. Views read
 * through data(), which formats values or gives them typed for sorting, while the grid reads the
 * same cells through the typed accessors. Both paths take computed values from computedAt, so they
 * agree on what is empty.
 */
#include "ItemListModel.h"

#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"

#include "core/search/ItemRow.h"
#include "gridmodel/GridRowModel.h"
#include <algorithm>

namespace Sobrela {

const std::vector<ItemListModel::Column> &ItemListModel::gridColumns()
{
    // Captions are decoded as UTF-8 and field names as Latin-1, so accents belong in captions
    // only. Entries without a fourth value are read columns, as computed defaults to None.
    static const std::vector<Column> columns = {
        { "PEDIDO", "numped", 65 },
        { "DATA", "dtpedido", 0 },
        { "TABELA", "tabela", 116 },
        { "PRAZO", "prazo", 85 },
        { "PREÇO ORIG.", "preco", 79 },
        { "% ACR.", "acrescimo", 58 },
        { "CLIENTE", "cliente", 233 },
        { "CÓDIGO", "codprod", 0 },
        { "DESCRIÇÃO", "descricao", 295 },
        { "QTDE", "qt", 75 },
        { "P.TABELA", "ptabela", 94 },
        { "PREÇO", "punit", 80 },
        { "SOBRELA", "SOBRELA", 87 },
        { "VENDA", "", 94, Computed::Sales },
        { "SOBRELA % DA TABELA", "", 87, Computed::SobrelaOfTable },
        { "SOBRELA % DA VENDA", "", 87, Computed::SobrelaOfSales },
    };
    return columns;
}

std::vector<ItemListModel::Column> ItemListModel::resultColumns()
{
    std::vector<Column> columns;
    // A Column holds bare pointers, so the caption text must live as long as a model that uses it.
    for (const ItemRow::Column &c : ItemRow::columns())
        columns.push_back({ c.name, c.name, 0 });
    for (const Column &c : gridColumns()) {
        if (c.computed != Computed::None)
            columns.push_back(c);
    }
    return columns;
}

ItemListModel::ItemListModel(SqlQuery *items, QObject *parent)
    : ItemListModel(items, gridColumns(), parent)
{ }

ItemListModel::ItemListModel(SqlQuery *items, const std::vector<Column> &columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_items(items)
    , m_columns(columns)
    , m_sumRule(*this)
{
    for (const Column &c : m_columns) {
        const QString name = QString::fromLatin1(c.field);
        int index = -1;
        // Adds one entry per column to both m_fields and m_fieldIndexes, so that a column number
        // indexes them and m_columns alike. Names are compared without regard to case, and the
        // first match ends the search.
        if (c.computed == Computed::None) {
            m_fields.push_back(items->fieldByName(name));
            for (int i = 0; i < items->fieldCount() && index < 0; ++i) {
                if (items->fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0)
                    index = i;
            }
        } else {
            // A null field holds the place of a computed column; without it, the fields after it
            // would shift.
            m_fields.emplace_back();
        }
        m_fieldIndexes.push_back(index);
    }
    // The query may be open already, in which case no signal would come to fill in the positions.
    findResultColumns();
    // The reset stays open between the two signals, so rowsAboutToChange must be followed by
    // activeChanged. The positions are found again before endResetModel, because views read the
    // model anew as soon as the reset ends.
    connect(items, &SqlQuery::rowsAboutToChange, this, &ItemListModel::beginResetModel);
    connect(items, &SqlQuery::activeChanged, this, [this] {
        findResultColumns();
        endResetModel();
    });
}

// Searches the query's fields, not the model's columns, so computed columns work even when qt or
// punit has no column of its own. Gives -1 if the query has no such field.
int ItemListModel::amountColumn(const char *field) const
{
    const QString name = QString::fromLatin1(field);
    for (int i = 0; i < m_items->fieldCount(); ++i) {
        if (m_items->fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return m_items->fieldDef(i).column;
    }
    return -1;
}

void ItemListModel::findResultColumns()
{
    // Everything goes back to -1 first, so a closed query leaves no position from the previous
    // result behind.
    m_resultColumns.assign(m_fieldIndexes.size(), -1);
    m_qt = m_punit = m_ptabela = m_sobrela = -1;
    if (!m_items->isActive())
        return;
    for (size_t c = 0; c < m_fieldIndexes.size(); ++c) {
        if (m_fieldIndexes[c] >= 0)
            m_resultColumns[c] = m_items->fieldDef(m_fieldIndexes[c]).column;
    }
    m_qt = amountColumn("qt");
    m_punit = amountColumn("punit");
    m_ptabela = amountColumn("ptabela");
    m_sobrela = amountColumn("SOBRELA");
}

ItemListModel::Amounts ItemListModel::amountsAt(int row) const
{
    Amounts a;
    // Without a quantity column, as when the query is closed, the result is not touched and the
    // amounts stay 0.
    if (m_qt < 0)
        return a;
    const ResultSet &r = m_items->result();
    const auto read = [&r, row](int column) -> long double {
        return column >= 0 && !r.isNull(row, column) ? r.doubleAt(row, column) : 0.0;
    };
    a.quantity = read(m_qt);
    a.price = read(m_punit);
    a.tablePrice = read(m_ptabela);
    a.sobrela = read(m_sobrela);
    // Null was read as 0 above, so this one test covers both.
    a.hasTablePrice = a.tablePrice != 0;
    return a;
}

// Works in long double and narrows only the final value. With qt 10, punit 12, ptabela 10 and
// SOBRELA 20, the sales are 120, the share of the table is 20 * 100 / 100 = 20 and the share of
// the sales 20 * 100 / 120, about 16.67.
std::optional<double> ItemListModel::computedAt(int row, Computed computed) const
{
    if (m_qt < 0)
        return std::nullopt;
    const ResultSet &r = m_items->result();
    // amountsAt turns nulls into 0, so nulls have to be asked for separately to tell an empty cell
    // from a true zero.
    const auto isNull = [&r, row](int column) { return column < 0 || r.isNull(row, column); };
    const Amounts a = amountsAt(row);
    switch (computed) {
    case Computed::Sales:
        // Only null empties this column; a quantity of 0 gives sales of 0.
        if (isNull(m_qt) || isNull(m_punit))
            return std::nullopt;
        return static_cast<double>(a.quantity * a.price);
    case Computed::SobrelaOfTable: {
        const long double table = a.quantity * a.tablePrice;
        // A null quantity or table price makes the product 0, so this test catches them along with
        // real zeros and avoids the division.
        if (isNull(m_sobrela) || table == 0)
            return std::nullopt;
        return static_cast<double>(a.sobrela * 100 / table);
    }
    case Computed::SobrelaOfSales: {
        const long double sales = a.quantity * a.price;
        if (isNull(m_sobrela) || sales == 0)
            return std::nullopt;
        return static_cast<double>(a.sobrela * 100 / sales);
    }
    case Computed::None:
        break;
    }
    return std::nullopt;
}

DisplayFormat::Pattern ItemListModel::patternOf(int column) const
{
    switch (this->column(column).computed) {
    case Computed::None:
        return fieldOf(column).pattern();
    case Computed::Sales:
        return DisplayFormat::Pattern::Amount;
    case Computed::SobrelaOfTable:
    case Computed::SobrelaOfSales:
        break;
    }
    // Reached by the two ratio columns, whose values computedAt has already multiplied by 100.
    return DisplayFormat::Pattern::Percent;
}

SqlField ItemListModel::fieldOf(int column) const
{
    return m_fields[static_cast<size_t>(column)];
}

const ResultSet &ItemListModel::result() const
{
    return m_items->result();
}

int ItemListModel::typedRowCount() const
{
    return m_items->isActive() ? m_items->result().rowCount() : 0;
}

// The answer depends on the open result: while the query is closed, the columns are Empty, and a
// read column whose field was not found stays Empty after opening too.
GridRows::Kind ItemListModel::kind(int column) const
{
    if (this->column(column).computed != Computed::None)
        return m_qt < 0 ? Kind::Empty : Kind::Float;
    const int c = resultColumn(column);
    if (c < 0)
        return Kind::Empty;
    switch (m_items->result().columnType(c)) {
    case FieldType::Integer:
        return Kind::Integer;
    case FieldType::LargeInt:
        return Kind::LargeInt;
    case FieldType::Float:
        return Kind::Float;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::String:
        return Kind::Text;
    case FieldType::Unknown:
        break;
    }
    return Kind::Empty;
}

bool ItemListModel::isNull(int row, int column) const
{
    const Computed computed = this->column(column).computed;
    // A computed cell counts as null when it has no value, so a row with table price 0 is null in
    // the column for the share of the table.
    if (computed != Computed::None)
        return !computedAt(row, computed);
    const int c = resultColumn(column);
    return c < 0 || m_items->result().isNull(row, c);
}

// Meant for read columns of an open query, since a computed column has no result column to look
// at. Dates come as 32-bit and date-times as 64-bit integers; types that are neither integers nor
// dates give 0.
qint64 ItemListModel::integerAt(int row, int column) const
{
    const int c = resultColumn(column);
    const ResultSet &r = m_items->result();
    switch (r.columnType(c)) {
    case FieldType::Integer:
    case FieldType::Date:
        return r.int32At(row, c);
    case FieldType::LargeInt:
    case FieldType::DateTime:
        return r.int64At(row, c);
    default:
        return 0;
    }
}

double ItemListModel::doubleAt(int row, int column) const
{
    const Computed computed = this->column(column).computed;
    // A missing value reads as 0.0 here, so only isNull can tell it from a computed zero.
    if (computed != Computed::None)
        return computedAt(row, computed).value_or(0.0);
    return m_items->result().doubleAt(row, resultColumn(column));
}

QByteArray ItemListModel::textBytesAt(int row, int column) const
{
    return m_items->result().textBytesAt(row, resultColumn(column));
}

QString ItemListModel::textAt(int row, int column) const
{
    return m_items->result().textAt(row, resultColumn(column));
}

void ItemListModel::textViews(int column, int firstRow, int count, std::string_view *out) const
{
    const int c = resultColumn(column);
    // A column with no data still fills all count entries, so the caller never reads unset views.
    if (c < 0)
        std::fill(out, out + count, std::string_view());
    else
        m_items->result().textViews(c, firstRow, count, out);
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a flat table have no children.
    return parent.isValid() ? 0 : m_items->recordCount();
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const Computed computed = column(index.column()).computed;
    if (computed != Computed::None) {
        const std::optional<double> value = computedAt(row, computed);
        switch (role) {
        case Qt::DisplayRole:
            return value ? DisplayFormat::apply(patternOf(index.column()), *value) : QString();
        case SortRole:
            // An invalid QVariant marks the missing value, as it does for null fields below; a 0
            // would sort among the real numbers.
            return value ? QVariant(*value) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }
    const SqlField &f = m_fields[static_cast<size_t>(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        return f.displayTextAt(row);
    case SortRole:
        if (f.isNullAt(row))
            return QVariant();
        // Both integer types go through largeIntAt and both date types through dateAt, so a
        // column's sort values share one type.
        switch (f.dataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            return f.largeIntAt(row);
        case FieldType::Float:
            return f.floatAt(row);
        case FieldType::Date:
        case FieldType::DateTime:
            return f.dateAt(row);
        default:
            return f.stringAt(row);
        }
    case Qt::TextAlignmentRole:
        switch (f.dataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        // Text and dates align left.
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which keeps column() from being
    // called with a bad index.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const Column &c = column(section);
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromUtf8(c.caption);
    case GridRowModel::HeaderHiddenByDefaultRole:
        // Answers for read columns too, with false, so only the computed ones start hidden.
        return c.computed != Computed::None;
    case Qt::ToolTipRole:
        switch (c.computed) {
        case Computed::Sales:
            return tr("VENDA: quantidade × preço unitário (qt × punit).");
        case Computed::SobrelaOfTable:
            return tr(
                "SOBRELA % DA TABELA: sobrela ÷ (qt × preço de tabela). Vazio onde o preço de "
                "tabela é 0 ou nulo. Nos grupos e no total, calculado das somas.");
        case Computed::SobrelaOfSales:
            return tr(
                "SOBRELA % DA VENDA: sobrela ÷ (qt × preço unitário), a parte da venda acima da "
                "tabela. Nos grupos e no total, calculado das somas.");
        case Computed::None:
            break;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

} // namespace Sobrela
