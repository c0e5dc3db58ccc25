/*
 * Presents the items of one run as a read-only Qt table. setItems swaps in a new list as a model
 * reset, and data then reads each cell from that list when a view asks, formatting it in the
 * default locale. The header titles and the cells both follow the Column enum.
 */
#include "JournalItemListModel.h"

#include "core/money/DisplayFormat.h"

#include <QLocale>

namespace Sobrela {

namespace {

// Null gives an empty cell, so it can be told from a stored zero, which is shown as an amount.
QString amountOrEmpty(const std::optional<double> &value, const QLocale &locale)
{
    return value ? DisplayFormat::amount(*value, locale) : QString();
}

} // namespace

JournalItemListModel::JournalItemListModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void JournalItemListModel::setItems(const QList<PriceJournal::Item> &items)
{
    // The list has to change between the two reset calls: attached views drop their indexes here
    // and read the new sizes after the end.
    beginResetModel();
    m_items = items;
    endResetModel();
}

int JournalItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int JournalItemListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count;
}

QVariant JournalItemListModel::data(const QModelIndex &index, int role) const
{
    // Checks row and column against the present size, which keeps at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const PriceJournal::Item &item = m_items.at(index.row());
    if (role == CodItemRole)
        return item.coditem;
    if (role == Qt::TextAlignmentRole) {
        const bool text = index.column() == Source;
        return QVariant::fromValue(Qt::AlignVCenter | (text ? Qt::AlignLeft : Qt::AlignRight));
    }
    if (role != Qt::DisplayRole)
        return QVariant();
    const QLocale locale;
    switch (index.column()) {
    case CodItem:
        return QString::number(item.coditem);
    case NumPed:
        return item.numped ? QString::number(*item.numped) : QString();
    case OldValue:
        return amountOrEmpty(item.oldValue, locale);
    case NewValue:
        return amountOrEmpty(item.newValue, locale);
    case Source:
        return priceSourceText(item.source);
    case Current:
        // A deleted item is named as such; an existing one without a price gives an empty cell.
        return item.exists ? amountOrEmpty(item.current, locale) : tr("(item excluído)");
    default:
        return QVariant();
    }
}

QVariant JournalItemListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case CodItem:
        return tr("ITEM");
    case NumPed:
        return tr("PEDIDO");
    case OldValue:
        return tr("ANTES");
    case NewValue:
        return tr("DEPOIS");
    case Source:
        return tr("ORIGEM DO PREÇO");
    case Current:
        return tr("AGORA");
    default:
        return QVariant();
    }
}

} // namespace Sobrela
