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

    // Throws Error, naming `path`, when the open `file` may be read by anyone
    // but its owner (on Windows, beyond its owner, SYSTEM and the
    // Administrators group) or belongs to another user than the one running
    // the program. For the file that holds the database password.
    static void checkPrivate(QFile &file, const QString &path);
};

} // namespace Sobrela
