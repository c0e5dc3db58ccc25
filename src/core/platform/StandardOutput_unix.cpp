#include "StandardOutput.h"

#include "core/common/Error.h"

#include <QFile>

#include <unistd.h>

namespace Sobrela {

void StandardOutput::open(QFile &file)
{
    if (!file.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw Error(QStringLiteral("Não foi possível gravar a saída: %1").arg(file.errorString()));
}

void StandardOutput::useUtf8Streams() { }

} // namespace Sobrela
