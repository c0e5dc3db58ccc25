#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

namespace Sobrela {

// A named parameter of a statement (":cod"), with the type in which its value
// is sent to the server as a bound value. A parameter never given a value is
// sent as null.
class SqlParam
{
public:
    enum class Type { Null, Int32, Int64, Double, Date, Text };

    explicit SqlParam(const QString &name = QString())
        : m_name(name)
    { }

    QString name() const { return m_name; }
    Type type() const { return m_type; }

    void setInt32(qint32 value);
    void setInt64(qint64 value);
    void setDouble(double value);
    void setDouble(std::optional<double> value); // none is sent as null
    void setDate(QDate value); // a null QDate is sent as null
    void setText(const QString &value);
    void setNull();
    // Takes the type and value of `other`; the name stays.
    void setValue(const SqlParam &other);

    qint64 intValue() const { return m_int; }
    double doubleValue() const { return m_double; }
    QDate dateValue() const { return m_date; }
    const QByteArray &textValue() const { return m_text; } // UTF-8

private:
    QString m_name;
    Type m_type = Type::Null;
    qint64 m_int = 0;
    double m_double = 0.0;
    QDate m_date;
    QByteArray m_text;
};

} // namespace Sobrela
