#pragma once

#include <QByteArray>

#include <memory>

namespace Sobrela {

// Hands option-file contents to MariaDB Connector/C, which takes option
// files only by path, without the contents lying anywhere another user can
// read them: in a file that lives in memory on Linux, in a file in the
// user's temporary folder that only its owner may open on Windows. The path
// is valid while the object lives; the file is gone when it is destroyed.
class ClientOptionsFile
{
public:
    explicit ClientOptionsFile(const QByteArray &contents);
    ~ClientOptionsFile();
    ClientOptionsFile(const ClientOptionsFile &) = delete;
    ClientOptionsFile &operator=(const ClientOptionsFile &) = delete;

    // False when the file could not be made; path() is then empty.
    bool isReady() const { return !m_path.isEmpty(); }
    const char *path() const { return m_path.constData(); }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QByteArray m_path;
};

} // namespace Sobrela
