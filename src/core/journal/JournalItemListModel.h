#pragma once

#include "PriceJournal.h"

#include <QAbstractTableModel>

namespace Sobrela {

// The items of one journal run: item, order, the value before and after,
// where the price came from, and the value now. CodItemRole gives a row's
// item code.
class JournalItemListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int CodItemRole = Qt::UserRole + 1;
    enum Column { CodItem, NumPed, OldValue, NewValue, Source, Current, Count };

    explicit JournalItemListModel(QObject *parent = nullptr);

    void setItems(const QList<PriceJournal::Item> &items);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(
        int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<PriceJournal::Item> m_items;
};

} // namespace Sobrela
