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

} // namespace Sobrela
