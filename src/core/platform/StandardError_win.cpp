#include "StandardError.h"

#include <windows.h>

namespace Sobrela {

bool StandardError::isTerminal()
{
    // _isatty also says yes for the NUL device: a console has a console mode.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

} // namespace Sobrela
