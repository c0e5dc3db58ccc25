/*
 * Opens a settings file through a descriptor shown to be a regular file, then judges from that
 * descriptor's owner and mode bits who may reach it. openRegular has to come first, since both
 * checks call fstat on file.handle(). They return nothing: a plain return means the file passed,
 * and a refusal arrives as an Error.
 */
#include "SettingsFileAccess.h"

#include "core/common/Error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Sobrela {

namespace {

Error notRegularFile(const QString &path)
{
    return Error(QStringLiteral("\"%1\" não é um arquivo comum (é uma pasta, um dispositivo ou um "
                                "FIFO) e não pode ser lido como arquivo de configuração.")
                     .arg(path));
}

} // namespace

void SettingsFileAccess::openRegular(QFile &file, const QString &path)
{
    // Checked before opening, so that a device is not even opened.
    const QFileInfo info(path);
    // A missing path gets past this test, so that open below fails and its errno supplies the
    // reason.
    if (info.exists() && !info.isFile())
        throw notRegularFile(path);
    // Non-blocking, so that opening a FIFO put there meanwhile returns at
    // once; what was opened is checked again before it is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Error(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, qt_error_string(errno)));
    struct stat st
    {
    };
    // A failed fstat counts as not regular. Until file.open succeeds the descriptor belongs to
    // this function, which therefore closes it before throwing; afterwards AutoCloseHandle leaves
    // that to `file`.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw notRegularFile(path);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Error(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
}

void SettingsFileAccess::checkPrivate(QFile &file, const QString &path)
{
    struct stat opened
    {
    };
    // The entry at the path itself, since lstat follows no final link. Device and inode together
    // identify a file, so both must equal those of the descriptor.
    struct stat named
    {
    };
    if (::fstat(file.handle(), &opened) != 0)
        throw Error(
            QStringLiteral("Cannot read file \"%1\". %2").arg(path, qt_error_string(errno)));
    // Compared with what was opened, so that a link put there meanwhile is caught too.
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0 || S_ISLNK(named.st_mode)
        || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
        throw Error(QStringLiteral("O arquivo de opções \"%1\" é um link simbólico. Use o próprio "
                                   "arquivo, não um link para ele.")
                        .arg(path));
    if (opened.st_uid != ::geteuid())
        throw Error(QStringLiteral("O arquivo de opções \"%1\" pertence a outro usuário (uid %2). "
                                   "Ele deve pertencer ao usuário que executa o programa (uid %3): "
                                   "chown %3 \"%1\".")
                        .arg(path)
                        .arg(opened.st_uid)
                        .arg(::geteuid()));
    // The mask is 066: mode 0640 leaves 040 and is refused, 0600 leaves 0 and passes. Execute bits
    // are not looked at.
    if ((opened.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH)) != 0)
        throw Error(QStringLiteral("O arquivo \"%1\" guarda a senha do banco e pode ser lido ou "
                                   "alterado por outros usuários. Restrinja o acesso a ele "
                                   "(chmod 600 \"%1\").")
                        .arg(path));
}

void SettingsFileAccess::checkUnchangeable(QFile &file, const QString &path)
{
    struct stat st
    {
    };
    // Only the write bits count here (022): 0644 passes, 0664 leaves 020 and is refused. A failed
    // fstat is refused with the same message.
    if (::fstat(file.handle(), &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw Error(QStringLiteral("A chave pública do servidor \"%1\" pode ser alterada por "
                                   "outros usuários. Restrinja o acesso a ela (chmod 644 \"%1\").")
                        .arg(path));
}

} // namespace Sobrela
