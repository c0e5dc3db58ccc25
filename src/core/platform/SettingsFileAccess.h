#pragma once

#include <QString>

class QFile;

namespace Sobrela {

// How a settings file is opened, and who besides its owner may read it: the
// part of reading the settings that differs between Unix and Windows. One
// implementation file per system, chosen by the build.
class SettingsFileAccess
{
public:
    // Opens `path` for reading into `file`. Throws Error when it cannot be
    // opened or is no regular file: a folder, a device, a FIFO or a named
    // pipe is refused without being read, so that nothing can hold the
    // start-up forever.
    static void openRegular(QFile &file, const QString &path);

    // Throws Error, naming `path`, when the open `file` may be read or changed
    // by anyone but its owner (on Windows, beyond its owner, SYSTEM and the
    // Administrators group), belongs to another user than the one running the
    // program, or is reached through a link. For the option files, which
    // hold the database password and the connection's rules.
    static void checkPrivate(QFile &file, const QString &path);

    // Throws Error, naming `path`, when others than its owner (and, on
    // Windows, SYSTEM and the Administrators group) may change the open
    // `file`. For the server's public key, which anyone may read.
    static void checkUnchangeable(QFile &file, const QString &path);
};

} // namespace Sobrela
