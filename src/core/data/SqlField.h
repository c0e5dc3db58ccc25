#pragma once

#include "core/money/DisplayFormat.h"
#include "FieldType.h"

#include <QDate>
#include <QString>

namespace Sobrela {

class SqlParam;
class SqlQuery;

// A handle on one field of a query, like a column object of a form: reads the
// value of the query's current row (or of a given row) in the kind asked for.
// A null number reads as 0, a null text as empty text; a closed query reads as
// null throughout. Handles stay valid for the query's life.
class SqlField
{
public:
    SqlField() = default;
    SqlField(const SqlQuery *query, int index)
        : m_query(query)
        , m_index(index)
    { }

    bool isValid() const { return m_query != nullptr; }
    QString fieldName() const;
    FieldType dataType() const;
    DisplayFormat::Pattern pattern() const;
    bool isReadOnly() const;

    bool isNull() const;
    qint32 asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    QDate asDate() const;
    QString asString() const;
    // The value in its display pattern, or in the plain form of its type; empty for null.
    QString displayText() const;

    // The same reads on a given row (0-based) of the open result.
    bool isNullAt(int row) const;
    qint32 integerAt(int row) const;
    qint64 largeIntAt(int row) const;
    double floatAt(int row) const;
    QDate dateAt(int row) const;
    QString stringAt(int row) const;
    QString displayTextAt(int row) const;
    // Gives `param` the value on `row` in the kind it was read in, never
    // through its text: an integer as an integer, a number as a double, a
    // date as a date, a text as it stands, and null as null. For key values
    // sent back to the server.
    void assignTo(SqlParam &param, int row) const;

private:
    int column() const; // -1 when the query is closed
    int currentRow() const;

    const SqlQuery *m_query = nullptr;
    int m_index = -1;
};

} // namespace Sobrela
