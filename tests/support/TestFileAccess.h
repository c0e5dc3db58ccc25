#pragma once

#include <QString>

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
};

} // namespace Sobrela
