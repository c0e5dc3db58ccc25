/*
 * Rewrites one status line on a terminal, remembering its width so that the next text can cover
 * it.
 */
#include "TerminalProgress.h"

#include "core/platform/StandardError.h"

#include <QTextStream>

namespace Sobrela {

TerminalProgress::TerminalProgress()
    : m_terminal(StandardError::isTerminal())
{ }

TerminalProgress::~TerminalProgress()
{
    clear();
}

void TerminalProgress::show(const QString &line)
{
    if (!m_terminal)
        return;
    QTextStream err(stderr);
    // After "abcdef", "abc" is padded with three spaces; the last return puts the cursor back at
    // the start.
    err << '\r' << line.leftJustified(m_width) << '\r';
    err.flush();
    m_width = int(line.size());
}

void TerminalProgress::clear()
{
    if (m_width > 0)
        show(QString());
}

} // namespace Sobrela
