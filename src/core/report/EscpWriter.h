#pragma once

#include "CodePage850.h"
#include "EscpSequences.h"

#include <QByteArray>

namespace Sobrela {

class PageTokens;
class ReportPages;

// Turns pages of a report into the byte stream of a text printer (ESC/P):
// the start of the job, then for every page its texts line by line, each set
// in its style and put at its start column by absolute horizontal position
// (the exact way to place texts of mixed pitches), a form feed after every
// page, and the end of the job. Text goes out in code page 850; the page
// tokens are replaced as when the pages are drawn.
class EscpWriter
{
public:
    EscpWriter(const EscpSequences &sequences, CodePage850::Accents accents);

    QByteArray startOfJob() const { return m_sequences.startOfJob; }
    QByteArray page(const ReportPages &pages, int page, const PageTokens &tokens) const;
    QByteArray endOfJob() const { return m_sequences.endOfJob; }

    // ESC $ nL nH: the start column's left edge in 1/60 inch from the left margin.
    static QByteArray horizontalPosition(int column);

private:
    EscpSequences m_sequences;
    CodePage850::Accents m_accents;
};

} // namespace Sobrela
