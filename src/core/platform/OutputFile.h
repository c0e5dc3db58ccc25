#pragma once

#include <QString>

#include <functional>

class QIODevice;

namespace Sobrela {

// Writing a whole output file so that it is never left half-written: the bytes
// go to a temporary file beside it, which replaces the file only once all were
// written. Only a regular file or a new one is written: a path naming a
// device, a FIFO or a folder is refused, since the replacement would put a
// regular file in its place.
//
// Nothing is written through a link: a link at the path is refused, since the
// file it points to may be someone else's (a link planted in a shared folder
// such as /tmp would have the program replace whatever file it names), and
// the replacement takes the path's own place, so that a link put there
// meanwhile is replaced rather than followed. A folder on the way that is a
// link in a shared (sticky) folder is refused too unless it belongs to the
// user or to that folder's owner, as the Linux kernel's protected_symlinks
// would. Windows has no such shared folders, and only a privileged user may
// make a link there: a symbolic link or a junction at the path is refused.
// One implementation file per system.
class OutputFile
{
public:
    // Throws Error, in the user's words, when the path is refused or the file
    // cannot be written; whatever `writeTo` throws is passed on. In both cases
    // the temporary file is removed and the path left as it was.
    static void write(const QString &fileName, const std::function<void(QIODevice &)> &writeTo);
};

} // namespace Sobrela
