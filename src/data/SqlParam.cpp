/*
 * Stores a query parameter as a type tag plus the member that goes with it; the tag alone tells
 * which member counts, since setters leave the others untouched.
 */
#include "SqlParam.h"

void SqlParam::setInt32(qint32 value)
{
    m_type = Type::Int32;
    m_int = value;
}

void SqlParam::setInt64(qint64 value)
{
    m_type = Type::Int64;
    m_int = value;
}

void SqlParam::setDouble(double value)
{
    m_type = Type::Double;
    m_double = value;
}

void SqlParam::setDate(QDate value)
{
    // An invalid date becomes null.
    if (!value.isValid()) {
        setNull();
        return;
    }
    m_type = Type::Date;
    m_date = value;
}

void SqlParam::setText(const QString &value)
{
    m_type = Type::Text;
    m_text = value.toUtf8();
}

void SqlParam::setNull()
{
    m_type = Type::Null;
}
