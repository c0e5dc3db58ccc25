class QIODevice;

namespace Sobrela {

#pragma once

class PageTokens;
class ReportPages;

// The placed texts as a list for scripts and checks, one line per text in the
// report's order, tab-separated: page, line, start column, the style's flags
// in the order of TTipoFonte joined with "," (empty for the default style),
// the alignment L, R or C, and the text with its tokens replaced. In the text
// a backslash, tab, line feed and carriage return are written as \\, \t, \n
// and \r, so that every text stays on its line. UTF-8.
class EntryListWriter
{
public:
    // Throws Error when the device does not take the bytes.
    static void write(const ReportPages &pages, const PageTokens &tokens, QIODevice &device);
};

} // namespace Sobrela
