#include "EscpWriter.h"

#include "PageTokens.h"
#include "ReportPages.h"

namespace Sobrela {

namespace {

// A column is 1/12 inch: five sixtieths.
constexpr int SixtiethsPerColumn = 5;

} // namespace

EscpWriter::EscpWriter(const EscpSequences &sequences, CodePage850::Accents accents)
    : m_sequences(sequences)
    , m_accents(accents)
{ }

QByteArray EscpWriter::horizontalPosition(int column)
{
    // Column 13 gives 12 * 5 = 60 units, one inch, sent as 60 and 0; column 61 gives 300, sent as
    // 44 and 1. A column below 1 counts as 1.
    const int units = (qMax(column, 1) - 1) * SixtiethsPerColumn;
    QByteArray out("\x1b$", 2);
    out += static_cast<char>(units % 256);
    out += static_cast<char>(units / 256);
    return out;
}

QByteArray EscpWriter::page(const ReportPages &pages, int page, const PageTokens &tokens) const
{
    QByteArray out;
    int line = 1;
    const int lastLine = pages.settings().TamanhoQteLinhas;
    for (qsizetype i = pages.pageBegin(page); i < pages.pageEnd(page); ++i) {
        const ReportPages::Entry &e = pages.entry(i);
        // Texts below the page's last line would land on the next sheet.
        if (e.line > lastLine)
            continue;
        if (e.line > line) {
            out += '\r';
            out += QByteArray(e.line - line, '\n');
            line = e.line;
        }
        out += m_sequences.style(e.fonte());
        out += horizontalPosition(e.column);
        out += CodePage850::encode(tokens.apply(pages.text(e)), m_accents);
    }
    out += '\r';
    out += m_sequences.formFeed;
    return out;
}

} // namespace Sobrela
