/*
 * Presents a finished summary to Qt's views as a flat, read-only table. setSummary replaces the
 * whole summary, rowCount adds one row for the total, and data picks the line or the total for a
 * row and leaves the cell's content to SalesSummary. The display role gives formatted text, while
 * SortRole gives the typed value behind it.
 */
#include "SalesSummaryModel.h"

#include <QFont>

namespace Sobrela {

SalesSummaryModel::SalesSummaryModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void SalesSummaryModel::setSummary(SalesSummary summary)
{
    // The swap has to happen between the two reset calls, so that views discard their old indexes
    // and ask again for the row count.
    beginResetModel();
    m_summary = std::move(summary);
    endResetModel();
}

int SalesSummaryModel::rowCount(const QModelIndex &parent) const
{
    // Cells have no children, so a valid parent has no rows. An empty summary still has one row,
    // the total.
    return parent.isValid() ? 0 : static_cast<int>(m_summary.lines().size()) + 1;
}

int SalesSummaryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : SalesSummary::ColumnCount;
}

QVariant SalesSummaryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    // Has to be decided before lines() is indexed: the total's row equals the number of lines, one
    // past the last valid element.
    const bool total = isTotal(index.row());
    const SalesSummary::Line &line
        = total ? m_summary.total() : m_summary.lines()[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return SalesSummary::text(line, index.column(), total);
    case SortRole:
        return SalesSummary::value(line, index.column(), total);
    case TotalRole:
        return total;
    case CodeRole:
        return total ? QVariant() : QVariant(line.code);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(
            (index.column() == SalesSummary::Name ? Qt::AlignLeft : Qt::AlignRight)
            | Qt::AlignVCenter);
    case Qt::FontRole:
        if (total) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant SalesSummaryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range get the base class's default, which numbers them from
    // 1 for display.
    if (orientation != Qt::Horizontal || section < 0 || section >= SalesSummary::ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return SalesSummary::caption(section);
    case Qt::ToolTipRole:
        switch (section) {
        case SalesSummary::Orders:
            return tr("Pedidos com itens do vendedor. No total, cada pedido conta uma vez.");
        case SalesSummary::SobrelaOfSales:
            return tr("SOBRELA % DA VENDA: sobrela ÷ venda, calculado das somas.");
        case SalesSummary::SobrelaOfTable:
            return tr("SOBRELA % DA TABELA: sobrela ÷ (qt × preço de tabela) dos itens com "
                      "preço de tabela, calculado das somas.");
        case SalesSummary::WithoutTablePrice:
            return tr("Itens sem preço de tabela (nulo ou 0): os que a correção com \"SOMENTE "
                      "P.TABELA ZERADA\" corrige.");
        default:
            return QVariant();
        }
    default:
        return QVariant();
    }
}

} // namespace Sobrela
