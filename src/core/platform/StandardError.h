#pragma once

namespace Sobrela {

// The process's standard error as the command-line companion sees it.
class StandardError
{
public:
    // Whether it is a terminal (a console on Windows), where a running
    // count is for a person to watch; a file or a pipe gets no such lines.
    static bool isTerminal();
};

} // namespace Sobrela
