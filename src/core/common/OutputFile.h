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
class OutputFile
{
public:
    // Throws Error, in the user's words, when the path is refused or the file
    // cannot be written; whatever `writeTo` throws is passed on. In both cases
    // the temporary file is removed and the path left as it was.
    static void write(const QString &fileName, const std::function<void(QIODevice &)> &writeTo);
};

} // namespace Sobrela
