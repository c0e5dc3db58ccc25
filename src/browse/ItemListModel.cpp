/*
 * Presents the item query as a read-only table that keeps no rows of its own. The constructor
 * looks up, once, a field object and a field position for each grid column; data() formats or
 * types cells through the field objects, while resultColumn() turns a position into a column of
 * the raw result. The query's change signals are forwarded as a model reset, so views reread after
 * the rows change.
 */
#include "ItemListModel.h"

#include "data/SqlQuery.h"

const std::vector<ItemListModel::Column> &ItemListModel::gridColumns()
{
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
    };
    return columns;
}

ItemListModel::ItemListModel(SqlQuery *items, QObject *parent)
    : QAbstractTableModel(parent)
    , m_items(items)
{
    // Both lookups go by name, so the query's fields have to be declared before the model is
    // built, and the query must outlive it.
    for (const Column &c : gridColumns()) {
        const QString name = QString::fromLatin1(c.field);
        m_fields.push_back(items->fieldByName(name));
        for (int i = 0; i < items->fieldCount(); ++i) {
            if (items->fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0) {
                m_fieldIndexes.push_back(i);
                break;
            }
        }
    }
    // The two signals must come in this order, once each per change: Qt expects beginResetModel()
    // and endResetModel() as a pair around the new rows.
    connect(items, &SqlQuery::rowsAboutToChange, this, &ItemListModel::beginResetModel);
    connect(items, &SqlQuery::activeChanged, this, &ItemListModel::endResetModel);
}

SqlField ItemListModel::fieldOf(int column) const
{
    return m_fields[static_cast<size_t>(column)];
}

const ResultSet &ItemListModel::result() const
{
    return m_items->result();
}

int ItemListModel::resultColumn(int column) const
{
    if (!m_items->isActive())
        return -1;
    return m_items->fieldDef(m_fieldIndexes[static_cast<size_t>(column)]).column;
}

int ItemListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and the cells of a table have no children.
    return parent.isValid() ? 0 : m_items->recordCount();
}

int ItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_fields.size());
}

QVariant ItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const SqlField &f = m_fields[static_cast<size_t>(index.column())];
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return f.displayTextAt(row);
    case SortRole:
        if (f.isNullAt(row))
            return QVariant();
        switch (f.dataType()) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            // Both integer types are read as 64-bit, so that their values compare as one type.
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
        default:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        }
    default:
        return QVariant();
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Captions hold letters such as Ç and Ã and are decoded as UTF-8; other roles and the row
    // headers come from the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < static_cast<int>(gridColumns().size()))
        return QString::fromUtf8(gridColumns()[static_cast<size_t>(section)].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}
