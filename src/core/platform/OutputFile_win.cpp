#include "OutputFile.h"

#include "core/common/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <windows.h>

namespace Sobrela {

namespace {

Error cannotWrite(const QString &fileName, const QString &reason)
{
    return Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                     .arg(QDir::toNativeSeparators(fileName), reason));
}

// A symbolic link or a junction at the path, which QSaveFile would follow.
// Other reparse points (a OneDrive file kept in the cloud, a deduplicated
// file) are files of their own and are replaced as files. The name is looked
// up, never opened: a name such as COM1 opens a device.
bool isLink(const QString &fileName)
{
    if (fileName.contains(QLatin1Char('*')) || fileName.contains(QLatin1Char('?')))
        return false; // no file can have such a name
    const std::wstring name = QDir::toNativeSeparators(fileName).toStdWString();
    WIN32_FIND_DATAW found {};
    const HANDLE search = FindFirstFileExW(
        name.c_str(), FindExInfoStandard, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        && (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK
            || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

} // namespace

// Windows lets only administrators (or developer mode) make symbolic links,
// and has no shared folder where anyone may put one beside another user's
// file: a link at the path is refused, and QSaveFile (a temporary file
// beside it, moved into its place) does the rest.
void OutputFile::write(const QString &fileName, const std::function<void(QIODevice &)> &writeTo)
{
    if (isLink(fileName))
        throw cannotWrite(fileName,
            QStringLiteral("é um link simbólico. Informe o caminho do próprio arquivo, não de um "
                           "link para ele"));
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile())
        throw cannotWrite(fileName,
            target.isDir() ? QStringLiteral("é uma pasta")
                           : QStringLiteral("não é um arquivo comum"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(fileName, file.errorString());
    writeTo(file);
    if (!file.commit())
        throw cannotWrite(fileName, file.errorString());
}

} // namespace Sobrela
