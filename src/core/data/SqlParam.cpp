/*
 * Stores a parameter's value in the member for its kind and records that kind in m_type, which
 * tells a reader which member counts.
 */
#include "SqlParam.h"

namespace Sobrela {

void SqlParam::setInt32(qint32 value)
{
    m_type = Type::Int32;
    m_int = value;
}

void SqlParam::setInt64(qint64 value)
{
    m_type = Type::Int64;
    // Shares m_int with setInt32(); only m_type keeps the two widths apart.
    m_int = value;
}

void SqlParam::setDouble(double value)
{
    m_type = Type::Double;
    m_double = value;
}

void SqlParam::setDouble(std::optional<double> value)
{
    if (value)
        setDouble(*value);
    else
        setNull();
}

void SqlParam::setDate(QDate value)
{
    if (!value.isValid()) {
        setNull();
        return;
    }
    m_type = Type::Date;
    m_date = value;
}

void SqlParam::setText(const QString &value)
{
    // Empty text stays Text and does not turn into null.
    m_type = Type::Text;
    m_text = value.toUtf8();
}

void SqlParam::setNull()
{
    // The old value stays in its member, so check type() before reading one.
    m_type = Type::Null;
}

void SqlParam::setValue(const SqlParam &other)
{
    m_type = other.m_type;
    m_int = other.m_int;
    m_double = other.m_double;
    m_date = other.m_date;
    m_text = other.m_text;
}

} // namespace Sobrela
