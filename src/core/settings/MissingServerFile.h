#pragma once

#include "core/common/Error.h"

namespace Sobrela {

// Thrown by the before-connect step when "sys.txt" is in neither place. It is
// not shown as an error: the program warns with warningText() and ends.
class MissingServerFile : public Error
{
public:
    MissingServerFile()
        : Error(warningText())
    { }
    static QString warningText() { return QStringLiteral("Arquivo SYS.TXT não encontrado"); }
};

} // namespace Sobrela
