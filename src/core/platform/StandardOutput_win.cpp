#include "StandardOutput.h"

#include "core/common/Error.h"

#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

namespace Sobrela {

void StandardOutput::open(QFile &file)
{
    const int fd = _fileno(stdout);
    _setmode(fd, _O_BINARY);
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível gravar a saída: %1").arg(file.errorString()));
}

} // namespace Sobrela
