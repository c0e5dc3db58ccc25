#pragma once

#include "FieldType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <string_view>
#include <vector>

namespace Sobrela {

// A whole fetched result held column by column in typed storage: 32-bit
// integers and dates in 4 bytes, 64-bit integers and doubles in 8, texts as
// UTF-8 bytes in one buffer per column with an end offset per row, and a null
// bit per cell. Rows are appended while fetching and never change afterwards.
class ResultSet
{
public:
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rowCount; }

    // Index of the column named `name`, compared without regard to case; -1 if none.
    int columnIndex(const QString &name) const;
    QString columnName(int column) const { return m_columns[static_cast<size_t>(column)].name; }
    FieldType columnType(int column) const { return m_columns[static_cast<size_t>(column)].type; }
    // Whether the server declared the column DECIMAL: a whole DECIMAL comes as
    // an integer kind, yet reads where a number is read, as any DECIMAL does.
    bool isDecimalColumn(int column) const
    {
        return m_columns[static_cast<size_t>(column)].decimal;
    }

    bool isNull(int row, int column) const
    {
        return m_columns[static_cast<size_t>(column)].nulls[static_cast<size_t>(row)];
    }
    // Typed reads; the caller picks the one matching columnType().
    qint32 int32At(int row, int column) const { return col(column).int32s[idx(row)]; }
    qint64 int64At(int row, int column) const { return col(column).int64s[idx(row)]; }
    double doubleAt(int row, int column) const { return col(column).doubles[idx(row)]; }
    QDate dateAt(int row, int column) const;
    QDateTime dateTimeAt(int row, int column) const;
    QByteArray textBytesAt(int row, int column) const;
    // The bytes of `count` rows from `firstRow` on; a null is a view with no data.
    void textViews(int column, int firstRow, int count, std::string_view *out) const;
    QString textAt(int row, int column) const;

    // Building, column by column within each row.
    int addColumn(const QString &name, FieldType type, bool decimal = false);
    void reserve(int rows);
    void appendNull(int column);
    void appendInt32(int column, qint32 value);
    void appendInt64(int column, qint64 value);
    void appendDouble(int column, double value);
    void appendDate(int column, QDate value);
    void appendDateTime(int column, const QDateTime &value);
    void appendText(int column, const char *data, size_t length);
    void endRow() { ++m_rowCount; }
    // Gives back what the buffers grew beyond the rows held.
    void squeeze();

    // Bytes held for the values (storage capacity, buffers included).
    size_t bytesHeld() const;

private:
    struct Column
    {
        QString name;
        FieldType type = FieldType::Unknown;
        bool decimal = false;
        std::vector<bool> nulls;
        std::vector<qint32> int32s; // Integer, Date (Julian day)
        std::vector<qint64> int64s; // LargeInt, DateTime (ms since the epoch, UTC)
        std::vector<double> doubles; // Float
        QByteArray text; // String: the UTF-8 bytes of every row, back to back
        std::vector<quint32> textEnds;
    };
    const Column &col(int column) const { return m_columns[static_cast<size_t>(column)]; }
    Column &col(int column) { return m_columns[static_cast<size_t>(column)]; }
    static size_t idx(int row) { return static_cast<size_t>(row); }

    std::vector<Column> m_columns;
    int m_rowCount = 0;
};

} // namespace Sobrela
