#pragma once

#include <QString>

#include <memory>

namespace Sobrela {

// Who may read a test's files, set the system's own way: Unix permission
// bits, or a Windows security descriptor (which Wine keeps as well). True
// when it was set.
class TestFileAccess
{
public:
    // Only the owner may read and write it, as sobrela.cnf must be.
    static bool makePrivate(const QString &path);
    // Everyone may read it.
    static bool makeReadableByEveryone(const QString &path);
    // Makes `path` a file that exists and cannot be read, whatever the
    // user's rights: on Unix a link to /proc/self/mem, which opens but fails
    // at its start; on Windows a file held open without sharing, as an
    // editor or a backup program may hold it. It stays so while the returned
    // holder lives; null when it cannot be made.
    static std::shared_ptr<void> makeUnreadable(const QString &path);
};

} // namespace Sobrela
