#pragma once

#include "core/data/SqlField.h"

#include <QAbstractListModel>

namespace Sobrela {

class SqlQuery;

// A list query as the rows of a lookup selector (a data source such as
// dscVendedor): each row shows its list field, and KeyRole gives its key
// field as decimal text. Resets when the query opens or closes.
class LookupListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    LookupListModel(SqlQuery *list, const QString &keyField, const QString &listField,
        QObject *parent = nullptr);

    SqlQuery *list() const { return m_list; }
    // The row whose key is the text given; -1 when none.
    int rowOfKey(const QString &key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    SqlQuery *m_list;
    SqlField m_key;
    SqlField m_shown;
};

} // namespace Sobrela
