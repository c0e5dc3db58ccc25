/*
 * Writes a file through QSaveFile, which gathers the bytes in a temporary file and replaces the
 * target at commit().
 */
#include "OutputFile.h"

#include "Error.h"

#include <QFileInfo>
#include <QSaveFile>

namespace Sobrela {

namespace {

Error cannotWrite(const QString &fileName, const QString &reason)
{
    return Error(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason));
}

} // namespace

void OutputFile::write(const QString &fileName, const std::function<void(QIODevice &)> &writeTo)
{
    // Follows a symbolic link, as the replacement does.
    const QFileInfo target(fileName);
    // A name that does not exist yet passes; an existing folder or device is refused before
    // opening.
    if (target.exists() && !target.isFile())
        throw cannotWrite(fileName,
            target.isDir() ? QStringLiteral("é uma pasta")
                           : QStringLiteral("não é um arquivo comum"));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw cannotWrite(fileName, file.errorString());
    // If this throws, commit() is not reached and an existing file keeps its content.
    writeTo(file);
    if (!file.commit())
        throw cannotWrite(fileName, file.errorString());
}

} // namespace Sobrela
