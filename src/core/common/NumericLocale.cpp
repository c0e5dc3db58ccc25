/*
 * Sets LC_NUMERIC or reads it back; setlocale() with a null name only queries, so isPinned()
 * changes nothing.
 */
#include "NumericLocale.h"

#include <clocale>
#include <cstring>

namespace Sobrela {

void NumericLocale::pin()
{
    std::setlocale(LC_NUMERIC, "C");
}

bool NumericLocale::isPinned()
{
    const char *name = std::setlocale(LC_NUMERIC, nullptr);
    return name && (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0);
}

} // namespace Sobrela
