/*
 * Stores a result by column and reads cells back by row and column index. Columns are added first;
 * then each row takes one append per column and a closing endRow(), which alone advances the row
 * count. An append adds a null flag and, unless the kind is Unknown, one entry in the vector of
 * that kind, so one row index serves both. Neither indexes nor kinds are checked here.
 */
#include "ResultSet.h"

#include "core/common/Error.h"

#include <limits>

namespace Sobrela {

int ResultSet::columnIndex(const QString &name) const
{
    // With duplicate names, as two joined tables may give, the first column wins.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

QDate ResultSet::dateAt(int row, int column) const
{
    // A null cell holds 0 and would read as Julian day 0, so isNull() has to be asked first.
    return QDate::fromJulianDay(col(column).int32s[idx(row)]);
}

QDateTime ResultSet::dateTimeAt(int row, int column) const
{
    return QDateTime::fromMSecsSinceEpoch(col(column).int64s[idx(row)], Qt::UTC);
}

QByteArray ResultSet::textBytesAt(int row, int column) const
{
    const Column &c = col(column);
    const quint32 end = c.textEnds[idx(row)];
    // Texts "ab", null, "cde" leave ends 2, 2, 5: row 2 spans bytes 2 to 5.
    const quint32 begin = row == 0 ? 0 : c.textEnds[idx(row - 1)];
    // Not a copy: the bytes belong to the column, so the result must outlive them, and a later
    // append or squeeze() may move them.
    return QByteArray::fromRawData(c.text.constData() + begin, static_cast<qsizetype>(end - begin));
}

void ResultSet::textViews(int column, int firstRow, int count, std::string_view *out) const
{
    const Column &c = col(column);
    const char *text = c.text.constData();
    quint32 begin = firstRow == 0 ? 0 : c.textEnds[idx(firstRow - 1)];
    for (int i = 0; i < count; ++i) {
        const size_t row = idx(firstRow + i);
        const quint32 end = c.textEnds[row];
        // An empty text keeps a non-null pointer with length 0, which tells it from a null.
        out[i] = c.nulls[row] ? std::string_view() : std::string_view(text + begin, end - begin);
        begin = end;
    }
}

QString ResultSet::textAt(int row, int column) const
{
    const Column &c = col(column);
    const quint32 end = c.textEnds[idx(row)];
    const quint32 begin = row == 0 ? 0 : c.textEnds[idx(row - 1)];
    return QString::fromUtf8(c.text.constData() + begin, static_cast<qsizetype>(end - begin));
}

int ResultSet::addColumn(const QString &name, FieldType type, bool decimal)
{
    Column c;
    c.name = name;
    c.type = type;
    c.decimal = decimal;
    m_columns.push_back(std::move(c));
    return static_cast<int>(m_columns.size()) - 1;
}

void ResultSet::reserve(int rows)
{
    // A negative count would turn into a huge size here and make the reservation throw.
    const size_t n = static_cast<size_t>(rows);
    for (Column &c : m_columns) {
        c.nulls.reserve(n);
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::Date:
            c.int32s.reserve(n);
            break;
        case FieldType::LargeInt:
        case FieldType::DateTime:
            c.int64s.reserve(n);
            break;
        case FieldType::Float:
            c.doubles.reserve(n);
            break;
        case FieldType::String:
            // Only the offsets are reserved, as the row count says nothing of the texts' length.
            c.textEnds.reserve(n);
            break;
        case FieldType::Unknown:
            break;
        }
    }
}

void ResultSet::appendNull(int column)
{
    Column &c = col(column);
    // The flag alone is not enough: without a placeholder value, later rows would be read one
    // place off.
    c.nulls.push_back(true);
    switch (c.type) {
    case FieldType::Integer:
    case FieldType::Date:
        c.int32s.push_back(0);
        break;
    case FieldType::LargeInt:
    case FieldType::DateTime:
        c.int64s.push_back(0);
        break;
    case FieldType::Float:
        c.doubles.push_back(0.0);
        break;
    case FieldType::String:
        // Repeating the current end gives the null a span of zero bytes.
        c.textEnds.push_back(static_cast<quint32>(c.text.size()));
        break;
    case FieldType::Unknown:
        break;
    }
}

void ResultSet::appendInt32(int column, qint32 value)
{
    Column &c = col(column);
    c.nulls.push_back(false);
    c.int32s.push_back(value);
}

void ResultSet::appendInt64(int column, qint64 value)
{
    Column &c = col(column);
    c.nulls.push_back(false);
    c.int64s.push_back(value);
}

void ResultSet::appendDouble(int column, double value)
{
    Column &c = col(column);
    c.nulls.push_back(false);
    c.doubles.push_back(value);
}

void ResultSet::appendDate(int column, QDate value)
{
    Column &c = col(column);
    c.nulls.push_back(false);
    // Day numbers fit easily in 32 bits: 2000-01-01 is 2451545.
    c.int32s.push_back(static_cast<qint32>(value.toJulianDay()));
}

void ResultSet::appendDateTime(int column, const QDateTime &value)
{
    Column &c = col(column);
    c.nulls.push_back(false);
    // Only the instant is kept: 12:00 at UTC-3 reads back as 15:00 UTC.
    c.int64s.push_back(value.toMSecsSinceEpoch());
}

void ResultSet::appendText(int column, const char *data, size_t length)
{
    Column &c = col(column);
    // Offsets are 32-bit, so a column's text may reach 4294967295 bytes. Checked before anything
    // is pushed, so a throw leaves this column as it was.
    if (static_cast<quint64>(c.text.size()) + length > std::numeric_limits<quint32>::max())
        throw Error(QStringLiteral("Resultado grande demais: mais de 4 GB de texto na coluna '%1'")
                        .arg(c.name));
    c.nulls.push_back(false);
    c.text.append(data, static_cast<qsizetype>(length));
    c.textEnds.push_back(static_cast<quint32>(c.text.size()));
}

size_t ResultSet::bytesHeld() const
{
    size_t bytes = 0;
    for (const Column &c : m_columns) {
        // Flags are packed one to a bit, and their capacity counts bits.
        bytes += c.nulls.capacity() / 8;
        bytes += c.int32s.capacity() * sizeof(qint32);
        bytes += c.int64s.capacity() * sizeof(qint64);
        bytes += c.doubles.capacity() * sizeof(double);
        bytes += static_cast<size_t>(c.text.capacity());
        bytes += c.textEnds.capacity() * sizeof(quint32);
    }
    return bytes;
}

void ResultSet::squeeze()
{
    for (Column &c : m_columns) {
        c.nulls.shrink_to_fit();
        c.int32s.shrink_to_fit();
        c.int64s.shrink_to_fit();
        c.doubles.shrink_to_fit();
        // May move the text, so views taken earlier no longer hold.
        c.text.squeeze();
        c.textEnds.shrink_to_fit();
    }
}

} // namespace Sobrela
