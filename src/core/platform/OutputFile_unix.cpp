#include "OutputFile.h"

#include "core/common/Error.h"
#include "TerminationCleanup.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace Sobrela {

namespace {

Error cannotWrite(const QString &fileName, const QString &reason)
{
    return Error(
        QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fileName, reason));
}

Error systemError(const QString &fileName)
{
    return cannotWrite(fileName, qt_error_string(errno));
}

// A file descriptor, closed when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(-1); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Folders are opened only to name entries in them, which takes no right to
// read them (a home folder may be searchable only).
#ifdef O_PATH
constexpr int FolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens the folder the file goes into. A link on the way is followed, as the
// system follows it, unless it lies in a sticky folder (where anyone may make
// a name) and belongs neither to the user nor to that folder's owner. Each
// step opens what it checked, so nothing can be swapped in between.
int openFolder(const QByteArray &folder, const QString &fileName)
{
    Descriptor current(::open(folder.startsWith('/') ? "/" : ".", FolderFlags));
    if (current.get() < 0)
        throw systemError(fileName);
    QByteArray walked = folder.startsWith('/') ? QByteArray("/") : QByteArray();
    for (const QByteArray &part : folder.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        walked += (walked.isEmpty() || walked.endsWith('/') ? "" : "/") + part;
        Descriptor next(::openat(current.get(), part.constData(), FolderFlags | O_NOFOLLOW));
        if (next.get() < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            struct stat entry
            {
            };
            struct stat here
            {
            };
            if (::fstatat(current.get(), part.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0
                || ::fstat(current.get(), &here) != 0)
                throw systemError(fileName);
            // Such a link cannot be swapped by anyone else between this check
            // and the open: the sticky bit keeps others' names.
            if (S_ISLNK(entry.st_mode) && (here.st_mode & S_ISVTX) != 0
                && entry.st_uid != ::geteuid() && entry.st_uid != here.st_uid)
                throw cannotWrite(fileName,
                    QStringLiteral("a pasta \"%1\" do caminho é um link simbólico de outro usuário "
                                   "(uid %2) numa pasta compartilhada. Nada foi gravado")
                        .arg(QFile::decodeName(walked))
                        .arg(entry.st_uid));
            next.reset(::openat(current.get(), part.constData(), FolderFlags));
        }
        if (next.get() < 0)
            throw systemError(fileName);
        current.reset(next.release());
    }
    return current.release();
}

// What is at the path now may be replaced only when it is a regular file.
void checkTarget(const struct stat &entry, int folder, const QString &fileName)
{
    if (S_ISLNK(entry.st_mode)) {
        struct stat here
        {
        };
        if (::fstat(folder, &here) != 0)
            throw systemError(fileName);
        const QString untouched = QStringLiteral("O arquivo para onde ele aponta não foi alterado");
        if (entry.st_uid != ::geteuid())
            throw cannotWrite(fileName,
                QStringLiteral("é um link simbólico de outro usuário (uid %1). %2")
                    .arg(entry.st_uid)
                    .arg(untouched));
        if ((here.st_mode & S_ISVTX) != 0)
            throw cannotWrite(fileName,
                QStringLiteral("é um link simbólico numa pasta compartilhada, onde outros "
                               "usuários podem criá-lo. %1")
                    .arg(untouched));
        throw cannotWrite(fileName,
            QStringLiteral("é um link simbólico. Informe o caminho do próprio arquivo, não de um "
                           "link para ele"));
    }
    if (S_ISDIR(entry.st_mode))
        throw cannotWrite(fileName, QStringLiteral("é uma pasta"));
    if (!S_ISREG(entry.st_mode))
        throw cannotWrite(fileName, QStringLiteral("não é um arquivo comum"));
}

// A name beside the file's, for the temporary file while it has one.
QByteArray temporaryNameFor(const QByteArray &name)
{
    return '.' + name.left(200) + '.'
        + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// The temporary file beside the output: without a name while it is written
// where the file system allows (nothing is left if the program dies), with a
// random one elsewhere and for the moment of the replacement. Removed unless
// it took the file's place.
class Replacement
{
public:
    Replacement(int folder, const QByteArray &folderPath, const QByteArray &name,
        const QString &fileName, mode_t mode)
        : m_folder(folder)
        , m_folderPath(folderPath)
        , m_target(name)
        , m_fileName(fileName)
    {
#ifdef O_TMPFILE
        m_fd.reset(::openat(m_folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
#endif
        for (int attempt = 0; m_fd.get() < 0 && attempt < 100; ++attempt) {
            const QByteArray candidate = temporaryNameFor(m_target);
            m_fd.reset(::openat(m_folder, candidate.constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (m_fd.get() >= 0)
                named(candidate);
            else if (errno != EEXIST)
                break;
        }
        if (m_fd.get() < 0)
            throw systemError(m_fileName);
    }
    ~Replacement()
    {
        if (!m_name.isEmpty())
            ::unlinkat(m_folder, m_name.constData(), 0);
    }

    int fd() const
    {
        return m_fd.get();
    }

    // Puts the file in the target's place, whatever is there now: renaming
    // replaces a name and never follows it.
    void replace()
    {
        if (m_name.isEmpty())
            giveName();
        if (::renameat(m_folder, m_name.constData(), m_folder, m_target.constData()) != 0)
            throw systemError(m_fileName);
        m_name.clear();
        m_cleanup.reset();
    }

private:
    void named(const QByteArray &name)
    {
        m_name = name;
        m_cleanup
            = std::make_unique<TerminationCleanup>(QFile::decodeName(m_folderPath + '/' + name));
    }

    void giveName()
    {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd.get());
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = temporaryNameFor(m_target);
            // Through /proc, which needs no privilege; AT_EMPTY_PATH needs one.
            if (::linkat(AT_FDCWD, self, m_folder, candidate.constData(), AT_SYMLINK_FOLLOW) == 0
                || (errno == ENOENT
                    && ::linkat(m_fd.get(), "", m_folder, candidate.constData(), AT_EMPTY_PATH)
                        == 0)) {
                named(candidate);
                return;
            }
            if (errno != EEXIST)
                break;
        }
        throw systemError(m_fileName);
    }

    const int m_folder;
    const QByteArray m_folderPath;
    const QByteArray m_target;
    const QString m_fileName;
    Descriptor m_fd;
    QByteArray m_name; // empty while the file has none
    std::unique_ptr<TerminationCleanup> m_cleanup;
};

} // namespace

void OutputFile::write(const QString &fileName, const std::function<void(QIODevice &)> &writeTo)
{
    const QByteArray path = QFile::encodeName(fileName);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folderPath
        = slash < 0 ? QByteArray(".") : path.left(std::max<qsizetype>(slash, 1));
    const QByteArray name = path.mid(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        throw cannotWrite(fileName, QStringLiteral("é uma pasta"));

    const Descriptor folder(openFolder(folderPath, fileName));
    struct stat existing
    {
    };
    const bool exists
        = ::fstatat(folder.get(), name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        throw systemError(fileName);
    if (exists)
        checkTarget(existing, folder.get(), fileName);
    // A file made read-only stays so, although its folder would let it be replaced.
    if (exists && ::faccessat(folder.get(), name.constData(), W_OK, AT_EACCESS) != 0)
        throw systemError(fileName);

    // A new file gets the usual rights (the umask applies); a replaced one
    // keeps its own, and until then only its owner may open the new one.
    Replacement replacement(folder.get(), folderPath, name, fileName, exists ? 0600 : 0666);
    if (exists && ::fchmod(replacement.fd(), existing.st_mode & 0777) != 0)
        throw systemError(fileName);
    QFile file;
    if (!file.open(replacement.fd(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        throw cannotWrite(fileName, file.errorString());
    writeTo(file);
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw cannotWrite(fileName, file.errorString());
    if (::fsync(replacement.fd()) != 0)
        throw systemError(fileName);
    replacement.replace();
}

} // namespace Sobrela
