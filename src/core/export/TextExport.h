#pragma once

class QIODevice;

namespace Sobrela {

class ExportTable;

// A table as text, each value as the grid shows it: a header line with the
// captions, then one line per line of the table (group and total lines carry
// their caption in the first column and their sums under their columns).
class TextExport
{
public:
    // RFC 4180: comma-separated, CRLF line ends, a field holding a comma, a
    // quote or a line break quoted with its quotes doubled; UTF-8 with a byte
    // order mark, by which spreadsheet programs take the accents.
    static void writeCsv(const ExportTable &table, QIODevice &device);
    // Tab-separated, LF line ends, UTF-8 without a mark; a tab, carriage
    // return, line feed and backslash in a value written as \t, \r, \n and a
    // doubled backslash
    // (as the search's own TSV does). With `keys`, the header has the keys.
    static void writeTsv(const ExportTable &table, QIODevice &device, bool keys = false);
};

} // namespace Sobrela
