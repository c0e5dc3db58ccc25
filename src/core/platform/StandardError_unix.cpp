/*
 * Asks isatty about descriptor 2; a failure counts as no terminal.
 */
#include "StandardError.h"

#include <unistd.h>

namespace Sobrela {

bool StandardError::isTerminal()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace Sobrela
