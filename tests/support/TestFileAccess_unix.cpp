/*
 * Sets owner-only or everyone-may-read permission bits through QFile, and makes an unreadable file
 * out of a symbolic link to the process's own memory.
 */
#include "TestFileAccess.h"

#include <QFile>

namespace Sobrela {

bool TestFileAccess::makePrivate(const QString &path)
{
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool TestFileAccess::makeReadableByEveryone(const QString &path)
{
    return QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
}

std::shared_ptr<void> TestFileAccess::makeUnreadable(const QString &path)
{
    const QString memory = QStringLiteral("/proc/self/mem");
    // QFile::link does not overwrite, so an existing file at `path` gives null.
    if (!QFile::exists(memory) || !QFile::link(memory, path))
        return nullptr;
    return std::make_shared<int>(0);
}

} // namespace Sobrela
