#include "ItemListModel.h"

#include "core/data/ResultSet.h"
#include "core/data/SqlQuery.h"

namespace Sobrela {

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
    findResultColumns();
    connect(items, &SqlQuery::rowsAboutToChange, this, &ItemListModel::beginResetModel);
    connect(items, &SqlQuery::activeChanged, this, [this] {
        findResultColumns();
        endResetModel();
    });
}

void ItemListModel::findResultColumns()
{
    m_resultColumns.assign(m_fieldIndexes.size(), -1);
    if (!m_items->isActive())
        return;
    for (size_t c = 0; c < m_fieldIndexes.size(); ++c)
        m_resultColumns[c] = m_items->fieldDef(m_fieldIndexes[c]).column;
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

GridRows::Kind ItemListModel::kind(int column) const
{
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
    const int c = resultColumn(column);
    return c < 0 || m_items->result().isNull(row, c);
}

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

int ItemListModel::rowCount(const QModelIndex &parent) const
{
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
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < static_cast<int>(gridColumns().size()))
        return QString::fromUtf8(gridColumns()[static_cast<size_t>(section)].caption);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace Sobrela
