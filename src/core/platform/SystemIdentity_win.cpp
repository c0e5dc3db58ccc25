#include "SystemIdentity.h"

#include <windows.h>

namespace Sobrela {

// From the system rather than from %USERNAME% and %COMPUTERNAME%, which
// anyone can set before starting the program.
QString SystemIdentity::userName()
{
    wchar_t name[257] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetUserNameW(name, &size))
        return QString();
    return QString::fromWCharArray(name);
}

QString SystemIdentity::computerName()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof name / sizeof name[0];
    if (!GetComputerNameW(name, &size))
        return QString();
    return QString::fromWCharArray(name);
}

} // namespace Sobrela
