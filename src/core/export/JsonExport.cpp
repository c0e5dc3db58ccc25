/*
 * Writes the table as one JSON array, building the text in the buffer of a BufferedWriter. Data
 * and group lines become objects in table order; the table's own total line is passed over, and
 * the totals come from the caller as exact Money values. The object holding them is written even
 * when there are none, and so ends the array for an empty table too.
 */
#include "JsonExport.h"

#include "core/common/BufferedWriter.h"
#include "ExportTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QIODevice>

#include <charconv>
#include <cmath>
#include <string>

namespace Sobrela {

namespace {

void appendString(std::string &out, const QString &text)
{
    out += '"';
    const QByteArray bytes = text.toUtf8();
    for (const char c : bytes) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there and pass for a control character. Bytes from 0x80 up are copied unchanged.
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[(c >> 4) & 0xf];
                out += hex[c & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendNumber(std::string &out, double value, bool whole)
{
    // JSON has no way to write infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double,
    // with a point in any locale. That can be an exponent, 100000 becoming 1e+05, which the
    // integer form avoids.
    const auto result = whole
        ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value))
        : std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendMoney(std::string &out, Money value)
{
    const qint64 count = value.count();
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 magnitude = count < 0 ? 0 - static_cast<quint64>(count) : quint64(count);
    if (count < 0)
        out += '-';
    char buffer[32];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude / Money::Scale).ptr;
    out.append(buffer, end);
    // With a scale of 10000, a count of 20500 gives 2 and a fraction of 500. Adding the scale
    // makes 10500, stripping zeros leaves "105", and skipping the leading 1 gives "05": 2.05.
    const quint64 fraction = magnitude % Money::Scale;
    if (fraction == 0)
        return;
    out += '.';
    // Four digits, padded by adding the scale, without trailing zeros.
    end = std::to_chars(buffer, buffer + sizeof buffer, fraction + Money::Scale).ptr;
    // Stops at the latest at the leading 1, so it cannot run off the buffer.
    while (end[-1] == '0')
        --end;
    out.append(buffer + 1, end);
}

void appendCell(std::string &out, const ExportTable::Cell &cell, bool whole)
{
    switch (cell.kind) {
    case ExportTable::Cell::Empty:
        out += "null";
        break;
    case ExportTable::Cell::Number:
        appendNumber(out, cell.number, whole);
        break;
    case ExportTable::Cell::Date:
        appendString(out, QDate::fromJulianDay(cell.julianDay).toString(Qt::ISODate));
        break;
    case ExportTable::Cell::Text:
        appendString(out, cell.text);
        break;
    }
}

} // namespace

void JsonExport::write(const ExportTable &table, QIODevice &device,
    const std::vector<std::pair<QString, Money>> &totals)
{
    BufferedWriter output(
        device, QCoreApplication::translate("JsonExport", "Não foi possível gravar: %1"));
    std::string &out = output.buffer();
    out += "[\n";
    const int columns = table.columnCount();
    for (int line = 0; line < table.lineCount(); ++line) {
        const ExportTable::LineKind kind = table.lineKind(line);
        if (kind == ExportTable::LineKind::Total)
            continue; // the closing object holds the totals
        out += '{';
        bool first = true;
        if (kind == ExportTable::LineKind::Group) {
            out += "\"grupo\":{\"coluna\":";
            appendString(out, table.groupKey(line));
            out += ",\"valor\":";
            appendString(out, table.groupValue(line));
            out += ",\"nivel\":";
            appendNumber(out, table.level(line), true);
            out += ",\"linhas\":";
            appendNumber(out, table.groupRowCount(line), true);
            out += '}';
            // The group object is already a member, so the first sum after it needs a comma.
            first = false;
        }
        for (int c = 0; c < columns; ++c) {
            const ExportTable::Cell cell = table.cell(line, c);
            // Keeps a group's sums and drops its caption and its empty cells.
            if (kind == ExportTable::LineKind::Group && cell.kind != ExportTable::Cell::Number)
                continue;
            if (!first)
                out += ',';
            first = false;
            appendString(out, table.column(c).key);
            out += ':';
            appendCell(out, cell, kind == ExportTable::LineKind::Data && table.column(c).whole);
        }
        // The comma is right after the last line too, since the totals object follows.
        out += "},\n";
        output.lineDone();
    }
    out += "{\"totais\":{";
    for (size_t i = 0; i < totals.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, totals[i].first);
        out += ':';
        appendMoney(out, totals[i].second);
    }
    out += "}}\n]\n";
    output.flush();
}

} // namespace Sobrela
