#pragma once

#include "core/data/DbConnection.h"
#include "core/data/FieldType.h"
#include "core/data/ResultSet.h"

#include <QString>

namespace Sobrela {

// The first value a statement returns, as text; empty for no row or a null.
inline QString firstText(DbConnection &connection, const QString &sql)
{
    ResultSet rows;
    connection.run(sql, {}, &rows);
    return rows.rowCount() > 0 && !rows.isNull(0, 0) ? rows.textAt(0, 0) : QString();
}

// A whole number of a result, whether the server sent it as 32 or 64 bits.
inline qint64 integerAt(const ResultSet &rows, int row, int column)
{
    return rows.columnType(column) == FieldType::Integer ? rows.int32At(row, column)
                                                         : rows.int64At(row, column);
}

} // namespace Sobrela
