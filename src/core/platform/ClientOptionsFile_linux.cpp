#include "ClientOptionsFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Sobrela {

struct ClientOptionsFile::Handle
{
    int fd = -1;
};

namespace {

bool writeAll(int fd, const QByteArray &contents)
{
    const char *p = contents.constData();
    qsizetype left = contents.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, p, static_cast<size_t>(left));
        if (written <= 0)
            return false;
        p += written;
        left -= written;
    }
    return true;
}

} // namespace

ClientOptionsFile::ClientOptionsFile(const QByteArray &contents)
    : m_handle(std::make_unique<Handle>())
{
    // A file in memory, never written to a disk; the library opens it
    // through /proc, and it is gone when the descriptor is closed.
    m_handle->fd = memfd_create("sobrela-client-options", MFD_CLOEXEC);
    if (m_handle->fd < 0)
        return;
    if (!writeAll(m_handle->fd, contents)) {
        ::close(m_handle->fd);
        m_handle->fd = -1;
        return;
    }
    m_path = "/proc/self/fd/" + QByteArray::number(m_handle->fd);
}

ClientOptionsFile::~ClientOptionsFile()
{
    if (m_handle->fd >= 0)
        ::close(m_handle->fd);
}

} // namespace Sobrela
