/*
 * Presents an open query as a flat list for a selector and finds a row by its key. The query's
 * signals drive the model: one starts a reset, the other refreshes the two fields and ends it.
 */
#include "LookupListModel.h"

#include "core/data/SqlQuery.h"

namespace Sobrela {

LookupListModel::LookupListModel(
    SqlQuery *list, const QString &keyField, const QString &listField, QObject *parent)
    : QAbstractListModel(parent)
    , m_list(list)
{
    // The list's fields exist only while it is open; they are looked up then.
    connect(list, &SqlQuery::rowsAboutToChange, this, &LookupListModel::beginResetModel);
    // Both fields are replaced before endResetModel, because views read the rows again as soon as
    // it is called.
    connect(list, &SqlQuery::activeChanged, this, [this, keyField, listField](bool active) {
        m_key = active ? m_list->findField(keyField) : SqlField();
        m_shown = active ? m_list->findField(listField) : SqlField();
        endResetModel();
    });
}

int LookupListModel::rowOfKey(const QString &key) const
{
    // Keys are compared as text, so "07" does not find key 7. Of equal keys the first row wins.
    for (int row = 0; row < rowCount(); ++row) {
        if (data(index(row), KeyRole).toString() == key)
            return row;
    }
    return -1;
}

int LookupListModel::rowCount(const QModelIndex &parent) const
{
    // Until the query opens the key field is invalid, and the list has no rows.
    return parent.isValid() || !m_key.isValid() ? 0 : m_list->recordCount();
}

QVariant LookupListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_shown.stringAt(index.row());
    case KeyRole:
        return QString::number(m_key.largeIntAt(index.row()));
    default:
        return QVariant();
    }
}

} // namespace Sobrela
