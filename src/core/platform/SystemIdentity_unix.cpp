/*
 * Finds the user name in the environment or else the password database, and takes the host name
 * from Qt.
 */
#include "SystemIdentity.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace Sobrela {

QString SystemIdentity::userName()
{
    QString name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    // Services and desktop launchers may set neither.
    if (name.isEmpty()) {
        // Null when the user id has no entry; the name stays empty.
        if (const passwd *entry = ::getpwuid(::geteuid()))
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    return name;
}

QString SystemIdentity::computerName()
{
    return QSysInfo::machineHostName();
}

} // namespace Sobrela
