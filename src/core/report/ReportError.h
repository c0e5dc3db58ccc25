#pragma once

#include "core/common/Error.h"

namespace Sobrela {

// An error of the report engine ("Erro #01" to "Erro #05"). The operation
// that raised it changed nothing, so a caller may tell the user and go on:
// the print operation does so, as the user has always seen it.
class ReportError : public Error
{
public:
    using Error::Error;
};

} // namespace Sobrela
