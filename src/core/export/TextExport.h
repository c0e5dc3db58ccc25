#pragma once

#include <QLocale>

class QIODevice;

namespace Sobrela {

class ExportTable;

// A table as text, each value as the grid shows it: a header line with the
// captions, then one line per line of the table (group and total lines carry
// their caption in the first column and their sums under their columns).
//
// Client names and product descriptions are typed by anyone into the
// order-entry software; a spreadsheet would run one that begins like a
// formula. In CSV and in TSV written for a spreadsheet, a text column's value
// that begins with "=", "+", "-", "@", a tab or a carriage return gets an
// apostrophe before it, which a spreadsheet takes as "this is text". Number
// and date columns are left alone, so "-1,50" stays a number.
class TextExport
{
public:
    // The separator a spreadsheet of the locale splits a CSV file on: ";"
    // where the decimal separator is a comma (pt_BR), else ",". Give it the
    // locale the values are formatted in, so the two always agree.
    static char csvSeparator(const QLocale &locale = QLocale());

    // RFC 4180 but for the separator: CRLF line ends, a field holding the
    // separator, a quote or a line break quoted with its quotes doubled;
    // UTF-8 with a byte order mark, by which spreadsheet programs take the
    // accents. Formulas guarded as above.
    static void writeCsv(
        const ExportTable &table, QIODevice &device, char separator = csvSeparator());

    enum class Formulas { Guarded, AsIs };
    // Tab-separated, LF line ends, UTF-8 without a mark; a tab, carriage
    // return, line feed and backslash in a value written as \t, \r, \n and a
    // doubled backslash (as the search's own TSV does). With `keys`, the
    // header has the keys. AsIs writes every value as it is, as
    // "mariadb --batch" would, for programs rather than spreadsheets.
    static void writeTsv(const ExportTable &table, QIODevice &device, bool keys = false,
        Formulas formulas = Formulas::Guarded);
};

} // namespace Sobrela
