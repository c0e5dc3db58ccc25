#pragma once

#include <QString>

namespace Sobrela {

// How far a long command has got, as one line on standard error rewritten in
// place, only when standard error is a terminal: a script reading it, or a
// file it goes to, gets none of it. The line is cleared when this goes.
class TerminalProgress
{
public:
    TerminalProgress();
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress &) = delete;
    TerminalProgress &operator=(const TerminalProgress &) = delete;

    void show(const QString &line);
    // Blanks the line, so that a message can stand there.
    void clear();

private:
    const bool m_terminal;
    int m_width = 0; // of the line shown, to blank what a shorter one leaves
};

} // namespace Sobrela
