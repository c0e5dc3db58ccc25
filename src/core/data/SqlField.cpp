/*
 * Reads one field of a query's result, converting from the type the result column really has to
 * the type asked for. A handle holds just a query pointer and a field index, so column, row and
 * value are looked up in the query again at every read. The reads without a row pass the current
 * row to their "At" counterparts. Those first let isNullAt() rule out a closed query, a row out of
 * range or a null, then switch on the column type.
 */
#include "SqlField.h"

#include "core/common/Error.h"
#include "SqlParam.h"
#include "SqlQuery.h"

#include <QLocale>

#include <cmath>

namespace Sobrela {

// fieldDef() does not check the index, so the query must still hold this field; closing a query
// without declared fields empties its list.
QString SqlField::fieldName() const
{
    return m_query->fieldDef(m_index).name;
}

// The type in the field's definition. A declared field may differ here from its column, and the
// conversions below go by the result's columnType() instead.
FieldType SqlField::dataType() const
{
    return m_query->fieldDef(m_index).type;
}

DisplayFormat::Pattern SqlField::pattern() const
{
    return m_query->fieldDef(m_index).pattern;
}

bool SqlField::isReadOnly() const
{
    return m_query->fieldDef(m_index).readOnly;
}

int SqlField::column() const
{
    // isActive() has to be tested first: after a close the index may point past the end of the
    // query's field list.
    return m_query->isActive() ? m_query->fieldDef(m_index).column : -1;
}

int SqlField::currentRow() const
{
    return m_query->currentRow();
}

bool SqlField::isNull() const
{
    return isNullAt(currentRow());
}

qint32 SqlField::asInteger() const
{
    return integerAt(currentRow());
}

qint64 SqlField::asLargeInt() const
{
    return largeIntAt(currentRow());
}

double SqlField::asFloat() const
{
    return floatAt(currentRow());
}

QDate SqlField::asDate() const
{
    return dateAt(currentRow());
}

QString SqlField::asString() const
{
    return stringAt(currentRow());
}

QString SqlField::displayText() const
{
    return displayTextAt(currentRow());
}

bool SqlField::isNullAt(int row) const
{
    const int c = column();
    // The range tests come before the result is asked, so it never sees a bad row or column; the
    // reads below rely on this check.
    return c < 0 || row < 0 || row >= m_query->recordCount() || m_query->result().isNull(row, c);
}

qint64 SqlField::largeIntAt(int row) const
{
    if (isNullAt(row))
        return 0;
    const ResultSet &r = m_query->result();
    const int c = column();
    switch (r.columnType(c)) {
    case FieldType::Integer:
    case FieldType::Date:
        // A date gives its stored 32-bit number, not a calendar form such as 20240305.
        return r.int32At(row, c);
    case FieldType::LargeInt:
    case FieldType::DateTime:
        return r.int64At(row, c);
    case FieldType::Float:
        // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
        // 4.
        return static_cast<qint64>(std::nearbyint(r.doubleAt(row, c)));
    case FieldType::String: {
        const QString text = r.textAt(row, c);
        bool ok = false;
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return value;
    }
    case FieldType::Unknown:
        break;
    }
    return 0;
}

qint32 SqlField::integerAt(int row) const
{
    return static_cast<qint32>(largeIntAt(row));
}

double SqlField::floatAt(int row) const
{
    if (isNullAt(row))
        return 0.0;
    const ResultSet &r = m_query->result();
    const int c = column();
    switch (r.columnType(c)) {
    case FieldType::Float:
        return r.doubleAt(row, c);
    case FieldType::Integer:
        return r.int32At(row, c);
    case FieldType::LargeInt:
        return static_cast<double>(r.int64At(row, c));
    case FieldType::String: {
        const QString text = r.textAt(row, c);
        bool ok = false;
        // The default locale decides the decimal sign, so "1,5" reads as 1.5 where the comma is
        // that sign.
        const double value = QLocale().toDouble(text.trimmed(), &ok);
        if (!ok)
            throw Error(QStringLiteral("'%1' is not a valid floating point value").arg(text));
        return value;
    }
    case FieldType::Date:
    case FieldType::DateTime:
    case FieldType::Unknown:
        break;
    }
    return 0.0;
}

QDate SqlField::dateAt(int row) const
{
    if (isNullAt(row))
        return QDate();
    const ResultSet &r = m_query->result();
    const int c = column();
    switch (r.columnType(c)) {
    case FieldType::Date:
        return r.dateAt(row, c);
    case FieldType::DateTime:
        return r.dateTimeAt(row, c).date();
    case FieldType::String:
        // Text that is not an ISO date gives an invalid QDate; unlike the number reads, nothing is
        // thrown.
        return QDate::fromString(r.textAt(row, c), Qt::ISODate);
    default:
        return QDate();
    }
}

QString SqlField::stringAt(int row) const
{
    if (isNullAt(row))
        return QString();
    const ResultSet &r = m_query->result();
    const int c = column();
    switch (r.columnType(c)) {
    case FieldType::String:
        return r.textAt(row, c);
    case FieldType::Integer:
        return DisplayFormat::integer(r.int32At(row, c));
    case FieldType::LargeInt:
        return DisplayFormat::integer(r.int64At(row, c));
    case FieldType::Float:
        return DisplayFormat::general(r.doubleAt(row, c));
    case FieldType::Date:
        return DisplayFormat::shortDate(r.dateAt(row, c));
    case FieldType::DateTime: {
        const QDateTime t = r.dateTimeAt(row, c);
        return DisplayFormat::shortDate(t.date()) + QLatin1Char(' ')
            + QLocale().toString(t.time(), QLocale::LongFormat);
    }
    case FieldType::Unknown:
        break;
    }
    return QString();
}

QString SqlField::displayTextAt(int row) const
{
    if (isNullAt(row))
        return QString();
    const DisplayFormat::Pattern p = pattern();
    // A pattern formats a number, so a text column is parsed by floatAt() here and throws when it
    // holds no number.
    if (p != DisplayFormat::Pattern::None)
        return DisplayFormat::apply(p, floatAt(row));
    return stringAt(row);
}

void SqlField::assignTo(SqlParam &param, int row) const
{
    if (isNullAt(row)) {
        param.setNull();
        return;
    }
    const ResultSet &r = m_query->result();
    const int c = column();
    switch (r.columnType(c)) {
    case FieldType::Integer:
        param.setInt32(r.int32At(row, c));
        return;
    case FieldType::LargeInt:
        param.setInt64(r.int64At(row, c));
        return;
    case FieldType::Float:
        param.setDouble(r.doubleAt(row, c));
        return;
    case FieldType::Date:
        param.setDate(r.dateAt(row, c));
        return;
    case FieldType::DateTime:
        // SqlParam has no date-and-time type, so this one kind goes as text, milliseconds
        // included: "2024-03-05 14:07:09.250".
        param.setText(r.dateTimeAt(row, c).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        return;
    case FieldType::String:
        param.setText(r.textAt(row, c));
        return;
    case FieldType::Unknown:
        break;
    }
    param.setNull();
}

} // namespace Sobrela
